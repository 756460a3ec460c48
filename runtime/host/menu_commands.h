// The menu bar's state and what its commands ask of the window.
#pragma once

#include "runtime/host/menu_model.h"

// The window services that menu commands use: the presenter's by default,
// replaceable so that the commands can run without a window.
struct MenuWindowActions {
  void (*present)();     // shows the current frame at once
  void (*show_again)();  // shows the last picture again, the strip drawn anew over it
  void (*set_window_size)(int width, int height);
  void (*set_fullscreen)(bool on);
  void (*set_title)(const char* title);
  void (*show_information)(const char* title, const char* text);
};
MenuWindowActions& menu_window_actions();
MenuWindowActions presenter_window_actions();

// The menus with their current marks; built at first use.
MenuBar& menu_bar();
