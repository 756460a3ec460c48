/*
 * Holds one current font, colour pair and style in guest memory and measures or draws strings with
 * them. A font must be selected first, because measuring and drawing read that state instead of
 * taking a font argument. Drawing loads registers and runs a glyph blitter once, or twice when a
 * shadow pass precedes the text. The status routines wrap this in a save and a restore, then mark
 * the touched rectangle dirty.
 */
#include "game/screen/text_drawing.h"

#include "game/binding/game_function.h"
#include "game/binding/kept_registers.h"
#include "game/screen/text_state.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kFontNumberBits = 0x3FFF;
constexpr std::uint32_t kStatusFont = 2;
constexpr std::int32_t kStatusTextWidth = 100;
constexpr std::int32_t kStatusTextHeight = 20;

// The status box at the bottom left of the screen and where its text goes.
constexpr std::int32_t kStatusBoxLeft = 62;
constexpr std::int32_t kStatusBoxTop = 390;
constexpr std::int32_t kStatusBoxRight = 240;
constexpr std::int32_t kStatusBoxBottom = 476;
constexpr std::int32_t kStatusBoxTextTop = 400;
constexpr std::uint8_t kStatusBoxColour = 0;

// x + d in the guest's 32-bit arithmetic, which wraps.
std::int32_t offset(std::int32_t x, std::int32_t d) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(x) + static_cast<std::uint32_t>(d));
}

// One pass of the string in one colour through the blitter of the font's
// kind.
void blit_pass(std::uint32_t font, std::uint8_t colour, std::int32_t x, std::int32_t y,
               std::uint32_t string) {
  // The blitters take their arguments in these five registers, which are not put back here;
  // draw_text holds a KeptRegisters around its passes.
  g_cpu.eax = colour;
  g_cpu.ebx = static_cast<std::uint32_t>(x);
  g_cpu.edi = static_cast<std::uint32_t>(y);
  g_cpu.esi = string;
  g_cpu.ebp = font;
  if ((Font(font).flags().get() & Font::kEightBitGlyphs) != 0) {
    game_call<GameFn::blit_glyphs_8bit>();
  } else {
    game_call<GameFn::blit_glyphs_1bit>();
  }
}

}  // namespace

std::uint32_t select_font(std::uint32_t value) {
  // The font number and the style overlap in bits 8 to 13, so a style with any of those bits set
  // gives a number past the table. 0x4002 is font 2 with style 0x40, but 0x0102 is number 258 and
  // selects no font.
  const std::uint32_t number = value & kFontNumberBits;
  const std::uint32_t font = number < kFontCount ? rd32(kFontTable + 4 * number) : 0;
  TextState::font.set(font);
  TextState::style.set(static_cast<std::uint8_t>(value >> 8));
  return font;
}

void set_text_colours(std::uint32_t text_colour, std::uint32_t shadow_colour) {
  TextState::text_colour.set(static_cast<std::uint8_t>(text_colour));
  TextState::shadow_colour.set(static_cast<std::uint8_t>(shadow_colour));
}

std::uint32_t measure_text(std::uint32_t string, std::uint32_t n) {
  const std::uint32_t font = TextState::font.get();
  if (font == 0) return 0;
  const Font header(font);
  const std::uint16_t stride = header.stride().get();
  const std::uint8_t first_code = header.first_code().get();
  TextState::glyph_stride.set(stride);
  // The sum wraps at 16 bits, and only the low word of n counts, so n = 0x10000 measures nothing.
  std::uint16_t total = 0;
  const auto count = static_cast<std::uint16_t>(n);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t code = rd8(string + i);
    if (code == kGlyphStringEnd) break;
    if (code == kSkippedGlyphCode || code < first_code) continue;
    total = static_cast<std::uint16_t>(
        total + rd8(Font::glyph(font, static_cast<std::uint8_t>(code - first_code), stride)));
  }
  return total;
}

std::uint32_t save_text_state() {
  // There is one saved copy and no stack: a second save before the restore overwrites the first.
  // draw_status_text uses this copy too.
  TextState::saved_font.set(TextState::font.get());
  TextState::saved_colours.set(TextState::colours.get());
  TextState::saved_style.set(TextState::style.get());
  return TextState::shadow_colour.get();
}

std::uint32_t restore_text_state() {
  TextState::font.set(TextState::saved_font.get());
  TextState::colours.set(TextState::saved_colours.get());
  TextState::style.set(TextState::saved_style.get());
  return TextState::shadow_colour.get();
}

void draw_text(std::int32_t x, std::int32_t y, std::uint32_t string) {
  const KeptRegisters kept;
  const std::uint32_t font = TextState::font.get();
  if (font == 0) return;
  const std::uint8_t style = TextState::style.get();
  // Style 0x80 puts the shadow at (x + 1, y), 0xC0 at (x + 1, y + 1). The text pass comes second
  // so that it covers the shadow where they overlap.
  if (style >= TextState::kShadowStyle) {
    const std::int32_t shadow_y = (style & TextState::kShadowDown) != 0 ? offset(y, 1) : y;
    blit_pass(font, TextState::shadow_colour.get(), offset(x, 1), shadow_y, string);
  }
  blit_pass(font, TextState::text_colour.get(), x, y, string);
}

void draw_status_text(std::int32_t x, std::int32_t y, std::uint32_t string) {
  game_call<GameFn::save_text_state>();
  // The value 2 has a zero high byte, so this also sets style 0 and no shadow pass runs; the
  // colours stay the caller's.
  game_call<GameFn::select_font>(kStatusFont);
  game_call<GameFn::draw_text_alt_entry>(x, y, string);
  game_call<GameFn::restore_text_state>();
  game_call<GameFn::mark_rect_dirty>(x, y, offset(x, kStatusTextWidth),
                                     offset(y, kStatusTextHeight));
}

void show_status_box(std::uint32_t string) {
  if (string == 0) return;
  game_call<GameFn::fill_screen_rect>(kStatusBoxLeft, kStatusBoxTop, kStatusBoxRight,
                                      kStatusBoxBottom, std::uint32_t{kStatusBoxColour});
  game_call<GameFn::draw_status_text>(kStatusBoxLeft, kStatusBoxTextTop, string);
  // draw_status_text marks only x 62 to 162 and y 400 to 420, so the whole cleared box is marked
  // here, before the flush.
  game_call<GameFn::mark_rect_dirty>(kStatusBoxLeft, kStatusBoxTop, kStatusBoxRight,
                                     kStatusBoxBottom);
  game_call_named_entry<GameFn::N_hr_flush>();
}
