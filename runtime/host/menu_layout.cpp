/*
 * Turns the bar and the state of the navigation into rectangles, and finds which of them lies
 * under a point. Titles go left to right; for an open menu the drop-downs follow from the
 * outermost inward, because a submenu starts from the box and highlighted row of its parent after
 * that parent was moved into the window. Nothing is kept between calls, so a layout holds only for
 * the navigation state, font and window size it was made from.
 */
#include "runtime/host/menu_layout.h"

#include <algorithm>

namespace {

constexpr int kBarIndent = 4;        // before the first title
constexpr int kDropDownPadding = 4;  // above the first row and below the last
constexpr int kSeparatorHeight = 7;
constexpr int kShortcutGap = 24;     // between a label and its shortcut
constexpr int kSubmenuOverlap = 2;   // a submenu covers this much of its parent

int row_height(const MenuItem& item, const MenuFont& font) {
  return item.kind == MenuItemKind::separator ? kSeparatorHeight
                                              : font.line_height + 2 * kMenuRowPadding;
}

// The first pass finds the widest text and the total height, the second stacks the rows. With a
// line height of 13, two commands around a separator make 8 + 17 + 7 + 17 = 49 pixels, with rows
// at y + 4, y + 21 and y + 28.
MenuDropDown lay_out_drop_down(const std::vector<MenuItem>& items, const MenuFont& font,
                               int x, int y) {
  int text_width = 0;
  int height = 2 * kDropDownPadding;
  for (const MenuItem& item : items) {
    const MenuLabel label = menu_label(item.text);
    int width = font.text_width(label.label);
    if (!label.shortcut.empty()) width += kShortcutGap + font.text_width(label.shortcut);
    text_width = std::max(text_width, width);
    height += row_height(item, font);
  }
  MenuDropDown drop_down;
  drop_down.box = {x, y, text_width + 2 * menu_side_column(font), height};
  int row_y = y + kDropDownPadding;
  for (const MenuItem& item : items) {
    const int row = row_height(item, font);
    drop_down.rows.push_back({x, row_y, drop_down.box.width, row});
    row_y += row;
  }
  return drop_down;
}

// Moves the drop-down by (dx, dy), its rows with it.
void shift(MenuDropDown& drop_down, int dx, int dy) {
  drop_down.box.x += dx;
  drop_down.box.y += dy;
  for (PixelRect& row : drop_down.rows) {
    row.x += dx;
    row.y += dy;
  }
}

// Keeps the drop-down inside the window where it fits: a submenu that would
// run off the right opens to the left of its parent instead.
void keep_inside(MenuDropDown& drop_down, const PixelRect* parent, int window_width,
                 int window_height) {
  const PixelRect& box = drop_down.box;
  int dx = 0;
  if (box.x + box.width > window_width) {
    const int left = parent != nullptr ? parent->x - box.width + kSubmenuOverlap
                                       : window_width - box.width;
    // For a window 640 wide, a parent at 400 with width 200 and a submenu at 598 with width 150,
    // left is 400 - 150 + 2 = 252. A box with no room to the left starts at 0.
    dx = std::max(left, 0) - box.x;
  }
  int dy = 0;
  if (box.y + box.height > window_height) dy = std::max(window_height - box.height, 0) - box.y;
  shift(drop_down, dx, dy);
}

}  // namespace

int menu_bar_height(const MenuFont& font) { return font.line_height + 2 * kMenuBarPadding; }

int menu_side_column(const MenuFont& font) { return font.line_height + 2 * kMenuRowPadding; }

MenuLayout lay_out_menus(const MenuBar& bar, const MenuNavigation& navigation,
                         const MenuFont& font, int window_width, int window_height) {
  MenuLayout layout;
  layout.bar_height = menu_bar_height(font);
  int x = kBarIndent;
  for (const MenuItem& menu : bar) {
    const int width = font.text_width(menu_label(menu.text).label) + 2 * kMenuTitlePadding;
    layout.titles.push_back({x, 0, width, layout.bar_height});
    x += width;
  }
  if (!navigation.is_open()) return layout;

  const PixelRect& title = layout.titles[static_cast<std::size_t>(navigation.open_menu())];
  int drop_x = title.x;
  int drop_y = layout.bar_height;
  for (std::size_t level = 0; level < navigation.highlights().size(); ++level) {
    MenuDropDown drop_down = lay_out_drop_down(navigation.items(level), font, drop_x, drop_y);
    // Points into the vector, so it must be used before the push_back below, which may move the
    // elements.
    const PixelRect* parent = level == 0 ? nullptr : &layout.drop_downs.back().box;
    keep_inside(drop_down, parent, window_width, window_height);
    layout.drop_downs.push_back(std::move(drop_down));
    const int highlight = navigation.highlights()[level];
    // No item is highlighted, so nothing deeper is open, and -1 must not reach the row index
    // below.
    if (highlight < 0) break;
    const MenuDropDown& placed = layout.drop_downs.back();
    drop_x = placed.box.x + placed.box.width - kSubmenuOverlap;
    // Taking off the padding puts the submenu's first row level with the highlighted row.
    drop_y = placed.rows[static_cast<std::size_t>(highlight)].y - kDropDownPadding;
  }
  return layout;
}

MenuHit menu_hit(const MenuLayout& layout, int x, int y) {
  // Innermost first, as a submenu covers part of its parent.
  for (std::size_t level = layout.drop_downs.size(); level-- > 0;) {
    const MenuDropDown& drop_down = layout.drop_downs[level];
    if (!drop_down.box.contains(x, y)) continue;
    for (std::size_t i = 0; i < drop_down.rows.size(); ++i) {
      if (drop_down.rows[i].contains(x, y))
        return {MenuHit::Kind::item, static_cast<int>(level), static_cast<int>(i)};
    }
    return {MenuHit::Kind::blank, static_cast<int>(level), -1};
  }
  for (std::size_t i = 0; i < layout.titles.size(); ++i) {
    if (layout.titles[i].contains(x, y)) return {MenuHit::Kind::title, 0, static_cast<int>(i)};
  }
  if (y >= 0 && y < layout.bar_height) return {MenuHit::Kind::blank, 0, -1};
  return {};
}
