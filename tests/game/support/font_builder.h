// Font resources as the text layer reads them, built from small glyph
// descriptions: a 9-byte header, then one record per glyph (its width, then
// its rows), each record as long as the glyph stride.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/bytes.h"

struct FontLayout {
  std::uint8_t first_code = 0x20;
  std::uint8_t height = 1;
  // 1-bit fonts: bytes per glyph row; 8-bit fonts: cells per glyph row.
  std::uint8_t row_length = 1;
  // 0: every glyph advances by its own width.
  std::uint8_t fixed_advance = 0;
  // 8-bit fonts only: bytes per cell.
  std::uint8_t cell_width = 0;
};

// A 1-bit glyph: its width and its rows drawn as text, 'X' a set pixel and
// any other character a clear one, the leftmost pixel first (at most 8 x
// row length pixels a row).
struct OneBitGlyph {
  std::uint8_t width;
  std::vector<std::string> rows;
};

// An 8-bit glyph: its width and its pixels, height x row length x cell width
// bytes, rows top to bottom.
struct EightBitGlyph {
  std::uint8_t width;
  Bytes pixels;
};

// The fonts; the glyphs are those of the codes from the first code on.
Bytes one_bit_font(const FontLayout& layout, const std::vector<OneBitGlyph>& glyphs);
Bytes eight_bit_font(const FontLayout& layout, const std::vector<EightBitGlyph>& glyphs);

// A 1-bit font of one row per glyph in which every code from the first code
// to 0x7E has a glyph `width` pixels wide, all its pixels set.
Bytes fixed_width_font(std::uint8_t width);
