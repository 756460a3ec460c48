// The menu bar as data: four menus of items with their command ids, texts,
// separators, disabled lines, marks and greying. The strip draws it and the
// commands change it; nothing here knows about the window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

enum class MenuItemKind {
  command,    // chosen by the user, sends its id
  submenu,    // opens `children`
  separator,  // a line between groups
  note,       // a disabled line of text that cannot be chosen
};

struct MenuItem {
  MenuItemKind kind = MenuItemKind::command;
  // '&' marks the access key ("&&" is a plain '&'); a tab separates the
  // shortcut shown at the right.
  std::string text;
  int id = 0;
  bool marked = false;  // a check mark, or the chosen one of a group of choices
  bool greyed = false;
  std::vector<MenuItem> children;
};

// The top-level menus of the bar, in order: "&Video", "Vie&w", "&Input", "&Help".
using MenuBar = std::vector<MenuItem>;

MenuBar build_menu_bar_model();

// The command item with this id anywhere in the bar, or null.
MenuItem* find_menu_item(MenuBar& bar, int id);

// What the check marks show.
struct MenuMarks {
  int render_scale;
  int aspect;
  int filter;
  int sharpen;
  int widescreen;
  int fxaa;
  int fullscreen;
  int show_fps;
  int invert_mouse_y;
  int frame_limit;
  int mouse_sensitivity;
  int full_movies;
  int movie_colors;
  int space_fps;  // the effective rate, 0 = no pacing
};

void set_menu_marks(MenuBar& bar, const MenuMarks& marks);

// The frame limits (ids 1600 + index) and mouse sensitivities (ids 1810 +
// index) that the menus offer.
inline constexpr int kFrameLimits[] = {0, 15, 20, 25, 30, 35, 60};
inline constexpr int kMouseSensitivities[] = {25, 50, 75, 100, 150, 200, 300, 400};

// The text as the strip shows it: access-key marks removed, and the label
// and its shortcut split at the tab.
struct MenuLabel {
  std::string label;
  std::string shortcut;
  int access = -1;  // index in `label` of the access key (the letter marked '&'); -1: none

  // The access key in lower case, 0 when there is none.
  char access_key() const;
};
MenuLabel menu_label(std::string_view text);
