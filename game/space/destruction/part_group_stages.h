// The part-group stages of kind-9 ships: their model's parts 12 to 74 form
// seven groups of nine, one a stage; the group of the current stage has its
// part flags cleared and every other group has them set. A step moves the
// stage one forward or back, which plays a seven-step change of the ship's
// shape, and turns the camera onto the ship. Ships of one kind share their
// model and so their part flags.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Every group's flags set, then those of stage 0's group cleared; the stage
// field is left as the new ship holds it.
void ship_init_part_visibility(std::uint32_t ship);
// One step of the stage (direction's low byte: 0 forward, else back) while
// the ship is not fading; a stage outside 0 to 6 is first reset to 0. A step
// at either end only ends the change.
void ship_update_part_visibility(std::uint32_t ship, std::uint32_t direction);
