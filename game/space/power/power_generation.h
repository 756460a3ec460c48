// The energy of a ship's systems: two generators produce it in intervals, by
// their condition and level, into a store whose size the store system limits.
// Each generator's level drifts with its condition; a level lost by the
// player's generators is warned of.
#pragma once

#include <cstdint>

// Game function: one power step of `set` (a ShipSystemSet), run first in the
// frame step of the set. A set without all three power systems is left
// alone.
void ship_power_generate(std::uint32_t set);
