// Text in the frame: the current font out of the FontTable, the text and
// shadow colours and the style, one saved copy of them, the width of a
// string, and the drawing of a string with its drop shadow. Drawing marks no
// dirty rows (the caller marks what it wrote), except the status texts.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Of the 16-bit value the low byte (with the high byte's six low bits) is
// the font number and the high byte the style. A number above 9 selects no
// font, which draws and measures nothing. The font's address.
std::uint32_t select_font(std::uint32_t value);
// The colour word: the text colour in its low byte, the shadow colour in its
// high byte.
void set_text_colours(std::uint32_t text_colour, std::uint32_t shadow_colour);
// The sum of the glyph widths of at most n (16 bits) characters, 16 bits
// wide; a fixed advance is not consulted. 0xFF, codes below the font's first
// code and every code of no font add nothing.
std::uint32_t measure_text(std::uint32_t string, std::uint32_t n);
// Save the current font, colours and style into the one saved copy, or
// bring them back from it; both give the shadow colour.
std::uint32_t save_text_state();
std::uint32_t restore_text_state();
// Draws the string with its top-left pixel at (x, y) in the current font and
// the text colour; a style of 0x40 and above draws the shadow colour first,
// one pixel right (and one row down when bit 6 is set).
void draw_text(std::int32_t x, std::int32_t y, std::uint32_t string);
// Draws the string in font 2 without a shadow, keeping the current font,
// colours and style, and marks (x, y) to (x + 100, y + 20) dirty.
void draw_status_text(std::int32_t x, std::int32_t y, std::uint32_t string);
// The status box at the bottom left: cleared, the string drawn in it, marked
// and flushed to the screen at once; nothing for a string of 0.
void show_status_box(std::uint32_t string);
