// The inverted rectangle outline that the border drag of the dialogs moves
// over the screen: drawn straight into video memory, outside the frame and
// the dirty rows, so that drawing it a second time removes it.
#pragma once

#include <cstdint>

// Inverts the outline of the rectangle, each of its pixels once, holding
// the video-busy flag.
void draw_xor_frame(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);

// Register routines; both keep every register and leave the bank that was
// current selected again.
// eax = x, ebx = row, ecx = signed length: inverts pixels x to x + length of
// the row, in either direction.
void xor_hline();
// eax = x, ebx = row, ecx = signed length: inverts column x of rows row to
// row + length, in either direction.
void xor_vline();
