/*
 * Follows a picture from the frame through marking and flushing into video memory, and from there
 * through the palette into the presented 32-bit image. The last part shuts the video side down and
 * checks the modes and the freed memory.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/host/presenter.h"
#include "runtime/host/video_state.h"
#include "runtime/machine/guest_heap.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/video_bios.h"
#include "tests/game/screen/screen_test.h"
#include "tests/support/video_fixture.h"

namespace {

constexpr std::uint32_t kPalette = 0x00740000;

using FrameToScreen = ScreenTest;

// Spreads a 6-bit palette component over 8 bits by repeating its top two bits at the bottom, so
// 0x3F becomes 0xFF, 0x20 becomes 0x82 and 0 stays 0.
std::uint32_t widened(std::uint8_t component) {
  return std::uint32_t{component} << 2 | component >> 4;
}

TEST_F(FrameToScreen, AMarkedAndFlushedPictureReachesVideoMemoryAndIsShownThroughThePalette) {
  const VideoFixture video;
  ASSERT_TRUE(VideoFixture::start());
  // 256 entries of three components, masked to the 6 bits that widened expects.
  for (std::uint32_t i = 0; i < 768; ++i)
    wr8(kPalette + i, static_cast<std::uint8_t>((i * 11 + i / 3) & 0x3F));
  for (std::uint32_t y = 0; y < kVideoHeight; ++y)
    for (std::uint32_t x = 0; x < kVideoWidth; ++x)
      wr8(kVideoFrame + y * kVideoWidth + x, static_cast<std::uint8_t>((x ^ y) + y / 16));
  game_call<GameFn::set_palette>(kPalette, 256u, 0u);
  game_call<GameFn::mark_rect_dirty>(0, 0, 639, 479);
  game_call<GameFn::flush_dirty_rows>();

  // A box drawn over the picture and marked: only its rows' spans travel.
  for (std::uint32_t y = 95; y <= 110; ++y)
    for (std::uint32_t x = 250; x <= 270; ++x) wr8(kVideoFrame + y * kVideoWidth + x, 0xC3);
  // All rows are compared below, so the second flush must bring the box across and leave the rest
  // of the first picture in place.
  game_call<GameFn::mark_rect_dirty>(250, 95, 270, 110);
  game_call<GameFn::flush_dirty_rows>();

  for (std::uint32_t y = 0; y < kVideoHeight; ++y)
    ASSERT_EQ(VideoFixture::video_row(y), VideoFixture::frame_row(y)) << "row " << y;

  rt_present_frame(true);
  ASSERT_EQ(g_video_frame.frame32.size(), std::size_t{kVideoWidth} * kVideoHeight);
  for (std::uint32_t y = 0; y < kVideoHeight; ++y) {
    for (std::uint32_t x = 0; x < kVideoWidth; ++x) {
      const std::uint32_t entry = kPalette + 3 * rd8(kVideoFrame + y * kVideoWidth + x);
      const std::uint32_t argb = 0xFF000000 | widened(rd8(entry)) << 16 |
                                 widened(rd8(entry + 1)) << 8 | widened(rd8(entry + 2));
      ASSERT_EQ(g_video_frame.frame32[y * kVideoWidth + x], argb) << x << "," << y;
    }
  }

  // The count is taken just before the shutdown, so the check finds exactly one block freed by it.
  const unsigned dos_blocks_freed = g_memory_free_counts.dos;
  EXPECT_EQ(game_call<GameFn::video_shutdown>(), 0u);
  EXPECT_EQ(g_video_bios.bios_mode, 3);
  EXPECT_EQ(g_video_bios.vesa_mode, 0);
  EXPECT_EQ(g_video.width, 0);
  EXPECT_EQ(g_memory_free_counts.dos, dos_blocks_freed + 1);
}

}  // namespace
