// The six panels of the mode-7 screen, made from the item tables of the
// game's data at every set-up.
#pragma once

#include <cstdint>

// The size of the text buffer of each mode-7 text item.
inline constexpr std::uint32_t kMode7TextBufferBytes = 45;

// Game functions (no arguments).

// Points the screen at the ten item tables, allocates the six element
// arrays (44, 45, 34, 41, 40 and 35 elements) and a block of 21 text
// buffers, completes the items with their bitmaps, texts, the player's ship
// and the systems of the beam and launcher gauges, and builds the elements:
// 0 to 28 alike on every panel (28 the locked-panel button), the view's own
// from 29. Memory that cannot be had ends the game; else 1.
std::uint32_t mode7_build_panels();
// Gives the elements that act on a click their routines.
void mode7_panel_init_elements();
