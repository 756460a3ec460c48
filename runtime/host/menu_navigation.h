// Which menus of the bar are open and which of their items is highlighted,
// and how keys and the pointer change that, as on a native menu bar. Knows
// nothing of the window or of drawing.
#pragma once

#include <optional>
#include <vector>

#include "runtime/host/menu_model.h"

enum class MenuKey { up, down, left, right, choose, back };

class MenuNavigation {
 public:
  // `bar` outlives the navigation; its menus keep their places.
  explicit MenuNavigation(const MenuBar& bar) : bar_(&bar) {}

  bool is_open() const { return menu_ >= 0; }
  // The bar's open menu, -1 when none is.
  int open_menu() const { return menu_; }
  // One entry per open drop-down, outermost first: the index of its
  // highlighted item, -1 when none is.
  const std::vector<int>& highlights() const { return highlights_; }
  // The items of open drop-down `level` (0: the open menu's own).
  const std::vector<MenuItem>& items(std::size_t level) const;

  // Opens menu `menu` of the bar; with the keyboard its first item is
  // highlighted, with the pointer none.
  void open(int menu, bool highlight_first);
  void close();
  // Alt + letter: opens the bar's menu with that access key; false when
  // none has it.
  bool open_by_access_key(char key);

  // A key while a menu is open; the id of the command it chose, if any (the
  // menus are closed then).
  std::optional<int> press(MenuKey key);
  // A letter while a menu is open: the item with that access key is chosen
  // (or its menu opened); several items with it are highlighted in turn.
  std::optional<int> press_letter(char key);

  // The pointer is over item `index` of drop-down `level`: it is
  // highlighted, and a submenu opens.
  void point_at(std::size_t level, int index);
  // The pointer let go over item `index` of drop-down `level`: a command that
  // can be chosen is.
  std::optional<int> release_at(std::size_t level, int index);

 private:
  const MenuItem& item(std::size_t level, int index) const;
  // Opens the highlighted submenu of the innermost drop-down, if it is one.
  bool enter_submenu(bool highlight_first);
  std::optional<int> activate(std::size_t level, int index);
  void move_highlight(int step);
  void open_neighbour(int step);

  const MenuBar* bar_;
  int menu_ = -1;
  std::vector<int> highlights_;
};
