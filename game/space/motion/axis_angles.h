// Heading, pitch and bank of a ship whose forward axis and upward vector
// are given: the way both the turning and the steering read angles back
// from vectors.
#pragma once

#include <cstdint>

struct AxisAngles {
  std::int32_t heading, pitch, bank;
};

// `forward` and `up` are `Vec3f` records in the guest's memory.
AxisAngles angles_of_axes(std::uint32_t forward, std::uint32_t up);
