// A line of 60 characters drawn into the frame by `draw_text` in a 1-bit and
// in an 8-bit font, each beside a straightforward host loop that draws the
// same glyph bytes into a host frame; and the word wrap of a 2 KB text.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/ratio_main.h"
#include "bench/support/video_machine.h"
#include "runtime/machine/function_table.h"
#include "game/binding/game_function.h"
#include "game/screen/text_state.h"
#include "tests/game/support/character_class_table.h"
#include "tests/game/support/font_builder.h"

namespace {

// Builds two synthetic fonts once on the host and uses the same bytes on both sides:
// `prepare_text` copies them into guest memory for `draw_text`, and `HostGlyphLoop` reads them
// directly, so a pair differs only in the code that draws. Guest setup runs on first use and is
// kept for later benchmarks, while the selected font is guest state that each guest benchmark sets
// again for itself. The wrap benchmark has no host counterpart, so `main` gives it no reference.
constexpr std::uint32_t kFontArea = 0x00200000;
constexpr std::uint32_t kLineText = 0x00240000;
constexpr std::uint32_t kWrapText = 0x00241000;
constexpr std::uint8_t kFirstCode = 0x20;
constexpr std::uint8_t kHeight = 14;
constexpr std::uint8_t kColour = 15;
constexpr std::int32_t kX = 20;
constexpr std::int32_t kY = 200;
constexpr std::uint32_t kWrapWidth = 300;

const std::string kLine = "Sixty characters of a caption, drawn in one go: 0123456789!?";

// The values matter: each is the font's index in the FontTable and also picks its 64 KB slot above
// `kFontArea`.
enum FontDepth : std::uint32_t { kOneBit = 0, kEightBit = 1 };

// Glyphs of 8 or 9 pixels with a pattern of set and clear pixels.
Bytes one_bit_font_bytes() {
  std::vector<OneBitGlyph> glyphs;
  for (int g = kFirstCode; g < 0x7F; ++g) {
    // Even codes are 8 pixels wide and odd codes 9, so a line mixes glyphs that fit one byte per
    // row with glyphs that spill into a second.
    OneBitGlyph glyph{static_cast<std::uint8_t>(8 + g % 2), {}};
    for (int r = 0; r < kHeight; ++r) {
      std::string row;
      // Two pixels in three are set. Code 0x20 gives 224 % 3 = 2 at x = 0, so its rows read
      // X.XX.XX. and even the space has pixels to draw.
      for (int x = 0; x < glyph.width; ++x) row += (g * 7 + r * 3 + x) % 3 != 0 ? 'X' : '.';
      glyph.rows.push_back(row);
    }
    glyphs.push_back(glyph);
  }
  return one_bit_font({.first_code = kFirstCode, .height = kHeight, .row_length = 2}, glyphs);
}

Bytes eight_bit_font_bytes() {
  constexpr std::uint8_t kCell = 10;
  std::vector<EightBitGlyph> glyphs;
  for (int g = kFirstCode; g < 0x7F; ++g) {
    EightBitGlyph glyph{static_cast<std::uint8_t>(8 + g % 2), Bytes(kHeight * kCell)};
    // One pixel in five is 0 and the others run from 17 to 215, so a set pixel is never 0. The
    // cell is 10 pixels wide for glyphs of 8 or 9, which leaves unused bytes at the end of each
    // row.
    for (std::size_t i = 0; i < glyph.pixels.size(); ++i)
      glyph.pixels[i] = static_cast<std::uint8_t>((g + i) % 5 == 0 ? 0 : 16 + (g + i) % 200);
    glyphs.push_back(glyph);
  }
  return eight_bit_font(
      {.first_code = kFirstCode, .height = kHeight, .row_length = 1, .cell_width = kCell}, glyphs);
}

// Both fonts are built on the first call, whichever is asked for, and the returned reference stays
// valid until the program exits.
const Bytes& font_bytes(FontDepth font) {
  static const Bytes one_bit = one_bit_font_bytes();
  static const Bytes eight_bit = eight_bit_font_bytes();
  return font == kOneBit ? one_bit : eight_bit;
}

void no_sound_service() {}

// The video side started, the two fonts in the FontTable and the texts in
// place; made once.
void prepare_text() {
  static bool prepared = false;
  if (prepared) return;
  start_video_machine();
  // Static, so that the replacement outlives this call and still stands while the later benchmarks
  // run.
  static ScopedGameFunction sound(GameFn::sound_service, &game_function<&no_sound_service>);
  poke_white_space_classes();
  for (const FontDepth font : {kOneBit, kEightBit}) {
    const Bytes& bytes = font_bytes(font);
    const std::uint32_t address = kFontArea + 0x10000 * font;
    guest_copy_in(address, bytes.data(), bytes.size());
    wr32(kFontTable + 4 * font, address);
  }
  guest_copy_in(kLineText, kLine.c_str(), kLine.size() + 1);
  std::string text;
  while (text.size() < 2048) text += "Words of a dialog, wrapped to the box they show in. ";
  // The sentence has 52 characters, so the loop stops at 40 copies, 2080 characters; this cuts the
  // text to exactly 2048, in the middle of the last copy.
  text.resize(2048);
  guest_copy_in(kWrapText, text.c_str(), text.size() + 1);
  game_call<GameFn::set_text_colours>(std::uint32_t{kColour}, 0u);
  prepared = true;
}

void DrawText(benchmark::State& state, FontDepth font) {
  prepare_text();
  // Selected outside the timed loop, and on every run, because `prepare_text` returns early after
  // its first call and another benchmark may have left the other font selected.
  game_call<GameFn::select_font>(std::uint32_t{font});
  for (auto _ : state) game_call<GameFn::draw_text>(kX, kY, kLineText);
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kLine.size()));
}

// The same glyphs drawn from a host copy of the font into a host frame.
void HostGlyphLoop(benchmark::State& state, FontDepth font) {
  const Bytes& bytes = font_bytes(font);
  std::vector<std::uint8_t> frame(640 * 480);
  const std::uint8_t row_length = bytes[0];
  // The distance from one glyph to the next is a 16-bit little-endian value at offset 4 of the
  // 9-byte font header.
  const std::size_t stride = bytes[4] | bytes[5] << 8;
  const std::uint8_t cell = bytes[8];
  for (auto _ : state) {
    std::size_t x = kX;
    for (const char c : kLine) {
      // Glyphs follow the header in code order: 'S' is 0x53, so it is glyph 0x53 - 0x20 = 51. A
      // character below 0x20 or above 0x7E would read outside the font.
      const std::uint8_t* glyph =
          bytes.data() + 9 + (static_cast<std::uint8_t>(c) - kFirstCode) * stride;
      const std::uint8_t width = glyph[0];
      const std::uint8_t* rows = glyph + 1;
      for (std::size_t r = 0; r < kHeight; ++r) {
        std::uint8_t* out = frame.data() + (kY + r) * 640 + x;
        if (font == kOneBit) {
          // Tests all 16 bits of a row whatever the glyph's width, the top bit being the leftmost
          // pixel; clear bits leave the frame as it was.
          for (std::size_t b = 0; b < row_length; ++b) {
            const std::uint8_t bits = rows[r * row_length + b];
            for (std::size_t bit = 0; bit < 8; ++bit)
              if (bits & (0x80 >> bit)) out[8 * b + bit] = kColour;
          }
        } else {
          // Copies zero pixels as well, without a test, and steps by the cell width rather than
          // the glyph width from row to row.
          for (std::size_t k = 0; k < width; ++k) out[k] = rows[r * cell + k];
        }
      }
      x += width;
    }
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(kLine.size()));
}

void WrapText2K(benchmark::State& state) {
  prepare_text();
  game_call<GameFn::select_font>(std::uint32_t{kOneBit});
  for (auto _ : state) {
    const std::uint32_t lines = game_call<GameFn::wrap_text_lines>(kWrapText, 0u, kWrapWidth);
    // Freed inside the timed loop, so the figure covers wrapping and releasing together, and lines
    // do not pile up over the iterations.
    game_call<GameFn::free_text_lines>(lines);
  }
}

BENCHMARK_CAPTURE(HostGlyphLoop, OneBit, kOneBit);
BENCHMARK_CAPTURE(DrawText, OneBit, kOneBit);
BENCHMARK_CAPTURE(HostGlyphLoop, EightBit, kEightBit);
BENCHMARK_CAPTURE(DrawText, EightBit, kEightBit);
BENCHMARK(WrapText2K);

}  // namespace

int main(int argc, char** argv) {
  return bench_support::run_with_ratios(argc, argv, [](const std::string& name) {
    // "DrawText/OneBit" becomes "HostGlyphLoop/OneBit": 9 is the length of the prefix "DrawText/".
    // An empty string means no reference.
    return name.rfind("DrawText/", 0) == 0 ? "HostGlyphLoop/" + name.substr(9) : std::string();
  });
}
