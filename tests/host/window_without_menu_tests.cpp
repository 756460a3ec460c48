#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "runtime/host/menu_bar.h"
#include "runtime/host/presenter.h"
#include "tests/host/presenter_test.h"

namespace {

// The window as start-up makes it with MX_NOMENU (and a size switch), in a
// test program of its own: the strip alone is left out.
class WindowWithoutMenu : public PresenterTest {
 protected:
  static void SetUpTestSuite() {
    ASSERT_NO_FATAL_FAILURE(open_display_for_hidden_window());
    setenv("MX_NOMENU", "1", 1);
    setenv("MX_WINSIZE", "640x480", 1);
    start_ = make_start_up_window("merix_window_without_menu");
    unsetenv("MX_WINSIZE");
  }
  static void TearDownTestSuite() {
    unsetenv("MX_NOMENU");
    std::filesystem::remove_all(start_.options_folder);
  }

  static StartUpWindow start_;
};

StartUpWindow WindowWithoutMenu::start_;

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
  EXPECT_FALSE(start_.palette.dirty);
  EXPECT_EQ(start_.palette32[130], 0xFF828282u);
  for (unsigned i : {0u, 4u, 255u}) EXPECT_EQ(start_.palette.entries[i].red, i / 4) << i;

  // The game draws its own pointer everywhere in the window.
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  rt_show_pointer_at(5, 2);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
}

}  // namespace
