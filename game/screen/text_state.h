// The text layer's globals: the ten loaded fonts, the current font with its
// colours and style, one saved copy of those, and the work fields that the
// glyph blitters and the width measure write; and the view of a font
// resource in guest memory.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// FontTable: the guest addresses of fonts 0 to 9, 0 for a font that did not
// load.
inline constexpr std::uint32_t kFontTable = 0x5052FC;
inline constexpr std::uint32_t kFontCount = 10;

struct TextState {
  // The current font (a `Font` address, 0 for none) and its saved copy.
  static constexpr GuestField<std::uint32_t> font{0x5052F8};
  static constexpr GuestField<std::uint32_t> saved_font{0x505324};
  // The colour word: the text colour in the low byte, the shadow colour in
  // the high byte.
  static constexpr GuestField<std::uint16_t> colours{0x50532C};
  static constexpr GuestField<std::uint8_t> text_colour{0x50532C};
  static constexpr GuestField<std::uint8_t> shadow_colour{0x50532D};
  // 0x40 and above draws a drop shadow; bit 6 puts it one row down.
  static constexpr GuestField<std::uint8_t> style{0x50532E};
  static constexpr GuestField<std::uint8_t> saved_style{0x505330};
  static constexpr GuestField<std::uint16_t> saved_colours{0x505331};

  // Work fields: the pen x where the glyph being drawn starts, the colour of
  // the pass, the cell width and advance of an 8-bit glyph, a copy of bytes
  // +0 to +7 of the font being drawn, and the glyph stride (also written by
  // the width measure).
  static constexpr GuestField<std::uint16_t> pen_x{0x505328};
  static constexpr GuestField<std::uint8_t> pass_colour{0x50532F};
  static constexpr GuestField<std::uint8_t> cell_width{0x505334};
  static constexpr GuestField<std::uint8_t> glyph_advance{0x505335};
  static constexpr std::uint32_t kFontHeaderCopy = 0x505338;
  static constexpr std::uint32_t kFontHeaderCopyBytes = 8;
  static constexpr GuestField<std::uint16_t> glyph_stride{0x50533C};

  static constexpr std::uint8_t kShadowStyle = 0x40;
  static constexpr std::uint8_t kShadowDown = 0x40;
};

// A font resource: a 9-byte header, then one glyph record per code from the
// first code on, `stride` bytes apart. A glyph record is its advance width
// in pixels, then `height` rows: 1-bit fonts `row_length` bytes a row, the
// most significant bit leftmost; 8-bit fonts `row_length` cells of
// `cell_width` bytes a row, of which the first (advance) bytes are pixels.
// The font does not say how many glyphs it holds.
class Font : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;

  static constexpr std::uint32_t kHeaderBytes = 9;
  static constexpr std::uint8_t kEightBitGlyphs = 0x01;

  GuestField<std::uint8_t> row_length() const { return field<std::uint8_t>(0); }
  GuestField<std::uint8_t> height() const { return field<std::uint8_t>(1); }
  GuestField<std::uint8_t> first_code() const { return field<std::uint8_t>(2); }
  GuestField<std::uint16_t> stride() const { return field<std::uint16_t>(4); }
  // 0: each glyph advances by its own width.
  GuestField<std::uint8_t> fixed_advance() const { return field<std::uint8_t>(6); }
  GuestField<std::uint8_t> flags() const { return field<std::uint8_t>(7); }
  GuestField<std::uint8_t> cell_width() const { return field<std::uint8_t>(8); }

  // The record of glyph `index` (its code minus the first code); the offset
  // from the first record is taken as 16 bits, as the blitters compute it.
  static std::uint32_t glyph(std::uint32_t font, std::uint32_t index, std::uint16_t stride) {
    return font + kHeaderBytes + static_cast<std::uint16_t>(index * stride);
  }
};

// What a string's byte is to a font: the end of the string, a code that
// draws nothing and does not move the pen, or a glyph.
inline constexpr std::uint8_t kGlyphStringEnd = 0;
inline constexpr std::uint8_t kSkippedGlyphCode = 0xFF;
