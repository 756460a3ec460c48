// The player's self-destruct countdown in view 3 of the mode-7 screen: the
// seconds left in digit pictures at the foot of the view, warning sounds,
// and the explosion of the player's ship, damaging its target, at the end.
#pragma once

// Game functions (arguments and results as the guest sees them).

// One frame of the armed countdown; disarms it when the time is up.
void space_draw_hud_texts();
