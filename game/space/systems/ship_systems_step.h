// One frame of a ship's systems: the power step, the periodic damage check,
// the value and allotment steps of every system with the sums the readouts
// and the damage check use, and for the player's ship the hull warnings and
// the countdown to the ship's loss.
#pragma once

#include <cstdint>

// Game function: one frame of `set` (a ShipSystemSet). While the mode-9
// screen holds the simulation, only the demand sum is recomputed and the
// power readouts and a blinking notice are drawn.
void ship_systems_step(std::uint32_t set);
