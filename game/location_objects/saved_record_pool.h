// The record pool in saved games: one section of the scene-state chunk.
//
//   0x01010101, the game clock, then per listed record its kind word and its
//   bytes as they lie in memory (header included), then -1.
//
// Only the kinds of the short save, full save, companion save and the two
// location-bound records travel; trigger-state saves stay behind. Every
// word is little-endian.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kPoolSectionMark = 0x01010101;

// Game functions (arguments and results as the guest sees them).

// Writes the section for the pool as it stands.
void record_pool_save(std::uint32_t stream);
// Reads the whole section first, nothing past the chunk being read
// (`SavedChunkBound`): 0, or -1 when it is damaged (a wrong mark, a cut
// section, a kind outside the saved ones or a record whose header names
// another kind), the pool and the clock then as they were. A section read
// whole sets the game clock from it and rebuilds the pool from its records,
// in their saved order, after freeing the old pool; in the checking pass of
// a load (`saved_game_checking`) it changes nothing.
std::int32_t record_pool_load(std::uint32_t stream);
