// Single pixels, unclipped vertical and horizontal runs, and the plus marker,
// with the setters of the primitives' shared state. Coordinates compared with
// the clip rectangle are the low 16 bits of their argument, signed. None marks
// rows dirty; every pixel lies in the frame's rows and columns or is not
// written.
#pragma once

#include <cstdint>

// Sets the clip rectangle from four 32-bit values (x min, y min, x max,
// y max), keeping their low 16 bits; answers the fourth value.
std::uint32_t set_clip_rect(std::uint32_t values);
// Writes the colour at (x, y) when the clip rectangle holds it.
void put_pixel_clipped(std::uint32_t x, std::uint32_t y, std::uint32_t colour);
// Writes column x (16 bits, unsigned) from row y1 down to row y2, both
// included; y2 above y1 writes nothing.
void draw_vline(std::uint32_t x, std::uint32_t y1, std::uint32_t y2, std::uint32_t colour);
// Fills row y from column x1 to column x2, both included (y and x1 16 bits,
// unsigned; x2 - x1 a signed 16-bit value): x2 left of x1 writes nothing.
void fill_hspan(std::uint32_t y, std::uint32_t x1, std::uint32_t x2, std::uint32_t colour);
// Sets only the first byte of the colour word.
void set_draw_colour(std::uint32_t colour);
// Sets the dashed line's on- and off-lengths (low bytes).
void set_dash_pattern(std::uint32_t on, std::uint32_t off);
// When the clip rectangle holds all five pixels: the centre colour at (x, y)
// and the arm colour above, left, right and below it; else nothing.
void draw_plus_marker(std::uint32_t x, std::uint32_t y, std::uint32_t centre, std::uint32_t arm);
