/*
 * Draws the menu strip into a real GL context and judges it by the pixels read back. The fixture
 * makes the window and context, then a test starts the strip, starts its drawing and attaches the
 * bar before asking for the height. Frames are cleared to a known colour first, so any pixel of
 * another colour was drawn by the strip.
 */
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <vector>

#include "runtime/host/menu_bar.h"
#include "runtime/host/menu_strip.h"

namespace {

constexpr std::uint32_t kBackground = 0xFFFF00FF;  // RGBA bytes FF 00 FF FF, read as a word

// A hidden window with a GL 3.3 core context on the X display; skipped when
// there is no display to make one on.
class MenuStripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display";
    // Has to be set before SDL_InitSubSystem, which picks the video driver.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    // The GL attributes apply to windows and contexts created after them, so they come before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    window_ =
        SDL_CreateWindow("strip", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    context_ = SDL_GL_CreateContext(window_);
    ASSERT_NE(context_, nullptr) << SDL_GetError();
  }
  // Undoes process-wide state, the attached bar and the environment variable, so that a later test
  // does not inherit it.
  void TearDown() override {
    rt_attach_menu_bar(false);
    unsetenv("MX_NOMENU");
  }

  // Draws the strip over a cleared frame and reads the frame back, top row first.
  std::vector<std::uint32_t> draw_frame() {
    // Full red, blue and alpha without green is the kBackground word.
    glClearColor(1, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    menu_strip_draw();
    std::vector<std::uint32_t> pixels(kWidth * kHeight);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    std::vector<std::uint32_t> top_down;
    // glReadPixels gives the bottom row first, so rows are copied from the last to the first.
    for (int y = kHeight - 1; y >= 0; --y)
      top_down.insert(top_down.end(), pixels.begin() + y * kWidth,
                      pixels.begin() + (y + 1) * kWidth);
    return top_down;
  }

  // Counts the rows from the top that have no background pixel at all, and stops at the first row
  // that has one. A strip that fell short of the right edge would therefore count as 0 rows.
  static int rows_touched(const std::vector<std::uint32_t>& frame) {
    int rows = 0;
    for (int y = 0; y < kHeight; ++y) {
      bool touched = true;
      for (int x = 0; x < kWidth; ++x) touched = touched && frame[y * kWidth + x] != kBackground;
      if (!touched) break;
      ++rows;
    }
    return rows;
  }

  static constexpr int kWidth = 320;
  static constexpr int kHeight = 120;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

TEST_F(MenuStripTest, TheAttachedStripCoversExactlyItsHeightAcrossTheTopOfTheWindow) {
  menu_strip_start(window_);
  menu_strip_start_drawing();
  rt_attach_menu_bar(true);
  const int height = menu_strip_height();
  EXPECT_GE(height, 13);
  EXPECT_LT(height, 40);

  std::vector<std::uint32_t> frame = draw_frame();
  EXPECT_EQ(rows_touched(frame), height);
  // Everything below the strip must still be background: at a height of 20, that is 100 rows of
  // 320, or 32000 pixels.
  std::size_t background = 0;
  for (std::size_t i = static_cast<std::size_t>(height) * kWidth; i < frame.size(); ++i)
    background += frame[i] == kBackground;
  EXPECT_EQ(background, frame.size() - static_cast<std::size_t>(height) * kWidth);

  rt_attach_menu_bar(false);
  EXPECT_EQ(menu_strip_height(), 0);
  EXPECT_EQ(rows_touched(draw_frame()), 0);

  // With MX_NOMENU set, attaching leaves the height at 0 and a mouse press is not taken by the
  // strip.
  setenv("MX_NOMENU", "1", 1);
  rt_attach_menu_bar(true);
  EXPECT_EQ(menu_strip_height(), 0);
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  EXPECT_FALSE(menu_strip_handle_event(click));
}

}  // namespace
