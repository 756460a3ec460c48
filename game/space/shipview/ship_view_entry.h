// The ship view that F1 opens from a space screen: the entry that keeps and
// puts back what the screen disturbs (text state, palette, game clock, the
// 3D window), the drawing of the screen's fixed frame, and the hand-back of
// the 3D window to the mode-7 screen.
#pragma once

// Game functions.

// Runs the whole ship view once the player's AI program has handed over its
// ship; before that it returns at once.
void run_ship_view();
// Draws the background picture, the key table's frame and the black 3D
// window, and points the 3D view at that window.
void ship_view_setup();
// Gives the 3D view back to the mode-7 screen's window and blanks the space
// screen for a full redraw.
void ship_view_teardown();
