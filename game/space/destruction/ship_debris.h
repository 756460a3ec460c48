// The life of the debris: every frame the pieces turn and move, their
// flashes play once after their start delay and the faces fade out from two
// seconds after the explosion; ten seconds after it the record is cleared
// away with the ship, and the loss of the player's ship ends the flight.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// One frame of every debris record.
void ship_update_effect_objects();
// Frees every debris record and empties the list; the ships are left alone.
void ship_free_effect_objects();
// The tear-down of the mode-7 screen: all debris, then the four effect
// sprite files.
void space_free_effect_sprites();
