/*
 * Runs the scaled picture draw on guest memory and compares the frame it leaves with pixels worked
 * out here. A test pokes a picture, sets the clip where it matters, draws, and writes the pixels
 * it expects through expected() before check_frame compares; loops that draw call reset_frame
 * before the next case. The source positions come from literal tables or from walked_steps, and
 * table_at reads back the tables that the draw left in its work area. Scale 256 is life size: the
 * drawn width is W = w * scale / 256, rounded down, and the height H follows the same rule.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/screen/blit_state.h"
#include "game/screen/frame_globals.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/screen/drawing_test.h"

namespace {

using Steps = std::vector<std::uint16_t>;

// Entries are 16-bit source positions, so entry i lies 2 * i bytes in. The work area is read as
// the last draw left it, so call this before drawing again.
Steps table_at(std::uint32_t address, std::size_t entries) {
  Steps steps;
  for (std::size_t i = 0; i < entries; ++i)
    steps.push_back(rd16(address + 2 * static_cast<std::uint32_t>(i)));
  return steps;
}

class ScaledBlit : public DrawingTest {
 protected:
  void draw(std::int32_t x, std::int32_t y, std::int32_t scale, std::int32_t anchor_x = 0,
            std::int32_t anchor_y = 0, std::uint32_t bitmap = kPicture) {
    // The fourth argument gets a marker value; none of the expectations depend on it.
    game_call<GameFn::draw_picture_scaled>(x, y, bitmap, 0xDEADBEEFu, scale, anchor_x, anchor_y);
  }
  // Expects source pixel (columns[c], rows[r]) of the test picture at frame
  // pixel (x + c, y + r).
  void expect_scaled(std::int32_t x, std::int32_t y, const Steps& columns, const Steps& rows) {
    // An empty table adds no expected pixel, which is how a case says that nothing may be drawn.
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (std::size_t c = 0; c < columns.size(); ++c)
        expected(x + static_cast<std::int32_t>(c), y + static_cast<std::int32_t>(r)) =
            picture_pixel(columns[c], rows[r]);
  }
};

// Square pictures have the same column and row tables.
TEST_F(ScaledBlit, StepTablesMapDestinationToSourcePositions) {
  struct Case {
    const char* what;
    std::int16_t side;
    std::int32_t scale, x;
    std::int16_t clip_left;
    std::int32_t first_column;
    Steps columns, rows;
  };
  const Case cases[] = {
      {"scale 512 doubles", 4, 512, 100, 0, 100, {0, 0, 1, 1, 2, 2, 3, 3},
       {0, 0, 1, 1, 2, 2, 3, 3}},
      {"scale 128 halves", 8, 128, 100, 0, 100, {0, 1, 3, 5}, {0, 1, 3, 5}},
      {"W = 6 from w = 4", 4, 384, 100, 0, 100, {0, 0, 1, 2, 2, 3}, {0, 0, 1, 2, 2, 3}},
      {"W = 6 from w = 4, one column cut: the error restarts after the cut", 4, 384, 99, 100,
       100, {0, 0, 1, 2, 2}, {0, 0, 1, 2, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // In the last case x = 99 loses one column to the clip at 100. Carrying the error on would
    // give {0, 1, 2, 2, 3}; the expected {0, 0, 1, 2, 2} keeps the position reached but starts
    // again with a full error of 6.
    kBlitClip.x_min().set(c.clip_left);
    poke_test_picture(c.side, c.side);
    draw(c.x, 100, c.scale);
    EXPECT_EQ(table_at(kBlitWork.column_steps(), c.columns.size()), c.columns);
    EXPECT_EQ(table_at(kBlitWork.row_steps(), c.rows.size()), c.rows);
    expect_scaled(c.first_column, 100, c.columns, c.rows);
    check_frame();
    reset_frame();
  }
}

// The step walk as the draw describes it: the error starts at the scaled
// size D and drops by the source size S per position; at 0 or below the
// position moves on and the error rises by D until it is 0 or more.
Steps walked_steps(std::int32_t scaled, std::int32_t source, std::size_t entries) {
  Steps steps;
  std::int32_t error = scaled;
  std::uint16_t position = 0;
  for (std::size_t i = 0; i < entries; ++i) {
    steps.push_back(position);
    error -= source;
    if (error > 0) continue;
    // The body runs at least once, so an error of exactly 0 also moves on. Narrowing draws pass
    // several times and skip source pixels: 4 from 8 goes from position 1 with -8 through -4 to 0,
    // so 3 follows 1.
    do {
      ++position;
      error += scaled;
    } while (error < 0);
  }
  return steps;
}

// Narrowing and widening draws, runs of columns up to and past eight, rows
// of sixteen columns and more, and transparent pixels among them.
TEST_F(ScaledBlit, EveryScaleDrawsThePixelsOfItsSteps) {
  constexpr std::int16_t kW = 40;
  constexpr std::int16_t kH = 24;
  poke_test_picture(kW, kH);
  const std::vector<std::pair<std::int32_t, std::int32_t>> transparent = {
      {0, 0}, {5, 3}, {6, 3}, {7, 3}, {39, 23}, {20, 10}};
  // Pixels follow the two 16-bit size words row by row, so (5, 3) is byte 3 * 40 + 5 = 125 after
  // the 4-byte header.
  for (const auto& [i, j] : transparent)
    wr8(kPicture + 4 + static_cast<std::uint32_t>(j * kW + i), 0x0D);
  for (const std::int32_t scale : {64, 100, 128, 200, 255, 256, 300, 384, 512, 700, 1000, 2560}) {
    SCOPED_TRACE(scale);
    draw(20, 10, scale);
    const Steps columns =
        walked_steps(kW * scale / 256, kW, static_cast<std::size_t>(kW * scale / 256));
    const Steps rows =
        walked_steps(kH * scale / 256, kH, static_cast<std::size_t>(kH * scale / 256));
    for (std::size_t r = 0; r < rows.size() && 10 + r < kHeight; ++r)
      for (std::size_t c = 0; c < columns.size() && 20 + c < kWidth; ++c) {
        // A destination pixel is left out when its source pixel is one of the transparent ones, so
        // widening repeats each hole and narrowing may skip it. The frame's background must show
        // there.
        const bool keyed = std::find(transparent.begin(), transparent.end(),
                                     std::pair<std::int32_t, std::int32_t>{columns[c], rows[r]}) !=
                           transparent.end();
        if (!keyed)
          expected(20 + static_cast<std::int32_t>(c), 10 + static_cast<std::int32_t>(r)) =
              picture_pixel(columns[c], rows[r]);
      }
    check_frame();
    reset_frame();
  }
}

TEST_F(ScaledBlit, PlacementAndEdges) {
  struct Case {
    const char* what;
    std::int16_t clip_right, clip_bottom;
    std::int32_t x, y, anchor_x, anchor_y;
    std::int32_t left, top, columns, rows;  // the drawn rectangle of the doubled 4 x 4
  };
  // The two clip edges differ: x max is the last column drawn, while y max is a row that is no
  // longer drawn. Anchors count in source pixels and are scaled too, so -2 at scale 512 moves the
  // corner by 4, from 200 to 196.
  const Case cases[] = {
      {"anchor (0, 0): the top-left corner at (x, y)", 639, 479, 200, 100, 0, 0, 200, 100, 8, 8},
      {"anchor (-w/2, -h/2): centred", 639, 479, 200, 100, -2, -2, 196, 96, 8, 8},
      {"X0 + W = x max + 1: the right edge is drawn", 207, 479, 200, 100, 0, 0, 200, 100, 8, 8},
      {"X0 + W = x max + 2: cut to x max", 206, 479, 200, 100, 0, 0, 200, 100, 7, 8},
      {"Y0 + H = y max + 1: the bottom edge is not", 639, 107, 200, 100, 0, 0, 200, 100, 8, 7},
      {"Y0 = y max: nothing", 639, 100, 200, 100, 0, 0, 0, 0, 0, 0},
      {"X0 = x max: one column", 200, 479, 200, 100, 0, 0, 200, 100, 1, 8},
      {"clip beyond the frame: cut at the frame's last row", 2000, 2000, 200, 476, 0, 0, 200, 476,
       8, 4},
  };
  poke_test_picture(4, 4);
  const Steps doubled = {0, 0, 1, 1, 2, 2, 3, 3};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kBlitClip.x_max().set(c.clip_right);
    kBlitClip.y_max().set(c.clip_bottom);
    draw(c.x, c.y, 512, c.anchor_x, c.anchor_y);
    // No case cuts at the left or the top, so what remains is the beginning of the doubled table.
    expect_scaled(c.left, c.top, Steps(doubled.begin(), doubled.begin() + c.columns),
                  Steps(doubled.begin(), doubled.begin() + c.rows));
    check_frame();
    reset_frame();
  }
}

TEST_F(ScaledBlit, SizesOutsideTheRangeDrawNothing) {
  struct Case {
    const char* what;
    std::int16_t w, h;
    std::int32_t scale;
  };
  // The size is judged after scaling: 1 * 255 / 256 rounds down to 0, although both the picture
  // and the scale are above 0.
  const Case cases[] = {
      {"W of 0x7FFF", 0x7FFF, 1, 256},
      {"H of 0x7FFF", 1, 0x7FFF, 256},
      {"W of 0", 1, 4, 255},
      {"scale 0", 4, 4, 0},
      {"a negative scale", 4, 4, -256},
      {"a negative width", -4, 4, 256},
      {"a zero height", 4, 0, 512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the size words are written, as no pixel should be read for these cases. No expected
    // pixel is set either, so check_frame wants a frame without changes.
    wr16(kPicture, static_cast<std::uint16_t>(c.w));
    wr16(kPicture + 2, static_cast<std::uint16_t>(c.h));
    draw(10, 10, c.scale);
    check_frame();
  }
}

TEST_F(ScaledBlit, PixelsOf0x0DAreTransparent) {
  poke_bitmap(kPicture, 2, 1, {0x0D, 0x44});
  // Doubled, the 2 x 1 picture covers columns 300 to 303 of rows 200 and 201; its left half is
  // transparent and stays background.
  draw(300, 200, 512);
  expect_pixels({{302, 200}, {303, 200}, {302, 201}, {303, 201}}, 0x44);
  check_frame();
}

// Source row offsets beyond 65535 (row 250 of 300-pixel rows).
TEST_F(ScaledBlit, ALargePictureCutAtTheTopDrawsItsLowerRows) {
  constexpr std::int16_t kSide = 300;
  poke_test_picture(kSide, kSide);
  // Rows -250 to -1 are cut, so frame row 0 shows source row 250, which starts at 250 * 300 =
  // 75000. An offset kept in 16 bits would wrap and fetch other pixels.
  draw(100, -250, 256);
  for (std::int32_t y = 0; y < 50; ++y)
    for (std::int32_t x = 100; x < 400; ++x) expected(x, y) = picture_pixel(x - 100, y + 250);
  check_frame();
}

// With rows wider than the column table, the draw stops at its 1024 entries.
TEST_F(ScaledBlit, TheColumnTableNeverGetsMoreEntriesThanItHolds) {
  // A frame of one row with 1100 pixels, and a clip wider still, leave the column table as the
  // tighter limit on the 1120 scaled columns.
  wr32(kScreenPitch, 1100);
  wr32(kScreenHeight, 1);
  kBlitClip.x_max().set(2000);
  poke_test_picture(32, 1);
  // One visible row needs one entry of 2 bytes. The 0x5C bytes from there on show a write past it.
  const std::uint32_t after_rows = kBlitWork.row_steps() + 2;
  for (std::uint32_t at = 0; at < 256; ++at) wr8(after_rows + at, 0x5C);
  draw(0, 0, 8960);  // W = 1120, H = 35
  const std::vector<std::uint8_t> row = peek_bytes(kFrame, 1100);
  EXPECT_EQ(row[1023], picture_pixel(rd16(kBlitWork.column_steps() + 2 * 1023), 0));
  // The background was laid out with rows of kWidth pixels, so byte 1024 still carries the value
  // of row 1, column 1024 - kWidth.
  EXPECT_EQ(row[1024], background(1024 - kWidth, 1));
  EXPECT_EQ(peek_bytes(after_rows, 256), std::vector<std::uint8_t>(256, 0x5C));
}

}  // namespace
