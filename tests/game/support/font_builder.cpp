/*
 * Assembles a font as one byte vector: the header, then for each glyph its width byte and its
 * pixels. The stride in the header is computed from the layout, and glyphs that do not match the
 * layout's size are refused, since a single wrong one would shift all records after it.
 */
#include "tests/game/support/font_builder.h"

#include <stdexcept>

namespace {

constexpr std::uint8_t kEightBitGlyphs = 0x01;

// The stride takes two bytes, low byte first, so 300 is stored as 44, 1.
Bytes header(const FontLayout& layout, std::size_t stride, bool eight_bit) {
  return {layout.row_length,
          layout.height,
          layout.first_code,
          0,
          static_cast<std::uint8_t>(stride),
          static_cast<std::uint8_t>(stride >> 8),
          layout.fixed_advance,
          static_cast<std::uint8_t>(eight_bit ? kEightBitGlyphs : 0),
          layout.cell_width};
}

Bytes one_bit_row(const std::string& row, std::uint8_t row_length) {
  if (row.size() > 8u * row_length) throw std::invalid_argument("glyph row too wide: " + row);
  Bytes bytes(row_length, 0);
  for (std::size_t x = 0; x < row.size(); ++x)
    if (row[x] == 'X') bytes[x / 8] = static_cast<std::uint8_t>(bytes[x / 8] | 0x80 >> (x % 8));
  return bytes;
}

}  // namespace

Bytes one_bit_font(const FontLayout& layout, const std::vector<OneBitGlyph>& glyphs) {
  const std::size_t stride = 1 + std::size_t{layout.height} * layout.row_length;
  Bytes font = header(layout, stride, false);
  for (const OneBitGlyph& glyph : glyphs) {
    if (glyph.rows.size() != layout.height) throw std::invalid_argument("glyph of wrong height");
    font.push_back(glyph.width);
    for (const std::string& row : glyph.rows) {
      const Bytes bytes = one_bit_row(row, layout.row_length);
      font.insert(font.end(), bytes.begin(), bytes.end());
    }
  }
  return font;
}

Bytes eight_bit_font(const FontLayout& layout, const std::vector<EightBitGlyph>& glyphs) {
  const std::size_t pixels = std::size_t{layout.height} * layout.row_length * layout.cell_width;
  Bytes font = header(layout, 1 + pixels, true);
  for (const EightBitGlyph& glyph : glyphs) {
    if (glyph.pixels.size() != pixels) throw std::invalid_argument("glyph of wrong size");
    font.push_back(glyph.width);
    font.insert(font.end(), glyph.pixels.begin(), glyph.pixels.end());
  }
  return font;
}

Bytes fixed_width_font(std::uint8_t width) {
  const FontLayout layout{.first_code = 0x20, .height = 1, .row_length = 1};
  // Codes 0x20 to 0x7E make 95 glyphs. With one byte a row, a width above 8 throws in one_bit_row.
  const std::vector<OneBitGlyph> glyphs(0x7F - layout.first_code,
                                        OneBitGlyph{width, {std::string(width, 'X')}});
  return one_bit_font(layout, glyphs);
}
