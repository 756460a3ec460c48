/*
 * Sets up a frame in guest memory for panel code to draw into, and turns the result back into
 * letters and spans for comparison. prepare_frame comes first: it describes the frame, loads the
 * drawing state, clears pixels and dirty rows and installs two fonts. Bitmaps go in as rows of
 * letters through make_bitmap, and region reads pixels out through letter_of. The dirty-row tables
 * that clear_frame resets are read by dirty_spans, whose result can be held against what spans_of
 * computes from rectangles alone.
 */
#include "tests/game/space/panel_test.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>

#include "game/screen/frame_globals.h"
#include "game/screen/text_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/font_builder.h"
#include "tests/support/video_fixture.h"

namespace {

// Pixels given as '~' are stored as 0x0D. Should one reach the frame, region shows it as '1', the
// legend's letter for 13.
constexpr char kTransparentLetter = '~';
constexpr std::uint8_t kTransparent = 0x0D;
constexpr std::int32_t kWidth = VideoFixture::kWidth;
constexpr std::int32_t kHeight = VideoFixture::kHeight;

// The letters of the colours that panels, gauges and the scanner draw in.
const std::map<std::uint8_t, char>& legend() {
  static const std::map<std::uint8_t, char> letters = {
      {0, 'k'},   {13, '1'},  {16, '_'},  {35, '#'},  {130, 'b'}, {131, 'g'}, {132, 'e'},
      {133, 'i'}, {135, 'j'}, {164, 'd'}, {169, 's'}, {173, 'm'}, {174, 'l'}, {175, 'f'},
  };
  return letters;
}

char letter_of(std::uint8_t pixel) {
  if (pixel == kPanelBackground) return '.';
  if (const auto named = legend().find(pixel); named != legend().end()) return named->second;
  if (pixel >= 'A' && pixel <= 'Z') return static_cast<char>(pixel);
  return '?';
}

// One byte per pixel, row after row: at a width of 640, (2, 1) is offset 642. Coordinates are not
// checked, so callers must stay inside the frame.
std::uint8_t frame_pixel(std::int32_t x, std::int32_t y) {
  return rd8(VideoFixture::kFrame + static_cast<std::uint32_t>(y * kWidth + x));
}

}  // namespace

void PanelTest::SetUp() {
  SpaceTest::SetUp();
  prepare_frame();
}

void PanelTest::prepare_frame() {
  VideoFixture::describe_frame();
  VideoFixture::poke_drawing_image();
  clear_frame();
  for (const auto& [font, width] : {std::pair{0u, kFont0Width}, std::pair{2u, kFont2Width}}) {
    const Bytes bytes = fixed_width_font(static_cast<std::uint8_t>(width));
    const std::uint32_t address = allocate(static_cast<std::uint32_t>(bytes.size()));
    poke_bytes(address, bytes);
    wr32(kFontTable + 4 * font, address);
  }
}

void PanelTest::clear_frame() {
  poke_bytes(VideoFixture::kFrame, std::vector<std::uint8_t>(kFrameBytes, kPanelBackground));
  for (std::uint32_t y = 0; y < kFrameTableRows; ++y) {
    // The end must not exceed the low value here, or dirty_spans would report a clean row.
    wr32(kDirtyLow + 4 * y, kEmptyLow);
    wr32(kDirtyEnd + 4 * y, kEmptyEnd);
  }
}

void PanelTest::set_rect(const PanelItemRect& rect, std::int32_t x1, std::int32_t y1,
                         std::int32_t x2, std::int32_t y2) {
  rect.left().set(x1);
  rect.top().set(y1);
  rect.right().set(x2);
  rect.bottom().set(y2);
}

std::uint32_t PanelTest::make_text(std::string_view text) {
  const std::uint32_t address = allocate(static_cast<std::uint32_t>(text.size()) + 1);
  poke_text(address, text);
  return address;
}

// A bitmap is a 2-byte width, a 2-byte height and then one byte per pixel, so 3 x 2 takes 4 + 6 =
// 10 bytes. The width comes from the first row; a longer row further down would write past the
// allocation.
std::uint32_t PanelTest::make_bitmap(const PixelRows& rows) {
  const auto width = static_cast<std::uint32_t>(rows.empty() ? 0 : rows[0].size());
  const auto height = static_cast<std::uint32_t>(rows.size());
  const std::uint32_t bitmap = allocate(4 + width * height);
  wr16(bitmap, static_cast<std::uint16_t>(width));
  wr16(bitmap + 2, static_cast<std::uint16_t>(height));
  std::uint32_t at = bitmap + 4;
  for (const std::string& row : rows)
    for (const char letter : row)
      wr8(at++, letter == kTransparentLetter ? kTransparent : static_cast<std::uint8_t>(letter));
  return bitmap;
}

std::uint32_t PanelTest::solid_bitmap(std::int32_t width, std::int32_t height, char letter) {
  return make_bitmap(PixelRows(static_cast<std::size_t>(height),
                               std::string(static_cast<std::size_t>(width), letter)));
}

PixelRows PanelTest::region(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) {
  PixelRows rows;
  for (std::int32_t j = y; j < y + h; ++j) {
    std::string row;
    for (std::int32_t i = x; i < x + w; ++i) row += letter_of(frame_pixel(i, j));
    rows.push_back(row);
  }
  return rows;
}

std::uint32_t PanelTest::changed_outside(std::int32_t x, std::int32_t y, std::int32_t w,
                                         std::int32_t h) {
  std::uint32_t changed = 0;
  for (std::int32_t j = 0; j < kHeight; ++j)
    for (std::int32_t i = 0; i < kWidth; ++i) {
      const bool inside = i >= x && i < x + w && j >= y && j < y + h;
      // A pixel drawn in the background colour cannot be told from an untouched one and is not
      // counted.
      if (!inside && frame_pixel(i, j) != kPanelBackground) ++changed;
    }
  return changed;
}

std::vector<DirtySpan> PanelTest::dirty_spans() {
  std::vector<DirtySpan> spans;
  for (std::int32_t y = 0; y < kHeight; ++y) {
    const auto left = static_cast<std::int32_t>(rd32(kDirtyLow + 4 * static_cast<std::uint32_t>(y)));
    const auto right = static_cast<std::int32_t>(rd32(kDirtyEnd + 4 * static_cast<std::uint32_t>(y)));
    if (right > left) spans.push_back({y, left, right});
  }
  return spans;
}

std::vector<DirtySpan> PanelTest::spans_of(const std::vector<ScreenRect>& rects) {
  std::vector<DirtySpan> spans;
  for (std::int32_t y = 0; y < kHeight; ++y) {
    // Starts inverted, so a row that no rectangle covers fails the check below and is left out.
    DirtySpan span{y, kWidth, 0};
    for (const ScreenRect& r : rects)
      if (y >= r.y1 && y <= r.y2) {
        // Both x2 and y2 are inclusive. For x1 = 101 and x2 = 180 the left edge rounds down to 100
        // and the right edge goes up to 184; both are also held to the frame. Two rectangles on
        // one row give one span that covers the gap between them too.
        span.left = std::min(span.left, std::max(r.x1, 0) & ~3);
        span.right = std::max(span.right, std::min((r.x2 + 4) & ~3, kWidth));
      }
    if (span.right > span.left) spans.push_back(span);
  }
  return spans;
}
