/*
 * Draws strings glyph by glyph straight into the frame's rows. Each blitter builds a GlyphPass
 * from its entry registers, which reads the font header once and fixes the drawable area, then
 * walks the string, finds each glyph, draws its visible part and moves the pen by its advance. The
 * pass also leaves its colour, a copy of the font header and the current pen in the shared
 * TextState. The two blitters differ in pixel format and in how they treat codes below the font's
 * first one.
 */
#include "game/screen/glyph_blitters.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "game/binding/kept_registers.h"
#include "game/screen/frame_area.h"
#include "game/screen/frame_globals.h"
#include "game/screen/text_state.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The bytes of a font's header that the blitters use.
struct FontHeader {
  std::uint8_t row_length, height, first_code, fixed_advance, cell_width;
  std::uint16_t stride;

  explicit FontHeader(const Font& font)
      : row_length(font.row_length().get()),
        height(font.height().get()),
        first_code(font.first_code().get()),
        fixed_advance(font.fixed_advance().get()),
        cell_width(font.cell_width().get()),
        stride(font.stride().get()) {}

  std::uint32_t glyph(std::uint32_t font, std::uint8_t code) const {
    // The index is the code's distance from the first code, kept to 8 bits: with first code 32,
    // code 65 selects glyph 33.
    return Font::glyph(font, static_cast<std::uint8_t>(code - first_code), stride);
  }
  std::uint8_t advance(std::uint32_t glyph) const {
    // A fixed advance of 0 marks a proportional font, whose glyphs each begin with their own
    // advance byte. The pixel data therefore starts at glyph + 1.
    return fixed_advance != 0 ? fixed_advance : rd8(glyph);
  }
};

// The part of a run of `count` pixels from column `x` that lies in the
// frame's `columns`: from `first` up to `end` (nothing when end <= first).
struct ColumnClip {
  std::int64_t first, end;
  // With 640 columns, x = -3 and 8 pixels give 3 to 8, so five pixels land on columns 0 to 4; x =
  // 636 gives 0 to 4. Far outside, end falls to first or below and loops over the range do
  // nothing.
  ColumnClip(std::int64_t x, std::int64_t count, std::int64_t columns)
      : first(std::max<std::int64_t>(0, -x)), end(std::min(count, columns - x)) {}
};

// One pass of a string: its registers, the font's header, and the frame's
// rows and columns that may be drawn.
struct GlyphPass {
  std::uint8_t colour;
  std::uint16_t pen;
  std::int64_t top;
  std::uint32_t string;
  // Must stay declared before header, because members are initialised in declaration order and
  // header is read through font.
  std::uint32_t font;
  FontHeader header;
  FrameArea area;

  explicit GlyphPass(const RoutineRegisters& registers)
      : colour(static_cast<std::uint8_t>(registers.eax)),
        pen(static_cast<std::uint16_t>(registers.ebx)),
        top(static_cast<std::int32_t>(registers.edi)),
        string(registers.esi),
        font(registers.ebp),
        header(Font(font)),
        area(FrameArea::current()) {
    guest_copy_in(TextState::kFontHeaderCopy, guest_ptr(font), TextState::kFontHeaderCopyBytes);
    TextState::pass_colour.set(colour);
  }

  // Glyph rows from `first` up to `end` lie on frame rows.
  std::int64_t first_row() const { return std::max<std::int64_t>(0, -top); }
  // A glyph 10 rows high at top 475 of a 480-row frame ends at row 5. Entirely off the frame, the
  // end is not above first_row() and nothing is drawn.
  std::int64_t end_row() const { return std::min<std::int64_t>(header.height, area.rows - top); }
  // Valid only for rows between first_row() and end_row(); others would index outside the frame's
  // part of the table.
  std::uint32_t row_start(std::int64_t glyph_row) const {
    return rd32(kRowStartTable + 4 * static_cast<std::uint32_t>(top + glyph_row));
  }
  // Where the glyph being drawn starts, as a signed frame column.
  std::int64_t column() const { return static_cast<std::int16_t>(pen); }
};

void draw_1bit_glyph(const GlyphPass& pass, std::uint32_t bits) {
  const FontHeader& header = pass.header;
  for (std::int64_t r = pass.first_row(); r < pass.end_row(); ++r) {
    const std::uint32_t row = pass.row_start(r);
    const std::uint32_t source = bits + static_cast<std::uint32_t>(r) * header.row_length;
    for (std::uint32_t b = 0; b < header.row_length; ++b) {
      const std::uint8_t byte = rd8(source + b);
      // Clear bits leave the frame untouched, so an empty byte can be skipped whole.
      if (byte == 0) continue;
      const std::int64_t x = pass.column() + 8 * std::int64_t{b};
      const ColumnClip clip(x, 8, pass.area.columns);
      // The top bit is the leftmost pixel: byte 0xA0 colours pixels 0 and 2.
      for (std::int64_t bit = clip.first; bit < clip.end; ++bit)
        if ((byte << bit) & 0x80) wr8(row + static_cast<std::uint32_t>(x + bit), pass.colour);
    }
  }
}

void draw_8bit_glyph(const GlyphPass& pass, std::uint32_t pixels, std::uint8_t advance) {
  const FontHeader& header = pass.header;
  const std::uint32_t frame_end = rd32(kScreenFrame) + kFrameBytes;
  const std::uint32_t row_bytes = std::uint32_t{header.row_length} * header.cell_width;
  // A cell's pixels are its first `advance` bytes, never more than the cell.
  const std::int64_t copied = std::min(advance, header.cell_width);
  for (std::int64_t r = pass.first_row(); r < pass.end_row(); ++r) {
    const std::uint32_t row = pass.row_start(r);
    // This limit comes from the fixed 640 x 480 size, apart from the pitch and height that bound
    // the pass.
    if (row >= frame_end) return;
    const std::uint32_t source = pixels + static_cast<std::uint32_t>(r) * row_bytes;
    for (std::uint32_t cell = 0; cell < header.row_length; ++cell) {
      const std::int64_t x = pass.column() + std::int64_t{cell} * header.cell_width;
      const ColumnClip clip(x, copied, pass.area.columns);
      if (clip.end <= clip.first) continue;
      const std::uint32_t cell_source = source + cell * header.cell_width;
      // Every byte is copied, zero included, so 8-bit glyphs are opaque over their copied width.
      std::memmove(guest_ptr(row + static_cast<std::uint32_t>(x + clip.first)),
                   guest_ptr(cell_source + static_cast<std::uint32_t>(clip.first)),
                   static_cast<std::size_t>(clip.end - clip.first));
    }
  }
}

}  // namespace

void blit_glyphs_1bit() {
  const KeptRegisters kept;
  // Must precede the GlyphPass, whose constructor already reads the font's memory.
  if (kept.entry().ebp == 0) return;
  GlyphPass pass(kept.entry());
  const auto first_code = static_cast<std::int8_t>(pass.header.first_code);
  for (std::uint32_t at = pass.string;; ++at) {
    const std::uint8_t code = rd8(at);
    if (code == kGlyphStringEnd) break;
    // Tested before the signed comparison, where 0xFF would count as -1 and move the pen.
    if (code == kSkippedGlyphCode) continue;
    if (static_cast<std::int8_t>(code) < first_code) {
      const auto below = static_cast<std::int8_t>(code - pass.header.first_code);
      // Subtracting the negative difference moves right: with first code 32, code 30 gives -2 and
      // the pen gains 2.
      pass.pen = static_cast<std::uint16_t>(pass.pen - below);
      continue;
    }
    TextState::pen_x.set(pass.pen);
    const std::uint32_t glyph = pass.header.glyph(pass.font, code);
    draw_1bit_glyph(pass, glyph + 1);
    pass.pen = static_cast<std::uint16_t>(pass.pen + pass.header.advance(glyph));
  }
}

void blit_glyphs_8bit() {
  const KeptRegisters kept;
  if (kept.entry().ebp == 0) return;
  GlyphPass pass(kept.entry());
  TextState::cell_width.set(pass.header.cell_width);
  for (std::uint32_t at = pass.string;; ++at) {
    const std::uint8_t code = rd8(at);
    if (code == kGlyphStringEnd) break;
    // This comparison is unsigned, so codes from 0x80 up can select glyphs here, unlike in
    // blit_glyphs_1bit().
    if (code == kSkippedGlyphCode || code < pass.header.first_code) continue;
    TextState::pen_x.set(pass.pen);
    const std::uint32_t glyph = pass.header.glyph(pass.font, code);
    const std::uint8_t advance = pass.header.advance(glyph);
    TextState::glyph_advance.set(advance);
    draw_8bit_glyph(pass, glyph + 1, advance);
    // The pen moves by the full advance even where the cell width limited the copied pixels, and
    // wraps at 16 bits.
    pass.pen = static_cast<std::uint16_t>(pass.pen + advance);
  }
}
