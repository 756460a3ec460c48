// The two pending-action lists in saved games: two sections of the
// scene-state chunk, the arrival list's first.
//
//   tag (0x40404040 arrival, 0x04040404 deferred), count n, then n 24-byte
//   records from the list's head: the kind byte, three zero bytes, the id of
//   the request's object (-1 none), tool, actor, x and y.
//
// Every word is little-endian.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kArrivalSectionTag = 0x40404040;
inline constexpr std::uint32_t kDeferredSectionTag = 0x04040404;
inline constexpr std::uint32_t kSavedPendingRecordBytes = 24;

// Game functions (arguments and results as the guest sees them).

// Writes both sections for the lists as they stand.
void pending_actions_save(std::uint32_t stream);
// Reads both sections whole first, nothing past the chunk being read
// (`SavedChunkBound`): 0, or -1 for a wrong tag, a cut section or a count
// that does not fit the chunk, both lists then as they were. A count of 0 or
// -1 means no records. Sections read whole replace both lists, the stored
// ids resolved to objects; each list comes back in reverse, the record saved
// last at its head. In the checking pass of a load (`saved_game_checking`)
// nothing changes; a record that cannot be allocated ends the game.
std::int32_t pending_actions_load(std::uint32_t stream);
