/*
 * Maps menu command ids to window actions and option changes, and supplies the marks the menus
 * show. A command is tried as a window or information command first, then as a kept option, then
 * as a [game] key; the last two kinds end in saving, new marks and a redraw. Window work goes
 * through a replaceable table of functions, so code here should call that table and not the
 * presenter directly.
 */
#include "runtime/host/menu_commands.h"

#include <SDL.h>

#include <iterator>
#include <string>

#include "runtime/host/host_options.h"
#include "runtime/host/menu_bar.h"
#include "runtime/host/presenter.h"
#include "runtime/host/render_frame.h"

namespace {

constexpr const char* kRuntimeVersion = "1.0";

void present_now() { rt_present_frame(true); }

void set_window_title(const char* title) {
  if (SDL_Window* window = rt_window()) SDL_SetWindowTitle(window, title);
}

void show_information_box(const char* title, const char* text) {
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title, text, rt_window());
}

bool in_range(int id, int first, int last) { return id >= first && id <= last; }

int toggled(int value) { return value != 0 ? 0 : 1; }

// Commands that change a kept option; false for any other id.
bool apply_option_command(int id) {
  HostOptions& o = g_host_options;
  if (in_range(id, 1001, 1006)) {
    // The id carries the value: 1004 sets a scale of 4. The other ranges below work the same way,
    // from their own base.
    o.render_scale = id - 1000;
  } else if (in_range(id, 1100, 1102)) {
    o.aspect = id - 1100;
  } else if (in_range(id, 1200, 1204)) {
    o.filter = id - 1200;
  } else if (id == 1300) {
    o.fxaa = toggled(o.fxaa);
  } else if (in_range(id, 1310, 1313)) {
    o.sharpen = id - 1310;
  } else if (id == 1511) {
    o.show_fps = toggled(o.show_fps);
    // Switching the display off puts the plain window title back; switching it on leaves the title
    // alone here.
    if (o.show_fps == 0) menu_window_actions().set_title(kWindowTitle);
  } else if (in_range(id, 1600, 1600 + static_cast<int>(std::size(kFrameLimits)) - 1)) {
    o.frame_limit = kFrameLimits[id - 1600];
  } else if (in_range(id, 1810, 1810 + static_cast<int>(std::size(kMouseSensitivities)) - 1)) {
    o.mouse_sensitivity = kMouseSensitivities[id - 1810];
  } else if (id == 1800) {
    o.invert_mouse_y = toggled(o.invert_mouse_y);
  } else if (in_range(id, 1900, 1902)) {
    o.widescreen = id - 1900;
    // Both widescreen modes also set the 4:3 aspect; switching widescreen off keeps the aspect as
    // it is.
    if (id != 1900) o.aspect = 0;
  } else {
    return false;
  }
  return true;
}

// Commands that write a [game] key; false for any other id.
bool apply_game_command(int id) {
  switch (id) {
    case 2001:
      rt_ini_set_int("game", "FullMovies", 1 - rt_ini_get_int("game", "FullMovies", 1, 0, 1));
      return true;
    case 2002:
      // The value read lies between 8 and 16. Anything under 15 counts as the 256-colour mode and
      // switches to 16; 15 and 16 switch to 8.
      rt_ini_set_int("game", "MovieColors",
                     rt_ini_get_int("game", "MovieColors", 16, 8, 16) < 15 ? 16 : 8);
      return true;
    case 2114:
    case 2118:
    case 2124:
    case 2136:
    case 2172:
      // The rate is the id less 2100, so 2118 asks for 18. Ids between the listed ones are
      // refused.
      rt_set_space_fps(id - 2100);
      return true;
    default:
      return false;
  }
}

void show_about() {
  const std::string text = std::string("Velmora - Korvel runtime\nVersion ") + kRuntimeVersion;
  menu_window_actions().show_information("Velmora - About", text.c_str());
}

}  // namespace

MenuWindowActions presenter_window_actions() {
  return {&present_now, &rt_show_again, &rt_set_window_size, &rt_set_fullscreen, &set_window_title,
          &show_information_box};
}

MenuWindowActions& menu_window_actions() {
  // Built at the first call and returned by reference, so a caller that assigns to it changes the
  // actions for all later commands.
  static MenuWindowActions actions = presenter_window_actions();
  return actions;
}

MenuBar& menu_bar() {
  static MenuBar bar = build_menu_bar_model();
  return bar;
}

// Marks the effective space rate, not the number in the file, so a SpaceFps of 20 is marked as 18.
// The movie values are read from the file each time.
void rt_update_menu_checks() {
  const HostOptions& o = g_host_options;
  const MenuMarks marks{o.render_scale,
                        o.aspect,
                        o.filter,
                        o.sharpen,
                        o.widescreen,
                        o.fxaa,
                        o.fullscreen,
                        o.show_fps,
                        o.invert_mouse_y,
                        o.frame_limit,
                        o.mouse_sensitivity,
                        rt_ini_get_int("game", "FullMovies", 1, 0, 1),
                        rt_ini_get_int("game", "MovieColors", 16, 8, 16),
                        rt_space_fps()};
  set_menu_marks(menu_bar(), marks);
}

void rt_on_menu_command(int id) {
  MenuWindowActions& window = menu_window_actions();
  if (in_range(id, 1501, 1503)) {
    // Gives 640 x 480, 1280 x 960 or 1920 x 1440.
    window.set_window_size(640 * (id - 1500), 480 * (id - 1500));
  } else if (id == 1510) {
    window.set_fullscreen(g_host_options.fullscreen == 0);
  } else if (id == 1700) {
    window.show_information("Velmora - Controls",
                            "The game's own controls, as on DOS.\n\nPC: Alt+Enter switches "
                            "fullscreen; in a window the menu bar has the video options.");
  } else if (id == 1701) {
    // The second function is tried only if the first did not know the id. An id that neither knows
    // changes nothing and draws nothing.
    show_about();
  } else if (apply_option_command(id) || apply_game_command(id)) {
    rt_save_options();
    // Comes before presenting, so that the strip drawn over the frame shows the new marks.
    rt_update_menu_checks();
    window.present();
  }
}
