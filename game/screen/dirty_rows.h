// Marking what changed in the frame: every row keeps one dirty span, the
// union of everything marked on it since the last flush, on multiples of 4.
// Marks are clipped to the frame: columns 0 to pitch - 1 and rows 0 to
// height - 1; a mark that leaves nothing of itself marks nothing.
#pragma once

#include <cstdint>

// Widens the spans of rows y1 to y2 to cover columns x1 to x2 (inclusive).
void mark_rect_dirty(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
// The same for the one row y.
void mark_row_dirty(std::int32_t y, std::int32_t x1, std::int32_t x2);
