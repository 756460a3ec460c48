/*
 * Checks the outline drawn by inverting pixels directly in video memory. SetUp fills the frame
 * with a pattern, flushes it to the screen and keeps a copy; the tests work out the expected
 * screen by inverting listed pixels in that copy. A second identical call must bring the copy
 * back, and neither the frame nor its dirty rows may change.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/screen/frame_globals.h"
#include "runtime/host/video_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/screen/screen_test.h"
#include "tests/support/video_fixture.h"

namespace {

using Pixel = std::pair<std::uint32_t, std::uint32_t>;  // x, y

// Every pixel on the border of the rectangle (x1 < x2, y1 < y2).
std::vector<Pixel> outline(std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2) {
  std::vector<Pixel> pixels;
  for (std::uint32_t x = x1; x <= x2; ++x) pixels.insert(pixels.end(), {{x, y1}, {x, y2}});
  // The corners already belong to the two rows, so the sides skip them. A pixel listed twice would
  // be inverted twice in the expected screen and cancel out. For 10,10 to 20,20 this gives 22 + 18
  // = 40 pixels.
  for (std::uint32_t y = y1 + 1; y < y2; ++y) pixels.insert(pixels.end(), {{x1, y}, {x2, y}});
  return pixels;
}

std::vector<Pixel> columns(std::initializer_list<std::uint32_t> xs) {
  std::vector<Pixel> pixels;
  for (const std::uint32_t x : xs)
    for (std::uint32_t y = 0; y < kVideoHeight; ++y) pixels.emplace_back(x, y);
  return pixels;
}

class XorOutline : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    ASSERT_TRUE(VideoFixture::start());
    // Adding the row number makes neighbouring rows start differently: row 0 with 0, row 1 with
    // 3201 & 0xFF = 129.
    for (std::uint32_t i = 0; i < kVideoWidth * kVideoHeight; ++i)
      wr8(VideoFixture::kFrame + i, static_cast<std::uint8_t>(i * 5 + i / kVideoWidth));
    game_call<GameFn::mark_rect_dirty>(0, 0, 639, 479);
    game_call<GameFn::flush_dirty_rows>();
    screen_ = VideoFixture::video_bytes(0, kVideoWidth * kVideoHeight);
  }

  std::vector<std::uint8_t> screen_;  // video memory before the outline
  VideoFixture video_;
};

TEST_F(XorOutline, EachOutlinePixelIsInvertedOnceAndASecondCallRestoresTheScreen) {
  struct Case {
    const char* what;
    std::int32_t x1, y1, x2, y2;
    std::vector<Pixel> inverted;
  };
  // Row 102 starts at 65280, so the 64 KB window ends after x = 255 and the second case needs two
  // banks for one row. Inverting a pixel twice cancels, which is why flat rectangles keep only
  // their ends. In the last case rows -5 and 500 are off the screen, leaving two columns of 480
  // pixels.
  const Case cases[] = {
      {"a rectangle", 10, 10, 20, 20, outline(10, 10, 20, 20)},
      {"a rectangle whose top row crosses the window end", 250, 102, 262, 106,
       outline(250, 102, 262, 106)},
      {"one column: only the end rows stay inverted", 10, 10, 10, 20, {{10, 10}, {10, 20}}},
      {"one row: only the end columns stay inverted", 30, 40, 35, 40, {{30, 40}, {35, 40}}},
      {"one pixel: nothing", 5, 5, 5, 5, {}},
      {"reversed corners: nothing", 20, 20, 10, 10, {}},
      {"larger than the screen: the columns on it", 10, -5, 20, 500, columns({10, 20})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> expected = screen_;
    for (const auto& [x, y] : c.inverted) expected[y * kVideoWidth + x] ^= 0xFF;
    // Drawing may have to switch banks, so the game's variable and the emulated adapter must both
    // return to the bank selected before.
    const std::uint32_t bank = rd32(kCurrentBank);

    game_call<GameFn::draw_xor_frame>(c.x1, c.y1, c.x2, c.y2);
    EXPECT_TRUE(VideoFixture::video_bytes(0, kVideoWidth * kVideoHeight) == expected);
    EXPECT_EQ(rd32(kVideoBusy), 0u);
    EXPECT_EQ(rd32(kCurrentBank), bank);
    EXPECT_EQ(g_video.bank, static_cast<int>(bank));

    game_call<GameFn::draw_xor_frame>(c.x1, c.y1, c.x2, c.y2);
    EXPECT_TRUE(VideoFixture::video_bytes(0, kVideoWidth * kVideoHeight) == screen_);
  }
}

TEST_F(XorOutline, TheOutlineLeavesTheFrameAndItsDirtyRowsAlone) {
  const std::vector<std::uint8_t> frame =
      peek_bytes(VideoFixture::kFrame, kVideoWidth * kVideoHeight);
  game_call<GameFn::draw_xor_frame>(100, 100, 300, 200);
  EXPECT_TRUE(peek_bytes(VideoFixture::kFrame, kVideoWidth * kVideoHeight) == frame);
  // The flush in SetUp left no row dirty, so an end other than 0 would come from the outline.
  for (std::uint32_t row = 0; row < kVideoHeight; ++row) ASSERT_EQ(rd32(kDirtyEnd + 4 * row), 0u);
}

}  // namespace
