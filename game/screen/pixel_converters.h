// Two conversions of 8-bit pixels that sit beside the text code: a bitmap
// into the 16-bit pixels of the mouse cursor, and the high nibbles of the
// frame through a table indexed by the second page.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Writes one cursor word per pixel of the `Bitmap` (16-bit signed width and
// height, then the pixels row by row), one after another: 0x00FF (an AND
// mask of FF, nothing drawn) for the transparent value 0x0D, v << 8 for any
// other value v. A width or height of 0 or less writes nothing.
void bitmap_to_cursor_pixels(std::uint32_t bitmap, std::uint32_t destination);
// For every one of the pitch x height frame pixels, at most the frame's size:
// the high nibble becomes the low nibble of table[q], q the byte at the same
// offset of the second page (the frame address plus the frame's size). No
// rows are marked dirty.
void remap_high_nibbles(std::uint32_t table);
