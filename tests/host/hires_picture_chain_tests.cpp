// The high-resolution pass from end to end: the space frame loop opens a
// pass, its 3D view is drawn into the render target at twice the resolution,
// the pass closes and the game's flush shows the frame; the real presenter
// renders through the GPU device of a hidden window and the window is read
// back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/host/hires_pass.h"
#include "runtime/host/host_options.h"
#include "runtime/host/presenter.h"
#include "runtime/host/video_state.h"
#include "runtime/host/render_frame.h"
#include "runtime/machine/dac_palette.h"
#include "tests/host/hires_pass_test.h"

namespace {

constexpr SceneWindow kView{100, 60, 200, 150};
constexpr int kScale = 2;

// What the 3D view draws: values of 128 and above that change from pixel to
// pixel, over a part of the render target whose edges cut through blocks.
constexpr int kDrawnLeft = 51;
constexpr int kDrawnTop = 31;
constexpr int kDrawnRight = 331;  // exclusive
constexpr int kDrawnBottom = 251;

std::uint8_t drawn_pixel(int x, int y) { return static_cast<std::uint8_t>(128 + (x + 3 * y) % 127); }

DacColour dac_entry(unsigned i) {
  return {static_cast<std::uint8_t>((i * 5) & 0x3F), static_cast<std::uint8_t>((i * 11 + 7) & 0x3F),
          static_cast<std::uint8_t>((i * 3 + 40) & 0x3F)};
}

std::uint32_t rgb_of(std::uint8_t index) {
  const DacColour dac = dac_entry(index);
  const auto widen = [](std::uint32_t v) { return (v << 2) | (v >> 4); };
  return widen(dac.red) << 16 | widen(dac.green) << 8 | widen(dac.blue);
}

void space_frame() {
  game_call<GameFn::rt_hook_hr_begin>();
  for (int y = kDrawnTop; y < kDrawnBottom; ++y)
    for (int x = kDrawnLeft; x < kDrawnRight; ++x) set_target_pixel(x, y, drawn_pixel(x, y));
  game_call<GameFn::rt_hook_hr_end>(0);
  game_call<GameFn::rt_hook_hr_flush>();
}

class HiresPictureChain : public HiresPassTest {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NO_FATAL_FAILURE(open_display_for_hidden_window());
    rt_create_window_and_device();
  }

  void SetUp() override {
    HiresPassTest::SetUp();
    present_unfiltered_on_the_gpu();
    g_host_options.render_scale = kScale;
    rt_set_space_fps(0);
    fakes_.install(GameFn::space_frame_loop, &game_function<&space_frame>);
    fakes_.install(GameFn::N_hr_flush, &game_function<&show_frame>);
  }
};

TEST_F(HiresPictureChain, TheWindowShowsTheSharp3DViewWhereItDrewAndTheFrameElsewhere) {
  rt_set_window_size(640 * kScale, 480 * kScale);
  rt_set_video_mode(640, 480, 8);
  for (unsigned i = 0; i < 256; ++i) {
    const DacColour colour = dac_entry(i);
    rt_set_palette_entry(i, colour.red, colour.green, colour.blue);
  }
  set_up_scene(kView);
  game_call<GameFn::space_frame_loop>();
  present_after(15);

  std::vector<std::uint32_t> shown;
  int width = 0;
  int height = 0;
  ASSERT_TRUE(rt_read_back_window(shown, width, height));
  ASSERT_EQ(width, 640 * kScale);
  ASSERT_EQ(height, 480 * kScale);
  const int left = kView.x0 * kScale;
  const int top = kView.y0 * kScale;
  std::string first_wrong;
  int sharp = 0;
  for (int y = 0; y < height && first_wrong.empty(); ++y) {
    for (int x = 0; x < width && first_wrong.empty(); ++x) {
      const int tx = x - left;
      const int ty = y - top;
      const bool drawn = tx >= kDrawnLeft && tx < kDrawnRight && ty >= kDrawnTop && ty < kDrawnBottom;
      // Where the 3D view did not draw, the target kept the frame's pixel
      // from before the pass.
      const std::uint8_t index = drawn ? drawn_pixel(tx, ty) : frame_pattern(x / kScale, y / kScale);
      sharp += drawn && index != frame_pixel(x / kScale, y / kScale) ? 1 : 0;
      const std::uint32_t actual = shown[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF;
      if (actual != rgb_of(index)) {
        char text[96];
        std::snprintf(text, sizeof text, "window (%d, %d): %06x, expected %06x", x, y, actual,
                      rgb_of(index));
        first_wrong = text;
      }
    }
  }
  EXPECT_EQ(first_wrong, "");
  EXPECT_GT(sharp, 0);  // pixels that the frame alone could not have shown
}

}  // namespace
