/*
 * Draws text with small fonts built here and compares the frame with pictures written as strings.
 * SetUp fills the watched memory with kUntouched, pokes the fonts and their table, and sets the
 * colours; a test then selects a font, which also sets the style, and draws or measures.
 * expect_only pairs the picture at one place with a count of changed bytes over the whole watched
 * area, so a stray write outside the picture fails too. The later tests cover the saved text
 * state, the status text and box, cursor pixels and the remapping of high nibbles.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/screen/frame_globals.h"
#include "game/screen/text_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/screen/screen_test.h"
#include "tests/game/support/font_builder.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/support/video_fixture.h"

namespace {

constexpr std::uint32_t kTextFrame = VideoFixture::kFrame;
constexpr std::uint32_t kTextPitch = VideoFixture::kWidth;
constexpr std::uint8_t kUntouched = 0xEE;
// The frame, its second page and a margin on either side, all kUntouched
// before each test.
constexpr std::uint32_t kMargin = 0x1000;
constexpr std::uint32_t kWatchedStart = kTextFrame - kMargin;
// The second page is watched as well, so writes past the frame's last row are counted.
constexpr std::uint32_t kWatchedBytes = 2 * kFrameBytes + 2 * kMargin;

constexpr std::uint32_t kFontArea = 0x00200000;
constexpr std::uint32_t kStrings = 0x00210000;
constexpr std::uint8_t kTextColour = 7;
constexpr std::uint8_t kShadowColour = 3;

// The fonts of the tests, by their number in the FontTable.
enum FontNumber : std::uint32_t {
  kPlain = 0,       // 1-bit: 'A' 3 wide ("XX" twice), 'B' 4 wide, 'W' 12 wide
  kFixed = 1,       // the same glyphs with a fixed advance of 8
  kStatus = 2,      // 1-bit: 'A' 2 wide, a single pixel
  kShadowed = 3,    // the same as kPlain
  kEightBit = 4,    // 8-bit: 'A' 2 wide, one cell of 2 bytes, rows 1 2 / 3 4
  kCells = 5,       // 8-bit: 'A' 3 and 'B' 6 wide in two cells of 4 bytes
  kTall = 6,        // 8-bit: 'A' 1 wide, 5 rows 1 to 5
  kTallOneBit = 7,  // 1-bit: 'A' 1 wide, 5 rows
};

std::vector<OneBitGlyph> plain_glyphs() {
  // Codes 0x20 to 0x57 make 56 glyphs, with 'W' the last. The codes not set below are 5 wide and
  // have no pixels.
  std::vector<OneBitGlyph> glyphs(0x58 - 0x20, OneBitGlyph{5, {"", ""}});
  glyphs['A' - 0x20] = {3, {"XX", "XX"}};
  glyphs['B' - 0x20] = {4, {"X..X", ".XX."}};
  // Its first byte of each row is 0: that byte's 8 pixels are left alone.
  glyphs['W' - 0x20] = {12, {"........X..X", "..........XX"}};
  return glyphs;
}

Bytes font_bytes(FontNumber number) {
  const FontLayout two_rows{.first_code = 0x20, .height = 2, .row_length = 2};
  switch (number) {
    case kPlain:
    case kShadowed:
      return one_bit_font(two_rows, plain_glyphs());
    case kFixed: {
      FontLayout fixed = two_rows;
      fixed.fixed_advance = 8;
      return one_bit_font(fixed, plain_glyphs());
    }
    case kStatus:
      return one_bit_font({.first_code = 'A', .height = 1, .row_length = 1}, {{2, {"X"}}});
    case kEightBit:
      // 0x22 glyphs from code 0x20 reach exactly to 'A' (0x41).
      return eight_bit_font({.first_code = 0x20, .height = 2, .row_length = 1, .cell_width = 2},
                            std::vector<EightBitGlyph>(0x22, EightBitGlyph{2, {1, 2, 3, 4}}));
    case kCells:
      // Each row of a glyph is two cells of 4 bytes. The 9 stands in the fourth byte of a cell, so
      // it appears in the frame only if more than 3 bytes are copied.
      return eight_bit_font({.first_code = 'A', .height = 2, .row_length = 2, .cell_width = 4},
                            {{3, {1, 2, 3, 9, 4, 5, 6, 9, 7, 0, 8, 9, 1, 1, 1, 9}},
                             {6, {1, 2, 3, 9, 4, 5, 6, 9, 7, 0, 8, 9, 1, 1, 1, 9}}});
    case kTall:
      return eight_bit_font({.first_code = 'A', .height = 5, .row_length = 1, .cell_width = 1},
                            {{1, {1, 2, 3, 4, 5}}});
    case kTallOneBit:
      return one_bit_font({.first_code = 'A', .height = 5, .row_length = 1},
                          {{1, {"X", "X", "X", "X", "X"}}});
  }
  return {};
}

// Fonts lie 0x1000 bytes apart, so each must fit in that; the eight of them end well below
// kStrings.
std::uint32_t font_address(FontNumber number) { return kFontArea + 0x1000 * number; }

// Places the string at the next free address and leaves room for its end byte, so strings made one
// after the other do not overwrite each other. Past 0x8000 bytes the area is used again from its
// start, so an address is good for the current test only.
std::uint32_t text(const std::string& value) {
  static std::uint32_t next = kStrings;
  if (next > kStrings + 0x8000) next = kStrings;
  const std::uint32_t address = next;
  poke_text(address, value);
  next += static_cast<std::uint32_t>(value.size()) + 1;
  return address;
}

// The frame's pixels from (x, y), `width` by `height`, as text: '.' for an
// untouched pixel, a hexadecimal digit for values below 16, '?' for others.
std::vector<std::string> frame_picture(std::int32_t x, std::int32_t y, std::int32_t width,
                                 std::int32_t height) {
  std::vector<std::string> rows;
  for (std::int32_t row = y; row < y + height; ++row) {
    std::string line;
    for (std::int32_t column = x; column < x + width; ++column) {
      const std::uint8_t pixel = rd8(kTextFrame + static_cast<std::uint32_t>(row) * kTextPitch +
                                     static_cast<std::uint32_t>(column));
      // A drawn 0 shows as '0' and not as '.', which keeps black pixels apart from pixels nobody
      // wrote.
      line += pixel == kUntouched ? '.' : pixel < 16 ? "0123456789ABCDEF"[pixel] : '?';
    }
    rows.push_back(line);
  }
  return rows;
}

// Changed bytes in the watched area, and those a frame_picture shows.
std::size_t changed_bytes() {
  std::size_t count = 0;
  for (const std::uint8_t byte : peek_bytes(kWatchedStart, kWatchedBytes))
    count += byte != kUntouched ? 1 : 0;
  return count;
}
std::size_t drawn_in(const std::vector<std::string>& rows) {
  std::size_t count = 0;
  for (const std::string& row : rows)
    for (const char c : row) count += c != '.' ? 1 : 0;
  return count;
}

using Picture = std::vector<std::string>;

class TextDrawing : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    VideoFixture::describe_frame();
    poke_bytes(kWatchedStart, Bytes(kWatchedBytes, kUntouched));
    for (std::uint32_t n = 0; n <= kTallOneBit; ++n) {
      const auto number = static_cast<FontNumber>(n);
      poke_bytes(font_address(number), font_bytes(number));
      wr32(kFontTable + 4 * n, font_address(number));
    }
    // Entries without a font are 0, which the tests use as fonts that did not load.
    for (std::uint32_t n = kTallOneBit + 1; n < kFontCount; ++n) wr32(kFontTable + 4 * n, 0);
    game_call<GameFn::set_text_colours>(std::uint32_t{kTextColour}, std::uint32_t{kShadowColour});
  }

  static std::uint32_t select(std::uint32_t value) { return game_call<GameFn::select_font>(value); }
  static void draw(std::int32_t x, std::int32_t y, const std::string& string) {
    game_call<GameFn::draw_text>(x, y, text(string));
  }
  static std::uint32_t measure(const std::string& string, std::uint32_t n) {
    return game_call<GameFn::measure_text>(text(string), n);
  }

  // Expects the frame_picture at (x, y) and no other change in the watched area.
  static void expect_only(std::int32_t x, std::int32_t y, const Picture& expected) {
    // The first row sets the width, so the picture needs at least one row and rows of equal
    // length.
    const Picture seen = frame_picture(x, y, static_cast<std::int32_t>(expected[0].size()),
                                 static_cast<std::int32_t>(expected.size()));
    EXPECT_EQ(seen, expected);
    // With the picture already matched, equal counts mean that each changed byte lies inside it.
    EXPECT_EQ(changed_bytes(), drawn_in(expected));
  }
};

}  // namespace

TEST_F(TextDrawing, TheStyleDrawsTheShadowFirstOnePixelRightAndDownWhenBit6IsSet) {
  const struct {
    std::uint32_t value;
    Picture expected;
  } cases[] = {{0x4003, {"77.", "773", ".33"}},
               {0xC003, {"77.", "773", ".33"}},
               {0x8003, {"773", "773", "..."}},
               {0x0003, {"77.", "77.", "..."}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // Clears what the case before has drawn, as expect_only counts changes over the whole area.
    poke_bytes(kWatchedStart, Bytes(kWatchedBytes, kUntouched));
    EXPECT_EQ(select(c.value), font_address(kShadowed));
    EXPECT_EQ(TextState::style.get(), c.value >> 8);
    draw(10, 20, "A");
    expect_only(10, 20, c.expected);
  }
}

TEST_F(TextDrawing, OneBitGlyphsSetTheirBitsInTheColourAndLeaveTheRest) {
  select(kPlain);
  draw(100, 50, "BAW");
  // B at 100, A at 104, W at 107: its first byte of 8 pixels is empty.
  expect_only(100, 50, {"7..777.........7..7", ".77.77...........77"});
}

TEST_F(TextDrawing, EightBitGlyphsCopyTheAdvanceOfEachCellAndSkipTheRest) {
  select(kCells);
  // Each cell starts 4 pixels after the one before it, whatever the advance. With an advance of 3
  // the fourth pixel of each cell is left alone, hence the gaps.
  draw(30, 40, "A");
  // Cells of 4 bytes of which the first 3 are pixels, 0 included.
  expect_only(30, 40, {"123.456.", "708.111."});

  // An advance wider than the cell copies the cell.
  poke_bytes(kWatchedStart, Bytes(kWatchedBytes, kUntouched));
  // B's advance of 6 exceeds the 4 bytes of a cell, so the 9 is copied too but nothing beyond it.
  draw(30, 40, "B");
  expect_only(30, 40, {"12394569", "70891119"});
}

TEST_F(TextDrawing, CodesBelowTheFirstCodeMoveAOneBitPenAndAreSkippedByAnEightBitFont) {
  select(kPlain);
  // The literal is split because a hexadecimal escape takes every hex digit that follows, so the
  // next A would become part of it.
  draw(10, 20,
       "A\x1C"
       "A");
  expect_only(10, 20, {"77.....77", "77.....77"});  // 3 + (0x20 - 0x1C) pixels on

  poke_bytes(kWatchedStart, Bytes(kWatchedBytes, kUntouched));
  select(kEightBit);
  draw(10, 20,
       "A\x1C"
       "A");
  // The pen stays where the first glyph left it, 2 pixels on, so the two glyphs touch.
  expect_only(10, 20, {"1212", "3434"});
}

TEST_F(TextDrawing, ByteFFNeitherDrawsNorMovesThePen) {
  for (const FontNumber font : {kPlain, kEightBit}) {
    SCOPED_TRACE(font);
    select(font);
    poke_bytes(kWatchedStart, Bytes(kWatchedBytes, kUntouched));
    draw(10, 20, "AA");
    // The same text without the 0xFF bytes is the yardstick, compared over the whole watched area.
    const Bytes without = peek_bytes(kWatchedStart, kWatchedBytes);
    poke_bytes(kWatchedStart, Bytes(kWatchedBytes, kUntouched));
    draw(10, 20,
         "A\xFF\xFF"
         "A");
    EXPECT_EQ(peek_bytes(kWatchedStart, kWatchedBytes), without);
  }
}

TEST_F(TextDrawing, AFixedAdvanceSpacesTheGlyphsWhileTheMeasureSumsTheirWidths) {
  select(kFixed);
  draw(10, 20, "AB");
  // B starts 8 pixels after A although A is only 3 wide. The measure ignores the fixed advance and
  // gives 3 + 4 = 7, not 16.
  expect_only(10, 20, {"77......7..7", "77.......77."});
  EXPECT_EQ(measure("AB", 2), 7u);
}

TEST_F(TextDrawing, TheMeasureCountsAtMostNCharactersUpToTheEndOfTheString) {
  select(kPlain);
  const struct {
    const char* string;
    std::uint32_t n;
    std::uint32_t width;
  } cases[] = {{"AB", 1, 3},
               {"AB", 0, 0},
               {"AB", 2, 7},
               {"A", 5, 3},
               {"AB", 0x10001, 3},  // n is 16 bits
               {"A\xFF"
                "B",
                3, 7},  // 0xFF adds nothing
               {"A\x1C"
                "B",
                3, 7},  // nor a code below the first code
               {"", 9, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.string);
    SCOPED_TRACE(c.n);
    EXPECT_EQ(measure(c.string, c.n), c.width);
  }
  // A kPlain glyph has two rows of 2 bytes, and the stride is 1 more than these 4.
  EXPECT_EQ(TextState::glyph_stride.get(), 5u);
}

TEST_F(TextDrawing, AFontThatDidNotLoadDrawsAndMeasuresNothing) {
  for (const std::uint32_t value : {8u, 9u, 10u, 0x3FFFu}) {  // entries of 0, and past the table
    SCOPED_TRACE(value);
    // The shadow is asked for as well, so neither the shadow nor the text may be drawn.
    select(value | 0x4000);
    EXPECT_EQ(TextState::font.get(), 0u);
    draw(10, 20, "AB");
    EXPECT_EQ(measure("AB", 2), 0u);
  }
  EXPECT_EQ(changed_bytes(), 0u);
}

TEST_F(TextDrawing, TextOutsideTheFrameIsClippedToIt) {
  // Row-start entries past the frame's height lead to bytes that must stay.
  for (std::uint32_t row = kFrameHeight; row < kFrameTableRows; ++row)
    wr32(kRowStartTable + 4 * row, kTextFrame + kFrameBytes + 64);
  // The table entries set above point into the second page, where a write through them would be
  // counted. The pictures show what survives: at x = -1 only the second column of A is left, in
  // column 0. For kCells at -3 the first cell's pixels fall left of the frame, column 0 is its
  // uncopied fourth byte, and the second cell starts at column 1. For kTall at y = -3 rows 4 and 5
  // remain.
  const struct {
    FontNumber font;
    std::int32_t x, y;
    std::int32_t picture_x, picture_y;
    Picture expected;
  } cases[] = {
      {kPlain, -1, 20, 0, 20, {"7.", "7."}},    {kPlain, -2, 20, 0, 20, {"..", ".."}},
      {kPlain, 639, 20, 638, 20, {".7", ".7"}}, {kPlain, 10, -1, 10, 0, {"77", ".."}},
      {kPlain, 10, 479, 10, 478, {"..", "77"}}, {kPlain, 10, 480, 10, 478, {"..", ".."}},
      {kPlain, 700, -300, 0, 0, {"."}},         {kCells, -3, 20, 0, 20, {".456", ".111"}},
      {kCells, 636, 479, 636, 479, {"123."}},   {kTall, 10, 478, 10, 477, {".", "1", "2"}},
      {kTall, 10, -3, 10, 0, {"4", "5", "."}},  {kTallOneBit, 10, 478, 10, 477, {".", "7", "7"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.font << " at " << c.x << "," << c.y);
    poke_bytes(kWatchedStart, Bytes(kWatchedBytes, kUntouched));
    select(c.font);
    draw(c.x, c.y, "A");
    expect_only(c.picture_x, c.picture_y, c.expected);
  }
}

TEST_F(TextDrawing, EightBitGlyphsStopAtTheEndOfThe640By480FrameWhereOneBitGlyphsGoOn) {
  // A description of more rows than the game's frame has.
  VideoFixture::describe_frame(482);
  select(kTall);
  draw(10, 478, "A");
  // Five rows from 478 would reach 482. The 8-bit glyph stops after rows 478 and 479.
  EXPECT_EQ(changed_bytes(), 2u);
  select(kTallOneBit);
  draw(20, 478, "A");
  // The 1-bit glyph goes by the description of 482 rows and draws rows 478 to 481. It stands in
  // another column, so its 4 bytes add to the 2 already counted.
  EXPECT_EQ(changed_bytes(), 2u + 4u);
}

TEST_F(TextDrawing, TheGlyphBlittersKeepEveryRegister) {
  for (const GameFn blitter : {GameFn::blit_glyphs_1bit, GameFn::blit_glyphs_8bit}) {
    SCOPED_TRACE(game_function_info(blitter).name);
    poison_general_registers();
    g_cpu.eax = 0x11111105;
    g_cpu.ebx = 0x22220010;
    g_cpu.edi = 30;
    // The blitters take their input in registers: the string in esi and the font's address in ebp.
    g_cpu.esi = text("AB");
    g_cpu.ebp = font_address(blitter == GameFn::blit_glyphs_1bit ? kPlain : kEightBit);
    const GuestCpuState before = g_cpu;
    // game_call takes the routine as a template argument, so the loop's value cannot be passed to
    // it.
    if (blitter == GameFn::blit_glyphs_1bit) {
      game_call<GameFn::blit_glyphs_1bit>();
    } else {
      game_call<GameFn::blit_glyphs_8bit>();
    }
    expect_general_registers(g_cpu, before);
    EXPECT_NE(changed_bytes(), 0u);
  }
}

TEST_F(TextDrawing, DrawTextKeepsTheRegistersItHandsTheBlitters) {
  // The shadow bit makes the draw go through both passes. Only ebx, esi, edi and ebp are compared;
  // the other registers are not part of this check.
  select(0x4000 | kPlain);
  poison_general_registers();
  const GuestCpuState before = g_cpu;
  game_call<GameFn::draw_text>(5, 6, text("AB"));
  EXPECT_EQ(g_cpu.ebx, before.ebx);
  EXPECT_EQ(g_cpu.esi, before.esi);
  EXPECT_EQ(g_cpu.edi, before.edi);
  EXPECT_EQ(g_cpu.ebp, before.ebp);
}

TEST_F(TextDrawing, OneSavedLevelHoldsTheStateOfTheLastSave) {
  select(0x4000 | kPlain);
  game_call<GameFn::set_text_colours>(1u, 2u);
  // The answer equals the second colour set, the shadow's, which is also the high byte of the
  // colours word.
  EXPECT_EQ(game_call<GameFn::save_text_state>(), 2u);
  select(0x8000 | kEightBit);
  game_call<GameFn::set_text_colours>(3u, 4u);
  EXPECT_EQ(game_call<GameFn::save_text_state>(), 4u);
  select(kFixed);
  game_call<GameFn::set_text_colours>(5u, 6u);

  // The second save has replaced the first, so kEightBit comes back with style 0x80 and colours 3
  // and 4; the state set after that save is lost. The saved copy itself stays as it was.
  EXPECT_EQ(game_call<GameFn::restore_text_state>(), 4u);
  EXPECT_EQ(TextState::font.get(), font_address(kEightBit));
  EXPECT_EQ(TextState::style.get(), 0x80u);
  EXPECT_EQ(TextState::colours.get(), 0x0403u);
  EXPECT_EQ(TextState::saved_colours.get(), 0x0403u);
}

TEST_F(TextDrawing, StatusTextIsDrawnInFont2AndLeavesTheTextStateAsItWas) {
  GameCallRecorder recorder;
  recorder.fake(GameFn::mark_rect_dirty, 4);
  select(0x4000 | kShadowed);
  game_call<GameFn::draw_status_text>(20, 30, text("AA"));
  // Each 'A' of font 2 is 2 wide with one pixel set, so two of them give two pixels with a gap.
  // The shadow selected before must not show.
  expect_only(20, 30, {"7.7."});  // font 2, no shadow
  EXPECT_EQ(TextState::font.get(), font_address(kShadowed));
  EXPECT_EQ(TextState::style.get(), 0x40u);
  EXPECT_EQ(TextState::colours.get(), kShadowColour << 8 | kTextColour);
  // The marked area is 100 by 20 from the text's position, whatever the text's length.
  EXPECT_EQ(recorder.calls(),
            (std::vector<RecordedCall>{{GameFn::mark_rect_dirty, {20, 30, 120, 50}}}));
}

TEST_F(TextDrawing, TheStatusBoxIsClearedDrawnMarkedAndFlushedAtOnce) {
  GameCallRecorder recorder;
  recorder.fake(GameFn::mark_rect_dirty, 4);
  recorder.fake(GameFn::rt_hook_hr_flush, 0);
  // Address 0 instead of a string: no drawing, marking or flush.
  game_call<GameFn::show_status_box>(0u);
  EXPECT_TRUE(recorder.calls().empty());
  EXPECT_EQ(changed_bytes(), 0u);

  game_call<GameFn::show_status_box>(text("A"));
  // The text marks its own area at (62, 400) before the whole box is marked, and the flush comes
  // last so that it follows both marks.
  EXPECT_EQ(recorder.calls(),
            (std::vector<RecordedCall>{{GameFn::mark_rect_dirty, {62, 400, 162, 420}},
                                       {GameFn::mark_rect_dirty, {62, 390, 240, 476}},
                                       {GameFn::rt_hook_hr_flush, {}}}));
  // Both corners belong to the box, hence the + 1: 179 * 87 = 15573 bytes. Cleared pixels are 0
  // and so count as changed, and the text falls inside the box and adds none.
  const std::size_t box = (240 - 62 + 1) * (476 - 390 + 1);
  EXPECT_EQ(changed_bytes(), box);
  EXPECT_EQ(frame_picture(61, 389, 3, 2), (Picture{"...", ".00"}));
  EXPECT_EQ(frame_picture(62, 400, 3, 1), (Picture{"700"}));
  EXPECT_EQ(frame_picture(239, 476, 3, 2), (Picture{"00.", "..."}));
}

TEST_F(TextDrawing, BitmapsBecomeCursorPixelsWith0DTransparent) {
  constexpr std::uint32_t kBitmap = 0x00220000;
  constexpr std::uint32_t kCursor = 0x00230000;
  // Two 16-bit size words, 2 by 1, then the pixels 0x0D and 0x07.
  poke_bytes(kBitmap, {2, 0, 1, 0, 0x0D, 0x07});
  poke_bytes(kCursor, Bytes(8, 0x55));
  game_call<GameFn::bitmap_to_cursor_pixels>(kBitmap, kCursor);
  // Each pixel becomes an AND byte and an XOR byte, matching the cursor's (old AND low) XOR high.
  // 0x0D gives 0xFF, 0x00, which keeps the old pixel; 0x07 gives 0x00, 0x07, which replaces it.
  // The 0x55 bytes show that the output ends after two pixels.
  EXPECT_EQ(peek_bytes(kCursor, 6), (Bytes{0xFF, 0x00, 0x00, 0x07, 0x55, 0x55}));

  // A width or height of 0 writes nothing, and neither does a width word of 0xFFFF.
  for (const Bytes& empty : {Bytes{0, 0, 5, 0}, Bytes{3, 0, 0, 0}, Bytes{0xFF, 0xFF, 1, 0}}) {
    poke_bytes(kBitmap, empty);
    poke_bytes(kCursor, Bytes(8, 0x55));
    game_call<GameFn::bitmap_to_cursor_pixels>(kBitmap, kCursor);
    EXPECT_EQ(peek_bytes(kCursor, 8), Bytes(8, 0x55));
  }
}

TEST_F(TextDrawing, HighNibblesComeFromTheTableAtTheSecondPagesPixels) {
  constexpr std::uint32_t kTable = 0x00240000;
  Bytes table(256);
  for (std::uint32_t i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i * 7 + 0x30);
  poke_bytes(kTable, table);
  const auto frame_pixel = [](std::uint32_t i) { return static_cast<std::uint8_t>(i * 13); };
  const auto page_pixel = [](std::uint32_t i) { return static_cast<std::uint8_t>(i / 3 + i); };

  // The smaller size must come first: the last check of that round needs the byte after the page
  // still untouched, and the larger round writes there.
  for (const std::uint32_t size : {1000u, kFrameBytes}) {  // the frame's size bounds the rewrite
    SCOPED_TRACE(size);
    Bytes frame(kFrameBytes), page(kFrameBytes);
    for (std::uint32_t i = 0; i < kFrameBytes; ++i) {
      frame[i] = frame_pixel(i);
      page[i] = page_pixel(i);
    }
    poke_bytes(kTextFrame, frame);
    // The second page starts `size` bytes after the frame. With 1000 it covers the frame's bytes
    // from 1000 on, so it is written after the frame and only the first `size` bytes are compared.
    poke_bytes(kTextFrame + size, page);
    wr32(kScreenSize, size);
    game_call<GameFn::remap_high_nibbles>(kTable);

    Bytes expected = frame;
    // The low nibble stays and the table entry's low nibble becomes the high one. For i = 1 the
    // frame has 0x0D and the page 1, table[1] is 0x37, and the result is 0x7D.
    for (std::uint32_t i = 0; i < size; ++i)
      expected[i] = static_cast<std::uint8_t>((frame[i] & 0x0F) | (table[page[i]] << 4));
    EXPECT_EQ(peek_bytes(kTextFrame, size), Bytes(expected.begin(), expected.begin() + size));
    EXPECT_EQ(peek_bytes(kTextFrame + size, kFrameBytes), page);
    EXPECT_EQ(rd8(kTextFrame + size + kFrameBytes), kUntouched);
  }
}
