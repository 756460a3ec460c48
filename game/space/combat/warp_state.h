// The state word of the warp and command sequence of the space screens.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

inline constexpr GuestField<std::uint32_t> kWarpState{0x60FB74};
