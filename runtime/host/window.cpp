/*
 * Brings up the game's window and video, then lets the rest of the host resize it, switch
 * fullscreen and ask for its focus and game area. Start-up runs in a fixed order: guest video
 * memory, window, OpenGL device, menu, size, palette and a first frame. The functions share one
 * window pointer, and those that can be called before start-up test it for null. Sizes passed in
 * or reported are those of the game's area, so the menu strip's height is added on the way in and
 * taken off on the way out.
 */
#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "runtime/host/host_options.h"
#include "runtime/host/menu_bar.h"
#include "runtime/host/presenter.h"
#include "runtime/host/presenter_gpu.h"
#include "runtime/host/video_state.h"
#include "runtime/machine/dac_palette.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"
#include "runtime/platform/environment.h"

namespace {

constexpr int kStartWidth = 1280;
constexpr int kStartHeight = 960;

SDL_Window* g_window = nullptr;

bool hidden() { return env_is_set("MX_HIDDEN"); }

bool window_is_fullscreen() {
  return (SDL_GetWindowFlags(g_window) & SDL_WINDOW_FULLSCREEN) != 0;
}

void create_window() {
  // MX_HIDDEN wins over the fullscreen option: a hidden window is created at the start size.
  const bool fullscreen = g_host_options.fullscreen != 0 && !hidden();
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (hidden()) flags |= SDL_WINDOW_HIDDEN;
  g_window = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              kStartWidth, kStartHeight, flags);
  if (g_window == nullptr) rt_fatal_before_start("SDL window: %s", SDL_GetError());
}

// MX_WINSIZE: "<width>x<height>", the size of the game's area in the window.
void apply_window_size_switch() {
  const auto text = env_value("MX_WINSIZE");
  int width = 0;
  int height = 0;
  // Both numbers must be read and be positive: "800x600" is applied, while "800" or "0x600" leaves
  // the size as it was.
  if (text && std::sscanf(text->c_str(), "%dx%d", &width, &height) == 2 && width > 0 &&
      height > 0)
    rt_set_window_size(width, height);
}

void load_grey_ramp() {
  for (unsigned i = 0; i < 256; ++i) {
    // The palette holds 6-bit levels, so 0..255 is brought down to 0..63: entry 255 gets 63, and
    // four neighbouring entries share a level.
    const auto level = static_cast<std::uint8_t>(i / 4);
    rt_set_palette_entry(i, level, level, level);
  }
}

}  // namespace

void rt_create_window_and_device() {
  if (!guest_commit_range(kLinearFrameBuffer, kLinearFrameBufferSize))
    rt_fatal_before_start("cannot commit video memory");
  create_window();
  if (!presenter_gpu().create_device(g_window))
    rt_fatal_before_start("OpenGL 3.3 is not available on this PC.");
  presenter_gpu().create_post_shaders();
  rt_prepare_hires_presents();
  rt_build_menu_bar();
  rt_update_menu_checks();
  // With MX_NOMENU the strip is never attached; all else is as with it.
  if (env_is_set("MX_NOMENU")) rt_log_printf("video: menu disabled\n");
  // The strip is attached before sizing because rt_set_window_size adds its height to the window.
  if (!window_is_fullscreen()) {
    rt_attach_menu_bar(true);
    rt_set_window_size(kStartWidth, kStartHeight);
  }
  // This comes after the start size so that it can replace it. A valid MX_WINSIZE also ends
  // fullscreen, since rt_set_window_size leaves that mode first.
  apply_window_size_switch();
  load_grey_ramp();
  SDL_ShowCursor(SDL_DISABLE);
  // The strip is drawn with the picture: show it (over black) before the
  // game draws its first frame.
  rt_present_frame(false);
}

void rt_set_fullscreen(bool on) {
  // The choice is recorded, saved and shown in the menu even when the window is hidden or not yet
  // made; only the switch itself is skipped then.
  g_host_options.fullscreen = on ? 1 : 0;
  if (g_window != nullptr && !hidden()) {
    if (on) {
      rt_attach_menu_bar(false);
      SDL_SetWindowFullscreen(g_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
      SDL_SetWindowFullscreen(g_window, 0);
      rt_attach_menu_bar(true);
    }
  }
  rt_save_fullscreen();
  rt_update_menu_checks();
}

void rt_set_window_size(int width, int height) {
  if (g_window == nullptr) return;
  if (window_is_fullscreen()) SDL_SetWindowFullscreen(g_window, 0);
  // A maximised or minimised window returns to its normal state first, so that the new size
  // applies to it.
  SDL_RestoreWindow(g_window);
  SDL_SetWindowSize(g_window, width, height + menu_strip_height());
}

int rt_window_has_focus() {
  if (g_window == nullptr) return 0;
  return (SDL_GetWindowFlags(g_window) & SDL_WINDOW_INPUT_FOCUS) != 0 ? 1 : 0;
}

void rt_show_pointer_at(int x, int y) {
  SDL_ShowCursor(menu_strip_covers(x, y) ? SDL_ENABLE : SDL_DISABLE);
}

SDL_Window* rt_window() { return g_window; }

bool rt_game_area(GameArea& area) {
  if (g_window == nullptr) return false;
  int width = 0;
  int height = 0;
  SDL_GetWindowSize(g_window, &width, &height);
  area.top = menu_strip_height();
  area.width = width;
  // A window lower than the strip gives height 0, not a negative one: 10 high with a strip of 20
  // would otherwise give -10.
  area.height = std::max(height - area.top, 0);
  return true;
}
