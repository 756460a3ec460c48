// The readout block of the mode-9 screen: six text rows at x 100..230,
// y 397..476 of the frame that show one ship system, its name and figures
// or, while it is knocked out, its down level. The block remembers the
// system, value and down level it last showed, for the whole game, so that
// an unchanged system costs nothing.
#pragma once

#include <cstdint>

// Clears the six rows to their background colours without marking them.
void clear_mode9_readout_rows();
// Marks the block's rectangle, a little larger than its rows, dirty.
void mark_mode9_readout_block();

// Game function (arguments and results as the guest sees them): draws the
// system's block unless it shows the same system with the same value and
// down level and `redraw` is 0, and marks the block dirty.
void mode9_draw_readouts(std::uint32_t system, std::uint8_t redraw);
