// The upkeep of a ship's firing beams, once a frame: it breaks them all off
// when the fight is over or barred, drains the player's beam gauges, stops
// each mount whose charge, shot or time is up and runs the hit step for the
// beams that still fire.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Runs while the ship has firing mounts.
void ship_update_beams(std::uint32_t ship);
