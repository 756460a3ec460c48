// The scanner's background: the panel square with a grid that scrolls as
// the player's ship moves, the depth strip below it and the cube's fixed
// edge lines.
#pragma once

#include <cstdint>

// Game function: erases the marks of the `count` ships of the guest pointer
// array `ships`, refills the panel square, erases and redraws the strip, the
// grid and the edges, marks the scanner area dirty and keeps the player's
// position for the next drawing. A grid spacing below 1 leaves out the grid
// lines and the strip.
void scanner_draw_grid(std::uint32_t ships, std::uint32_t count);
