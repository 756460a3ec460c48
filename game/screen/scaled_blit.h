// The scaled picture draw: a bitmap drawn at scale / 256 of its size, placed
// through an anchor offset, cut to the blit clip (its bottom edge exclusive,
// its right edge inclusive) and to the frame, pixels of value 0x0D
// transparent. Destination columns and rows are mapped to source columns and
// rows by an error-term step walk into two tables, so the pixel loop only
// reads tables. Nothing marks rows dirty.
#pragma once

#include <cstdint>

// Draws the bitmap with W = w x scale / 256 and H = h x scale / 256 (8.8
// fixed point, 256 = full size) from the left edge x + anchor x x W / w and
// the top edge y + anchor y x H / h. The fourth argument is not read.
void draw_picture_scaled(std::int16_t x, std::int16_t y, std::uint32_t bitmap, std::uint32_t,
                         std::int16_t scale, std::int16_t anchor_x, std::int16_t anchor_y);
// The scaled draw once the bitmap's header is read: keeps the products and
// the source size in the work area, clips, and draws the visible part from
// the picture's first pixel that the work area holds. The last argument is
// not read.
void blit_scaled_picture(std::int16_t x, std::int16_t y, std::int16_t scale, std::int16_t w,
                         std::int16_t h, std::int16_t anchor_x, std::int16_t anchor_y,
                         std::uint32_t);

// Register routines.
// ax = x, bx = y, dx = anchor x, bp = anchor y, ecx = divisor (256), with the
// products and the source size in the work area. CF set: nothing visible
// (also for a scaled size of 0, 0x7FFF or more, or negative, and a source
// size of 0 or less). CF clear: the visible size, the first visible column
// and row, and both step tables are in the work area: the source column of
// each visible column and the source row of each visible row.
void clip_scaled_rect();
// esi = the picture's first pixel, eax = column step table, edx = row step
// table, ebx = x, edi = y, ebp = columns, ecx = rows: draws the source pixel
// of each table entry pair (row entry x the work area's source width +
// column entry) unless it is 0x0D. Keeps every register.
void blit_scaled_columns();
// cx = steps, dx = scaled size D, bx = source size S, si = step: walks cx
// destination positions from position 0 and answers the position reached in
// ax and the error in dx.
void step_walk_skip();
// ax = start position, cx = entries, dx = D, bx = S, si = step, edi = table:
// stores the position of each of cx destination positions as 16-bit entries
// from edi on. Keeps every register.
void step_walk_fill();
