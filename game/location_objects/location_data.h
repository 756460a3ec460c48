// A location's data: the spot table and text block that stay loaded while
// the player is there, and its scene list, built from the scene info, the
// scene index and one object list per scene. All of it comes from the
// game's archives and is checked against the resources' ends.
#pragma once

#include <cstdint>

// Resource names of a location are made in buffers of this size.
inline constexpr std::uint32_t kLocationResourceNameBytes = 256;

// Game functions (arguments and results as the guest sees them).

// The scene list of location `location` (a `ListNode` chain of
// `LocationScene`s in the order of the scene index), 0 when the index names
// no scene. Locations 1 to 9 also get their spot table and text block in the
// location record; what the record held there before is not released.
std::uint32_t location_load(std::int32_t location);
