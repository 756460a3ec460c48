// The depth buffer that the picture library sizes for the 3D window and the
// span set-up draws against: 32-bit unsigned entries, a cleared entry 0; a
// pixel is drawn where its depth is greater than the stored one.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

struct DepthBuffer {
  static constexpr GuestField<std::uint32_t> base{0x636F0C};
};
