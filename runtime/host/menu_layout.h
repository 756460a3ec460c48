// Where the strip puts the bar's titles and the open drop-downs in the
// window, and what lies under a point. Window pixels, origin top left.
#pragma once

#include <string_view>
#include <vector>

#include "runtime/host/menu_navigation.h"
#include "runtime/host/pixel_rect.h"

// Spaces around the texts, which the drawing keeps too.
inline constexpr int kMenuBarPadding = 3;    // above and below the titles
inline constexpr int kMenuTitlePadding = 8;  // either side of a title
inline constexpr int kMenuRowPadding = 2;    // above and below an item's text

// The font's measures: the width of a text and the height of a line.
struct MenuFont {
  int (*text_width)(std::string_view text);
  int line_height;
};

struct MenuDropDown {
  PixelRect box;
  std::vector<PixelRect> rows;  // one per item
};

struct MenuLayout {
  int bar_height = 0;
  std::vector<PixelRect> titles;         // one per menu of the bar
  std::vector<MenuDropDown> drop_downs;  // one per open drop-down, outermost first
};

// The height of the strip for a font.
int menu_bar_height(const MenuFont& font);
// The width of the check-mark column before an item's label and of the
// submenu-arrow column after it.
int menu_side_column(const MenuFont& font);

// Lays the bar out across a window of the given size; open drop-downs stay
// inside it where they fit.
MenuLayout lay_out_menus(const MenuBar& bar, const MenuNavigation& navigation,
                         const MenuFont& font, int window_width, int window_height);

struct MenuHit {
  enum class Kind { nothing, blank, title, item } kind = Kind::nothing;
  int level = 0;  // the drop-down of an item
  int index = 0;  // the title or item
};
// The innermost thing under the point (blank: on the strip or a drop-down but
// on no title or item).
MenuHit menu_hit(const MenuLayout& layout, int x, int y);
