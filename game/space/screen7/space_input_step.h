// The player's input on the running mode-7 space screen.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Reads the mouse and the keyboard commands, runs the routines of the panel
// element under the pointer, selects a ship clicked on the scanner and
// carries out the released screen buttons: 1 when the current view pass
// must end (a view was chosen, the screen is left or was switched).
std::uint8_t space_input_step(std::uint32_t panel);
