// The game's growable arrays: a block of `capacity` elements of a fixed size,
// held by the caller as a block pointer and a capacity count (0 and 0 when
// empty).
#pragma once

#include <cstdint>

// The bytes by which an array grows at a time: an array that only ever grew
// through `grow_array` holds at most 511 / size elements beyond what it
// was last asked to hold.
inline constexpr std::int32_t kArrayGrowthBytes = 511;

// Game function `grow_array`(&block, &capacity, needed, size, kind): unless
// needed is less than the capacity, grows the capacity by 511 / size elements
// at a time until it exceeds needed, moves the elements into a new zeroed
// block and frees the old one. The guest's 32-bit arithmetic: a size of 0 is
// a divide error. A block that cannot be had ends the game. Always 1.
std::uint32_t grow_array(std::uint32_t block_address, std::uint32_t capacity_address,
                         std::int32_t needed, std::int32_t size, std::uint32_t kind);
