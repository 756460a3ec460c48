// A wait of whole seconds that keeps the interface alive, and two setters of
// sprite fields that the object world and the screens share.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Runs passes of the dialog loop over the screen root, each followed by a
// flush of the frame and the poll, until the clock reaches the clock at the
// start + n x 291 (compared as signed 32-bit values, so a deadline that wraps
// past 0x7FFFFFFF ends the wait at once).
void ui_wait_seconds(std::int32_t seconds);
// Links the sprite to a record of the object world; returns the value.
std::uint32_t sprite_set_script_value(std::uint32_t sprite, std::uint32_t value);
// Leaves the sprite without a running sequence, so that the next request for
// any sequence starts it afresh.
void sprite_clear_sequence(std::uint32_t sprite);
