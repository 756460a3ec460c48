// The flight model of the space scene: each frame a ship turns by rates
// from its heading, pitch and bank commands, its speed follows the
// commanded speed within its available maximum, it moves along its heading,
// its 3D object follows and its trail records where it was.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// One frame of flight of `ship` (a ShipRecord); `computer_driven` non-zero
// when the computer flies it, 0 for manual flight.
void ship_manoeuvre_step(std::uint32_t ship, std::uint32_t computer_driven);
// Turns the orientation at `body` + 36 (a ShipRecord's position) by the
// rates at `body` + 24; the caller masks the new angles.
void ship_apply_rotation_rates(std::uint32_t body);
// Moves the speed history at `speeds` toward `value`, limited to `bound` on
// the side of the commanded direction; 1 when the speed changed noticeably.
std::uint8_t ship_filter_speed(std::uint32_t speeds, float bound, float value);
// The drive systems' load follows the ship's speed.
void ship_update_drive_load(std::uint32_t ship);
// Places the 3D object of `ship` at its position and orientation, as every
// flight step ends.
void ship_sync_object(std::uint32_t ship);
