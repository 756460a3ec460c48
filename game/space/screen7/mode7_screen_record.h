// The record of the mode-7 space screen over a whole game: made at start-up,
// freed at shutdown, and the lock of its six panels.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// A new `Mode7Screen`: tagged, not set up, no bitmaps or item tables, and
// computer control on when the computer-control option is below 1. A record
// that cannot be allocated ends the game.
std::uint32_t space_mode7_startup();
// Tears down a screen that is still set up, then frees the record and clears
// its pointer: 1; 0 when there is no record. A record with a wrong tag ends
// the game.
std::uint32_t space_mode7_shutdown();
// Element 0 of each of the six panels off and element 28, the locked-panel
// button, on (the reverse to unlock); then a full redraw is requested.
void mode7_lock_panels();
void mode7_unlock_panels();
