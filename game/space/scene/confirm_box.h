// The modal two-button box that the space screens open over the picture to
// ask whether the game is to end. It saves the area under it, runs its own
// input loop (Esc, or a click outside the box or on the right button, says
// no), and ends the game when the left button is chosen; otherwise it puts
// the area back and returns.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Returns 0 in al: at once while the ship AI does not hold the player's
// ship, or when the box's pictures or its save block cannot be had; else
// when the player says no. A yes sets the quitting byte and ends the game.
std::uint8_t space_confirm_box();
// Loads the box's picture bundle afresh and the table of its pictures; no
// bundle when its record cannot be had. A table that cannot be had ends the
// game.
void confirm_box_load_pictures();
