// The table of the shots in flight (`SpaceShot`, 100 entries) that a space
// screen keeps from its set-up to its tear-down, and the count of the
// entries in use beside it.
#pragma once

#include <cstdint>

#include "game/space/scene/space_scene_records.h"

// Entry `index` (below SpaceShot::kTableEntries) of the current table.
inline SpaceShot space_shot(std::uint32_t index) {
  return SpaceShot(kSpaceShotTable.get() + SpaceShot::kBytes * index);
}

// The shot is over: its entry is free again and the count falls by one,
// never below 0.
void end_space_shot(const SpaceShot& shot);

// Game functions (arguments and results as the guest sees them).

// A new table with every entry cleared; ends the game when it cannot be had.
// The count is left as it is.
void space_shots_alloc();
// Gives the table back; its pointer becomes 0.
void space_shots_free();
// Ends every shot of `ship` (only the in-use byte changes) and counts the
// entries still in use afresh.
void space_shots_cancel_for_ship(std::uint32_t ship);
