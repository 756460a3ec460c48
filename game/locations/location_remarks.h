// The location's remarks: while the location screen runs, each time the
// remark interval of the text block has run out, one of the placed objects
// that has a line in the current entry is picked at random and says it
// through the conversation runner.
#pragma once

#include <cstdint>

// The command of the game's data that a picked speaker runs.
inline constexpr std::uint32_t kLocationRemarkCommand = 0x4F45DA;
// The remark is made only when exactly this many objects are placed.
inline constexpr int kLocationRemarkPlacedObjects = 4;
// Speakers taken from the placed objects, in list order.
inline constexpr int kLocationRemarkCandidates = 16;

// Game function: the per-frame check of the location screen.
void location_remark_tick();
