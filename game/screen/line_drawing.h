// Straight lines into the frame, solid or dashed, by integer error terms.
// A line is drawn from its upper end (a horizontal one from its left end) and
// both ends are drawn, so swapping the ends gives the same pixels. Only
// `draw_line_in_clip` tests the clip rectangle, and only whole: both ends
// inside or nothing. Pixels outside the frame's rows and columns are not
// written; nothing marks rows dirty.
#pragma once

#include <cstdint>

// When both ends lie inside the clip rectangle: sets the colour word to the
// colour in all four bytes and draws the solid line, its own arguments being
// the line record.
void draw_line_in_clip(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2,
                       std::uint32_t colour);
// Draws the dashed line of the record of four 32-bit values (x1, y1, x2, y2)
// at `line` in the colour word's first byte.
void draw_dashed_line(std::uint32_t line);

// Register routines; each keeps every register.
// al = colour, esi = line record: sets the colour word to the colour in all
// four bytes, then draws the solid line.
void draw_line_with_colour();
// esi = line record: draws the solid line in the colour word; a horizontal
// one through the span fill.
void draw_line_record();
// ebx = first column, ecx = last column, edi = guest address of the row:
// fills the columns, both included; runs of more than four pixels store the
// whole colour word from the first multiple of 4 on, bytes of its first
// byte before and after.
void fill_line_span();
// esi = line record: visits the solid line's pixels in the same order and
// draws them in runs: on-length pixels drawn, off-length skipped, a length
// of 0 counting as 1.
void draw_dashed_line_record();
