#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/host/host_options.h"
#include "runtime/host/menu_bar.h"
#include "runtime/host/presenter.h"
#include "runtime/host/video_state.h"
#include "runtime/machine/dac_palette.h"
#include "tests/host/presenter_test.h"

namespace {

// The window as start-up makes it with MX_NOMENU (and a size switch), in a
// test program of its own: the strip alone is left out.
class WindowWithoutMenu : public PresenterTest {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NO_FATAL_FAILURE(open_display_for_hidden_window());
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("merix_window_without_menu_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    rt_load_options(folder_.string());
    setenv("MX_NOMENU", "1", 1);
    setenv("MX_WINSIZE", "640x480", 1);
    rt_create_window_and_device();
    unsetenv("MX_WINSIZE");
    palette_after_start_ = g_dac_palette;
    palette32_after_start_ = g_video_frame.palette32;
  }
  static void TearDownTestSuite() {
    unsetenv("MX_NOMENU");
    std::filesystem::remove_all(folder_);
  }

  static std::filesystem::path folder_;
  static DacPalette palette_after_start_;
  static Palette32 palette32_after_start_;
};

std::filesystem::path WindowWithoutMenu::folder_;
DacPalette WindowWithoutMenu::palette_after_start_;
Palette32 WindowWithoutMenu::palette32_after_start_;

TEST_F(WindowWithoutMenu, HasTheSizeTheGreyRampAndTheHiddenPointerButNoStrip) {
  SDL_Window* window = rt_window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(menu_strip_height(), 0);
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(window, &width, &height);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 480);

  // Shown once over black at once, so the ramp is converted already.
  EXPECT_FALSE(palette_after_start_.dirty);
  EXPECT_EQ(palette32_after_start_[130], 0xFF828282u);
  for (unsigned i : {0u, 4u, 255u}) EXPECT_EQ(palette_after_start_.entries[i].red, i / 4) << i;

  // The game draws its own pointer everywhere in the window.
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  rt_show_pointer_at(5, 2);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

}  // namespace
