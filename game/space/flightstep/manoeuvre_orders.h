// The manoeuvre orders of the flight step: leave by warp, fly to a point
// beside the target's weakest side, turn the strongest side toward the
// enemy, or close in and fire. They write the ship's goal point, approach
// value and evasion offsets, or fire its weapons; none moves the ship. A
// ship without a target in the scene is given no order.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// The ship warps away through the debug warp entry.
void ship_warp_away(std::uint32_t ship);
// The goal point `distance` away from the target along each axis of the
// target's own frame, each axis toward the target's weakest system: a bit
// of the system's index set puts that axis on the positive side. Nothing
// for a destroyed or faded-out target.
void ship_set_attack_point(std::uint32_t ship, std::int32_t distance);
// Evasion offsets of 75 or 0 on each axis from the ship's strongest system
// and the reference points facing its target. Nothing for a destroyed
// target.
void ship_set_evasion_offsets(std::uint32_t ship);
// Flies at the target and fires a projectile; within the close range it
// stops there and also fires its beams, unless the target is not attacked.
void ship_close_in_and_fire(std::uint32_t ship);
