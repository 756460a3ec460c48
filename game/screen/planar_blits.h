// Frame rectangles as four-plane blocks: plane 0 holds columns x, x + 4,
// x + 8 ... of every row, then plane 1 (x + 1, x + 5 ...), plane 2 and plane
// 3; plane p has (w + 3 - p) / 4 bytes per row. Only pixels in the frame's
// rows and columns are read or written; sizes of 0 or less move nothing.
#pragma once

#include <cstdint>

// Writes the w x h frame rectangle at (x, y) as a planar block at
// `destination` (no header). Block bytes whose pixels lie outside the frame
// are left as they were.
void grab_planar_rect(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h,
                      std::uint32_t destination);
// Draws the planar picture (16-bit width and height, then the block) into
// the frame with its top-left pixel at (x, y).
void draw_planar_picture(std::int16_t x, std::int16_t y, std::uint32_t picture);
