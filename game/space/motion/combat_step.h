// The per-frame step of every ship in space: who flies it, breaking away
// from a target it is about to ram, ramming damage to both ships, steering
// to its destination point, smoothing its commands, and its flight.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// One frame of `ship` (a ShipRecord).
void ship_combat_step(std::uint32_t ship);
