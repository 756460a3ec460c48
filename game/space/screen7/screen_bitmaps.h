// The bitmaps of the mode-7 panels: one bundle resource, with an array of
// pointers to its items at the screen record, and the preparation of the
// frame for a visit.
#pragma once

// Game functions (no arguments, no result).

// Releases a bundle still loaded, loads the panel bundle afresh and lays
// the array of its item addresses over it. A bundle record or an array that
// cannot be allocated ends the game.
void mode7_load_panel_bitmaps();
// Frees the array and the bundle; nothing when none is loaded.
void mode7_free_panel_bitmaps();
// The whole frame as the clip rectangle, the space palette, the scanner
// layout of the 3D window (320 x 220 pixels from column 319 of row 23), a
// redraw of the whole frame, and the random generator seeded from the low
// byte of the game clock.
void space_screen_prepare();
