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
// Empties both lists and rebuilds them from the sections, the stored ids
// resolved to objects; each list comes back in reverse, the record saved
// last at its head. Reads nothing past the chunk being read
// (`SavedChunkBound`). A section whose tag is read whole but wrong ends the
// game. 0, or -1 for a cut section, a count that does not fit the chunk or a
// failed allocation (the records read before stay listed). A count of 0 or
// -1 means no records.
std::int32_t pending_actions_load(std::uint32_t stream);
