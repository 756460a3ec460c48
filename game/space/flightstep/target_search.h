// The target search: a ship takes the first ship of the scene that is near
// enough, may be attacked and is in sight, a clearly stronger one over its
// current target; the target becomes the selected ship of the space
// screens.
#pragma once

#include <cstdint>

// A candidate replaces a current target only when its overall condition
// is more than this above the target's.
inline constexpr std::int32_t kStrongerTargetMargin = 40;

// Game functions (arguments and results as the guest sees them).

// Sets the ship's target and selects it. A ship that finds none and has
// no target takes the fallback when the scene holds two ships or more:
// the player's ship takes the last other ship it looked at, any other ship
// the player's ship. A ship passed over by the search itself accepts no
// candidate.
void ship_find_target(std::uint32_t ship);
