// The banked VESA driver's writes into video memory: spans of the frame, a
// bitmap, and the rows of the software cursor. Each run is placed by the row
// tables and switches the bank only where it differs from the current one.
#pragma once

#include <cstdint>

// Copy-span slot: eax = x, ebx = row, ecx = bytes, esi = source. Copies whole
// 32-bit words (a count's last 1 to 3 bytes are not copied); answers esi past
// the bytes copied and edi past the last video byte.
void vesa_copy_span();
// The same on the double-pitch rows of two bytes per pixel, with eax the
// byte offset in the row and ebx = 4 x row.
void vesa_copy_span_wide();

// Draws the bitmap (16-bit width and height, then the pixels) row by row
// from column x of row y: one byte per pixel with 8 bits per pixel, else two
// on the double-pitch rows. Each row copies exactly its width.
void vesa_draw_bitmap(std::int32_t x, std::int32_t y, std::uint32_t bitmap,
                      std::uint32_t bits_per_pixel);

// Draw-cursor-row slot: eax = x, ebx = row, ecx = pixel count, esi = cursor
// pixels (low byte an AND mask, high byte an XOR value), edi = save pointer.
// Saves each video byte, then draws the pixel over it; answers esi + 2 x
// count and edi + count.
void vesa_draw_cursor_row();
// Restore-cursor-row slot: eax = x, ebx = row, ecx = bytes, esi = save
// pointer. Copies the saved bytes back; answers esi + count.
void vesa_restore_cursor_row();
