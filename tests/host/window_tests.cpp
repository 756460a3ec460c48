#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "runtime/host/colour_conversion.h"
#include "runtime/host/host_options.h"
#include "runtime/host/menu_bar.h"
#include "runtime/host/presenter.h"
#include "runtime/host/presenter_gpu.h"
#include "runtime/host/render_frame.h"
#include "runtime/host/video_state.h"
#include "runtime/host/widescreen.h"
#include "runtime/machine/dac_palette.h"
#include "runtime/machine/log.h"
#include "tests/host/presenter_test.h"

namespace {

// One hidden window for the whole test program, made as start-up makes it,
// on the X display (the tests run under Xvfb) with the real GPU device; the
// tests then present through the fake GPU of their fixture unless they say
// otherwise.
class Window : public PresenterTest {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NO_FATAL_FAILURE(open_display_for_hidden_window());
    start_ = make_start_up_window("merix_window");
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(start_.options_folder); }

  void SetUp() override {
    PresenterTest::SetUp();
    rt_load_options(start_.options_folder.string());
    rt_set_window_size(1280, 960);
  }

  static std::string options_text() {
    std::ifstream in(start_.options_folder / "merix_pc.ini");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static GameArea game_area() {
    GameArea area{};
    EXPECT_TRUE(rt_game_area(area));
    return area;
  }

  static StartUpWindow start_;
};

StartUpWindow Window::start_;

TEST_F(Window, StartsHiddenWithItsStripAboveA1280x960GameAreaAndAGreyRamp) {
  SDL_Window* window = rt_window();
  ASSERT_NE(window, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(window), "Velmora");
  const Uint32 flags = SDL_GetWindowFlags(window);
  EXPECT_TRUE(flags & SDL_WINDOW_HIDDEN);
  EXPECT_FALSE(flags & SDL_WINDOW_FULLSCREEN);  // though the option asks for it
  EXPECT_TRUE(flags & SDL_WINDOW_RESIZABLE);
  EXPECT_EQ(rt_window_has_focus(), 0);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  EXPECT_TRUE(presenter_gpu().device_ready());

  EXPECT_GT(menu_strip_height(), 0);
  const GameArea area = game_area();
  EXPECT_EQ(area.top, menu_strip_height());
  EXPECT_EQ(area.width, 1280);
  EXPECT_EQ(area.height, 960);

  // Shown once over black at once, so the ramp is converted already.
  EXPECT_FALSE(start_.palette.dirty);
  EXPECT_EQ(start_.palette32[130], 0xFF828282u);
  for (unsigned i : {0u, 1u, 4u, 130u, 255u}) {
    const DacColour& colour = start_.palette.entries[i];
    EXPECT_EQ(colour.red, i / 4) << i;
    EXPECT_EQ(colour.green, i / 4) << i;
    EXPECT_EQ(colour.blue, i / 4) << i;
  }
}

TEST_F(Window, SizeIsTheGameAreaWithTheStripAddedAbove) {
  rt_set_window_size(640, 480);
  const GameArea area = game_area();
  EXPECT_EQ(area.width, 640);
  EXPECT_EQ(area.height, 480);
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(rt_window(), &width, &height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480 + menu_strip_height());
}

TEST_F(Window, FullscreenSwitchWritesTheOptionAndLeavesAHiddenWindowAlone) {
  rt_set_fullscreen(false);
  EXPECT_EQ(g_host_options.fullscreen, 0);
  EXPECT_NE(options_text().find("Fullscreen=0\r\n"), std::string::npos) << options_text();

  rt_set_fullscreen(true);
  EXPECT_EQ(g_host_options.fullscreen, 1);
  EXPECT_NE(options_text().find("Fullscreen=1\r\n"), std::string::npos) << options_text();
  EXPECT_FALSE(SDL_GetWindowFlags(rt_window()) & SDL_WINDOW_FULLSCREEN);
  EXPECT_GT(menu_strip_height(), 0);
}

TEST_F(Window, ShownFrameRateGoesIntoTheTitleEverySecond) {
  g_host_options.show_fps = 1;
  rt_set_video_mode(320, 200, 8);
  // The first window, from 0 ms, ends unreported at the first present; in the
  // next second 40 presents show 20 different frames.
  for (int i = 1; i <= 40; ++i) {
    if (i % 2 == 0) wr8(kVgaWindow, static_cast<std::uint8_t>(i));
    present_after(25);
  }
  EXPECT_STREQ(SDL_GetWindowTitle(rt_window()), "Velmora  -  20 fps");
  SDL_SetWindowTitle(rt_window(), "Velmora");
}

TEST_F(Window, NothingIsDrawnWhileTheGameAreaIsEmpty) {
  rt_set_video_mode(320, 200, 8);
  SDL_SetWindowSize(rt_window(), 640, menu_strip_height());
  rendered_.clear();
  present_after(15);
  present_after(15, true);
  EXPECT_TRUE(rendered_.empty());
  rt_set_window_size(640, 480);
  present_after(15);
  EXPECT_EQ(rendered_.size(), 1u);
}

// Zoomed to the picture in a wide window, a smaller band waits 400 ms before
// it is taken: it is taken on a still picture too, by the present after
// its wait.
TEST_F(Window, ASmallerBandIsTakenAfterItsWaitThoughThePictureStandsStill) {
  g_host_options.widescreen = 1;
  g_host_options.aspect = 0;
  rt_set_window_size(1280, 720);  // 150 of the frame's 200 rows fill it
  rt_set_video_mode(320, 200, 8);
  rt_set_palette_entry(1, 63, 63, 63);
  for (std::uint32_t row = 50; row < 150; ++row)
    for (std::uint32_t column = 0; column < 8; ++column) wr8(kVgaWindow + row * 320 + column, 1);
  present_after(15);
  EXPECT_EQ(g_widescreen.band_top, 0);
  EXPECT_EQ(g_widescreen.pending_top, 25);
  for (int present = 0; present < 30; ++present) present_after(15);
  EXPECT_EQ(g_widescreen.band_top, 25);
  EXPECT_EQ(g_widescreen.band_bottom, 175);
  EXPECT_EQ(g_widescreen.top_fraction, 0.125f);
}

// Output that holds `lines` one after the other, each whole, among lines
// of its own that the host's display libraries may write to stderr as the
// window opens (Mesa's and SDL's, where XDG_RUNTIME_DIR is unset).
::testing::Matcher<const std::string&> whole_lines(const std::string& lines) {
  return ::testing::AnyOf(::testing::StartsWith(lines), ::testing::HasSubstr("\n" + lines));
}

TEST_F(Window, WithoutOpenGLTheErrorBoxSaysSoOverTheGameWindow) {
  static const PresenterGpu no_device{[](SDL_Window*) { return false; }, nullptr, nullptr,
                                      nullptr, nullptr};
  // A forked child would share the window's X connection and break it.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        unsetenv("MX_HIDDEN");
        set_error_box_function([](std::uint32_t, const char* title, const char* message,
                                  SDL_Window* parent) {
          std::fprintf(stderr, "box \"%s\" over %s: %s\n", title,
                       parent != nullptr && parent == rt_window() ? "the game window" : "nothing",
                       message);
          return 0;
        });
        set_presenter_gpu(&no_device);
        rt_create_window_and_device();
      },
      ::testing::ExitedWithCode(1),
      whole_lines("merix: OpenGL 3.3 is not available on this PC.\n"
                  "box \"Velmora\" over the game window: OpenGL 3.3 is not available on this "
                  "PC.\n"));
}

TEST_F(Window, RealDeviceShowsThePresentedFrame) {
  set_presenter_gpu(nullptr);
  rt_set_window_size(640, 480);
  rt_set_palette_entry(5, 63, 0, 0);
  rt_set_video_mode(320, 200, 8);
  for (std::uint32_t i = 0; i < 320 * 200; ++i) wr8(kVgaWindow + i, 5);
  present_after(15);
  std::vector<std::uint32_t> pixels;
  int width = 0;
  int height = 0;
  ASSERT_TRUE(rt_read_back_window(pixels, width, height));
  ASSERT_GT(width, 320);
  ASSERT_GT(height, 240);
  // The middle of the picture, whatever the filters did at its edges.
  EXPECT_EQ(pixels[static_cast<std::size_t>(height / 2) * width + width / 2] & 0xFFFFFF, 0xFF0000u);
}

}  // namespace
