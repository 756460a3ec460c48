// The lock of the space screens' panels, which the flight step holds while a
// ship closes in on its target, and the reset of the space screen after a
// screen or a movie ran over it.
#pragma once

// Game functions (arguments and results as the guest sees them).

// Lock the panels of every space screen that is up and remember the lock;
// nothing while the hold byte is set or in a scene of exactly two ships
// whose second is of kind 8. Locking again asks for a full redraw.
void space_lock_panels();
// Unlock them again; nothing while the hold byte is set. Unlocking a locked
// state asks for a full redraw.
void space_unlock_panels();
// Full sound volume, a cleared frame with the current space screen's palette
// (and the mode-7 screen's 3D view cleared), all of it redrawn.
void space_screen_fade_reset();
