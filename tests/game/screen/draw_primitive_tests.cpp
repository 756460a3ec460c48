/*
 * Tests the game's line, dash, pixel, marker and span routines by drawing into the guest frame and
 * comparing it with expected pixels. Most tests go through tables of cases: draw, enter the same
 * pixels with expected(), call check_frame, then reset_frame for the next case. line_pixels works
 * out long lines independently, while short shapes are listed by hand. The draw colour and clip
 * rectangle live in kDrawState and last from one draw to the next, so the order of calls within a
 * test matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/screen/draw_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/screen/drawing_test.h"

namespace {

constexpr std::uint8_t kInk = 0x3C;

using Pixels = std::vector<std::pair<std::int32_t, std::int32_t>>;

// The solid line's pixels as the game's loop visits them: from the upper end,
// one pixel per step along the longer axis, an error of 0 or more taking the
// side step.
Pixels line_pixels(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
  // Orders the ends from top to bottom, and from left to right on one row, so exchanging the ends
  // gives the same pixels.
  if (y2 < y1 || (y2 == y1 && x2 < x1)) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  // The 64-bit type leaves room for doubling the distances between far-off ends.
  const std::int64_t dx = std::abs(x2 - x1);
  const std::int64_t dy = y2 - y1;
  const std::int64_t sx = x2 < x1 ? -1 : 1;
  Pixels pixels;
  std::int64_t x = x1;
  std::int64_t y = y1;
  if (dx >= dy) {
    // For (0,0) to (4,2) the error starts at 0, so the first pixel is followed by a step down and
    // the error becomes 0 - 8 + 4 = -4. It reaches 0 again at (2,1), which gives rows 0, 1, 1, 2,
    // 2.
    for (std::int64_t i = 0, e = 2 * dy - dx; i <= dx; ++i, x += sx, e += 2 * dy) {
      pixels.emplace_back(x, y);
      if (e >= 0) ++y, e -= 2 * dx;
    }
  } else {
    // Here y advances on every pixel and x takes the side steps, to the left when sx is -1.
    for (std::int64_t i = 0, e = 2 * dx - dy; i <= dy; ++i, ++y, e += 2 * dx) {
      pixels.emplace_back(x, y);
      if (e >= 0) x += sx, e -= 2 * dy;
    }
  }
  return pixels;
}

class DrawPrimitives : public DrawingTest {
 protected:
  // Pixels outside the frame are dropped, so a line may be passed whole.
  void expect_in_frame(const Pixels& pixels, std::uint8_t colour) {
    for (const auto& [x, y] : pixels)
      if (x >= 0 && x < kWidth && y >= 0 && y < kHeight) expected(x, y) = colour;
  }
  void draw_line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    game_call<GameFn::draw_line_in_clip>(x1, y1, x2, y2, std::uint32_t{kInk});
  }
  // The dashed line through its record in guest memory.
  void draw_dashed(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    // The record holds x1, y1, x2, y2 as four dwords. It carries no colour or dash lengths; those
    // must be set beforehand.
    poke_words(kBuffer, {static_cast<std::uint32_t>(x1), static_cast<std::uint32_t>(y1),
                         static_cast<std::uint32_t>(x2), static_cast<std::uint32_t>(y2)});
    game_call<GameFn::draw_dashed_line>(kBuffer);
  }
};

TEST_F(DrawPrimitives, LinesCoverThePixelsOfTheirErrorTermWhicheverEndComesFirst) {
  struct Case {
    const char* what;
    std::int32_t x1, y1, x2, y2;
    Pixels pixels;
  };
  const Case cases[] = {
      {"along x", 0, 0, 4, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
      {"along x, shallow", 0, 0, 3, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {"along y", 0, 0, 2, 4, {{0, 0}, {1, 1}, {1, 2}, {2, 3}, {2, 4}}},
      {"diagonal", 0, 0, 5, 5, {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}}},
      {"from the upper end", 0, 2, 4, 0, {{4, 0}, {3, 1}, {2, 1}, {1, 2}, {0, 2}}},
      {"horizontal", 7, 3, 0, 3, {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}}},
      {"horizontal, five pixels", 0, 3, 4, 3, {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}}},
      {"vertical", 9, 1, 9, 3, {{9, 1}, {9, 2}, {9, 3}}},
      {"one pixel", 6, 6, 6, 6, {{6, 6}}},
  };
  for (const Case& c : cases)
    for (const bool reversed : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.what << (reversed ? ", ends exchanged" : ""));
      const std::int32_t offset = 20;  // away from the frame's edge
      if (reversed)
        draw_line(c.x2 + offset, c.y2 + offset, c.x1 + offset, c.y1 + offset);
      else
        draw_line(c.x1 + offset, c.y1 + offset, c.x2 + offset, c.y2 + offset);
      for (const auto& [x, y] : c.pixels) expected(x + offset, y + offset) = kInk;
      // The line call leaves its colour byte repeated in all four bytes of the colour dword.
      EXPECT_EQ(kDrawState.colour().get(), 0x3C3C3C3Cu);
      check_frame();
      reset_frame();
    }
}

// The draws start where a line enters the frame, however far away its ends
// lie; what they draw is the frame's part of the whole line.
TEST_F(DrawPrimitives, LinesLeavingTheFrameDrawItsPartOfTheWholeLine) {
  struct Case {
    const char* what;
    std::int32_t x1, y1, x2, y2;
  };
  const Case cases[] = {
      {"along x, through the frame from far left", -30000, -9000, 30000, 9000},
      {"along x, backwards from far right", 30001, 10, -29999, 600},
      {"along y, from far above", 90, -20000, 700, 20001},
      {"along y, leaving at the bottom", 620, 470, 630, 900},
      {"along x, entering on a step up", -3, 10, 97, 60},
      {"along y, entering on a step aside", 10, -3, 60, 97},
      {"horizontal, wider than the frame", -5000, 200, 5000, 200},
      {"horizontal, below the frame", 0, 480, 100, 480},
      {"vertical, beyond the right edge", 640, 0, 640, 100},
  };
  // Opens the clip rectangle to the 16-bit limits, wide enough for the ends of these cases, so
  // that the frame's edges alone cut the lines.
  kDrawState.clip_x_min().set(-32768);
  kDrawState.clip_y_min().set(-32768);
  kDrawState.clip_x_max().set(32767);
  kDrawState.clip_y_max().set(32767);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    draw_line(c.x1, c.y1, c.x2, c.y2);
    // The whole line is walked from its true start, so a wrong error term at the entry point shows
    // up. From (-3,10) to (97,60) the pixels are (-3,10), (-2,11), (-1,11), and the first one in
    // the frame is (0,12), just after a step.
    expect_in_frame(line_pixels(c.x1, c.y1, c.x2, c.y2), kInk);
    check_frame();
    reset_frame();
  }
}

TEST_F(DrawPrimitives, ARecordLineFarOutsideTheFrameDrawsNothingAtOnce) {
  // The ends lie 2^32 - 1 columns apart on rows far above the frame; a walk pixel by pixel would
  // take over four billion steps.
  poke_words(kBuffer, {0x80000000u, 0x80000000u, 0x7FFFFFFFu, 0x80000001u});
  // This routine takes the record's address in esi, not as an argument.
  g_cpu.esi = kBuffer;
  game_call<GameFn::draw_line_record>();
  check_frame();
}

TEST_F(DrawPrimitives, DashedLinesDrawOnAndSkipOffPixelsFromTheFirstEnd) {
  struct Case {
    const char* what;
    std::uint8_t on, off;
    std::int32_t x1, y1, x2, y2;
    Pixels pixels;
  };
  // The pattern counts pixels along the longer axis from the end where the walk starts, which is
  // the upper or left one and not always the first given. With 1 on and 2 off from (10,10) to
  // (14,14), pixels 0 and 3 are drawn: (10,10) and (13,13).
  const Case cases[] = {
      {"2 on, 1 off, 7 pixels", 2, 1, 10, 10, 16, 10,
       {{10, 10}, {11, 10}, {13, 10}, {14, 10}, {16, 10}}},
      {"horizontal from its left end", 2, 1, 16, 10, 10, 10,
       {{10, 10}, {11, 10}, {13, 10}, {14, 10}, {16, 10}}},
      {"lengths of 0 count as 1", 0, 0, 10, 10, 14, 10, {{10, 10}, {12, 10}, {14, 10}}},
      {"from the upper end", 1, 2, 14, 14, 10, 10, {{10, 10}, {13, 13}}},
      {"along y", 1, 1, 10, 10, 11, 13, {{10, 10}, {11, 12}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    game_call<GameFn::set_dash_pattern>(std::uint32_t{c.on}, std::uint32_t{c.off});
    // The bits above the low byte must not reach the pixels.
    game_call<GameFn::set_draw_colour>(0x1100u | kInk);
    draw_dashed(c.x1, c.y1, c.x2, c.y2);
    for (const auto& [x, y] : c.pixels) expected(x, y) = kInk;
    check_frame();
    reset_frame();
  }
}

TEST_F(DrawPrimitives, ADashedLineKeepsItsRhythmWhereItEntersTheFrame) {
  game_call<GameFn::set_dash_pattern>(3u, 2u);
  game_call<GameFn::set_draw_colour>(std::uint32_t{kInk});
  draw_dashed(-1003, 5, 20, 5);
  for (std::int32_t x = 0; x <= 20; ++x)
    if ((x + 1003) % 5 < 3) expected(x, 5) = kInk;
  check_frame();
}

TEST_F(DrawPrimitives, ClippedOperationsTestTheClipRectangle) {
  constexpr std::uint32_t kValues = kBuffer;
  poke_words(kValues, {0xFFFF0010, 20, 0x00010064, 0xABCD0050});  // 16, 20, 100, 80
  // The limits come from the low 16 bits of each dword, yet the call answers the last dword
  // unreduced.
  EXPECT_EQ(game_call<GameFn::set_clip_rect>(kValues), 0xABCD0050u);
  EXPECT_EQ(kDrawState.clip_x_min().get(), 16);
  EXPECT_EQ(kDrawState.clip_y_min().get(), 20);
  EXPECT_EQ(kDrawState.clip_x_max().get(), 100);
  EXPECT_EQ(kDrawState.clip_y_max().get(), 80);

  // The maximum corner belongs to the rectangle, while one column to the right or one row above
  // the minimum is outside.
  game_call<GameFn::put_pixel_clipped>(100, 80, 0x101u);
  game_call<GameFn::put_pixel_clipped>(101, 50, 0x102u);
  game_call<GameFn::put_pixel_clipped>(16, 19, 0x103u);
  game_call<GameFn::put_pixel_clipped>(0x10010, 0x20014, 0x104u);  // low 16 bits: (16, 20)
  expected(100, 80) = 0x01;
  expected(16, 20) = 0x04;

  // A line with either end outside the clip is dropped whole, not shortened.
  draw_line(16, 20, 101, 80);  // one end a pixel right of the clip
  draw_line(16, 19, 50, 50);   // one end a pixel above it
  draw_line(16, 20, 17, 20);
  // This replaces the 0x04 expected at (16, 20), since the last line was drawn over that pixel.
  expect_pixels({{16, 20}, {17, 20}}, kInk);

  // A marker is drawn when its centre lies strictly inside the clip, so that its arms still fit.
  // At (99, 79) the arms touch column 100 and row 80, the maxima; a centre on a limit draws
  // nothing.
  game_call<GameFn::draw_plus_marker>(16, 50, 0x21u, 0x22u);  // x = x min
  game_call<GameFn::draw_plus_marker>(17, 50, 0x21u, 0x22u);
  game_call<GameFn::draw_plus_marker>(99, 79, 0x21u, 0x22u);
  game_call<GameFn::draw_plus_marker>(99, 80, 0x21u, 0x22u);  // y = y max
  expected(17, 50) = 0x21;
  expect_pixels({{17, 49}, {16, 50}, {18, 50}, {17, 51}}, 0x22);
  expected(99, 79) = 0x21;
  expect_pixels({{99, 78}, {98, 79}, {100, 79}, {99, 80}}, 0x22);
  check_frame();
}

TEST_F(DrawPrimitives, UnclippedRunsWriteTheirPixelsInTheFrame) {
  struct Case {
    const char* what;
    GameFn run;
    // Reversed ends mean an empty run, and a run leaving the frame is cut at its edge.
    std::uint32_t a, b, c;  // vline: x, y1, y2; hspan: y, x1, x2
    Pixels pixels;
  };
  const Case cases[] = {
      {"vline, y1 = y2: one pixel", GameFn::draw_vline, 5, 7, 7, {{5, 7}}},
      {"vline, three rows", GameFn::draw_vline, 5, 7, 9, {{5, 7}, {5, 8}, {5, 9}}},
      {"vline, x used as 16 bits", GameFn::draw_vline, 0x10005, 7, 8, {{5, 7}, {5, 8}}},
      {"vline, reversed: nothing", GameFn::draw_vline, 5, 9, 7, {}},
      {"vline, past the last row", GameFn::draw_vline, 5, 478, 600, {{5, 478}, {5, 479}}},
      {"vline, right of the frame", GameFn::draw_vline, 640, 5, 9, {}},
      {"hspan, x2 = x1 - 1: nothing", GameFn::fill_hspan, 7, 5, 4, {}},
      {"hspan, one pixel", GameFn::fill_hspan, 7, 5, 5, {{5, 7}}},
      {"hspan, six pixels", GameFn::fill_hspan, 7, 5, 10,
       {{5, 7}, {6, 7}, {7, 7}, {8, 7}, {9, 7}, {10, 7}}},
      {"hspan, past the right edge", GameFn::fill_hspan, 7, 637, 700,
       {{637, 7}, {638, 7}, {639, 7}}},
      {"hspan, below the frame", GameFn::fill_hspan, 480, 5, 10, {}},
      {"hspan, y and x1 used as 16 bits", GameFn::fill_hspan, 0x30007, 0x10005, 6,
       {{5, 7}, {6, 7}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Called by address because the routine varies by case. The colour argument again has bits
    // above its low byte that must be ignored.
    game_call_address(guest_address_of(c.run), c.a, c.b, c.c, 0x1200u | kInk);
    for (const auto& [x, y] : c.pixels) expected(x, y) = kInk;
    check_frame();
    reset_frame();
  }
}

TEST_F(DrawPrimitives, SpanFillStoresTheColourWordBetweenByteFilledEnds) {
  struct Case {
    const char* what;
    std::int32_t first, last;
    std::vector<std::uint8_t> stored;  // from column `first`
  };
  // Colour word 0x07070705 after set_draw_colour(5) over a line's 7s.
  const Case cases[] = {
      {"four pixels: bytes", 1, 4, {5, 5, 5, 5}},
      {"eight from column 1: three bytes, a word, a byte", 1, 8, {5, 5, 5, 5, 7, 7, 7, 5}},
      {"ten from column 2: two bytes, two words", 2, 11, {5, 5, 5, 7, 7, 7, 5, 7, 7, 7}},
      {"nine from column 4: two words, a byte", 4, 12, {5, 7, 7, 7, 5, 7, 7, 7, 5}},
      {"reversed: nothing", 8, 7, {}},
  };
  // Sets the colour dword to 0x07070707; set_draw_colour then changes its low byte alone. Byte
  // stores therefore leave 5s, and little-endian dword stores leave 5, 7, 7, 7, which reveals how
  // each column was written. The loop's first reset_frame takes this line away again.
  game_call<GameFn::draw_line_in_clip>(600, 470, 620, 470, 7u);
  game_call<GameFn::set_draw_colour>(5u);
  // The address of column 0 in row 100, at one byte per pixel.
  const std::uint32_t row = kFrame + 100 * kWidth;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_frame();
    // The routine takes its first column in ebx, its last in ecx and the row's address in edi.
    // Dwords start at columns divisible by 4, so columns 1 to 8 become bytes 1 to 3, a dword at 4
    // and a byte at 8.
    g_cpu.ebx = static_cast<std::uint32_t>(c.first);
    g_cpu.ecx = static_cast<std::uint32_t>(c.last);
    g_cpu.edi = row;
    game_call<GameFn::fill_line_span>();
    for (std::size_t i = 0; i < c.stored.size(); ++i)
      expected(c.first + static_cast<std::int32_t>(i), 100) = c.stored[i];
    check_frame();
  }
}

TEST_F(DrawPrimitives, SpanFillWritesOnlyTheFramesColumns) {
  kDrawState.colour().set(0x3C3C3C3C);
  // Without a limit, the 16 columns left of the row would fall into the end of row 6, and those
  // past its right edge into the rows below; check_frame would show both.
  g_cpu.ebx = 0xFFFFFFF0;  // -16
  g_cpu.ecx = 2000;
  g_cpu.edi = kFrame + 7 * kWidth;
  game_call<GameFn::fill_line_span>();
  for (std::int32_t x = 0; x < kWidth; ++x) expected(x, 7) = kInk;
  check_frame();
}

}  // namespace
