#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "runtime/host/render_frame.h"
#include "tests/host/render_test.h"

namespace {

constexpr std::uint32_t kBlack = 0xFF000000;

// A frame of distinct colours: every pixel differs from its neighbours.
std::vector<std::uint32_t> test_frame(int width, int height) {
  std::vector<std::uint32_t> frame;
  std::uint32_t state = 12345;
  for (int i = 0; i < width * height; ++i) {
    state = state * 1664525u + 1013904223u;
    frame.push_back(0xFF000000 | (state >> 8));
  }
  return frame;
}

// Each frame pixel repeated over a whole-number scale, placed at `out` in a
// black client area.
std::vector<std::uint32_t> scaled_nearest(const std::vector<std::uint32_t>& frame, int width,
                                          int height, const PixelRect& out) {
  const GameArea& area = g_test_window.area;
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(area.width * area.height), kBlack);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      picture[static_cast<std::size_t>((out.y + y) * area.width + out.x + x)] =
          frame[static_cast<std::size_t>(y * height / out.height * width + x * width / out.width)];
    }
  }
  return picture;
}

using GlRender = GlDeviceTest;

TEST_F(GlRender, NearestCopyPutsEveryFramePixelOnItsOwnWindowPixels) {
  start();
  g_host_options.filter = 0;
  g_host_options.sharpen = 0;
  g_host_options.fxaa = 0;
  g_test_window.area = {20, 60, 44};
  const std::vector<std::uint32_t> frame = test_frame(16, 12);
  for (const PixelRect& out : {PixelRect{5, 4, 16, 12}, PixelRect{3, 2, 48, 36}}) {
    g_test_window.output = out;
    EXPECT_EQ(render(frame, 16, 12), scaled_nearest(frame, 16, 12, out)) << out.width;
  }
}

TEST_F(GlRender, NothingIsReadBackBeforeAFrameIsShown) {
  start();
  std::vector<std::uint32_t> pixels;
  int width = 0;
  int height = 0;
  EXPECT_FALSE(rt_read_back_window(pixels, width, height));
}

}  // namespace
