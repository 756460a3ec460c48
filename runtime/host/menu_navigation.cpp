/*
 * Keeps the state of the open menus as the open menu's index and one highlight per open drop-down,
 * and changes it for keys and the pointer. While closed, the index is -1 and the highlights are
 * empty; while open, each highlight except the last names a submenu whose children form the next
 * level. Opening, entering and activating all keep to this rule, and items() relies on it to walk
 * down the tree. A chosen command closes the menus and its id goes back to the caller.
 */
#include "runtime/host/menu_navigation.h"

namespace {

// A greyed command can be highlighted too; activate is what refuses it.
bool can_highlight(const MenuItem& item) {
  return item.kind == MenuItemKind::command || item.kind == MenuItemKind::submenu;
}

// The next item after `from` in direction `step` (+1 or -1) that can be
// highlighted, round the end; from -1 going down that is the first. -1 when
// there is none.
int next_highlight(const std::vector<MenuItem>& items, int from, int step) {
  const int count = static_cast<int>(items.size());
  // Going up from no highlight starts one past the end, so the first step lands on the last item.
  int index = from < 0 && step < 0 ? count : from;
  for (int tried = 0; tried < count; ++tried) {
    // The remainder of a negative number is negative in C++, so count is added: from 0 up in a
    // list of 5, -1 becomes 4. An empty list never gets here.
    index = ((index + step) % count + count) % count;
    if (can_highlight(items[static_cast<std::size_t>(index)])) return index;
  }
  return -1;
}

}  // namespace

// Needs an open menu and a highlighted item at each level above the one asked for; neither is
// checked.
const std::vector<MenuItem>& MenuNavigation::items(std::size_t level) const {
  const std::vector<MenuItem>* items = &(*bar_)[static_cast<std::size_t>(menu_)].children;
  for (std::size_t outer = 0; outer < level; ++outer)
    items = &(*items)[static_cast<std::size_t>(highlights_[outer])].children;
  return *items;
}

const MenuItem& MenuNavigation::item(std::size_t level, int index) const {
  return items(level)[static_cast<std::size_t>(index)];
}

void MenuNavigation::open(int menu, bool highlight_first) {
  menu_ = menu;
  highlights_.assign(1, -1);
  if (highlight_first) highlights_[0] = next_highlight(items(0), -1, 1);
}

void MenuNavigation::close() {
  menu_ = -1;
  highlights_.clear();
}

bool MenuNavigation::open_by_access_key(char key) {
  for (std::size_t menu = 0; menu < bar_->size(); ++menu) {
    if (key != 0 && menu_label((*bar_)[menu].text).access_key() == key) {
      open(static_cast<int>(menu), true);
      return true;
    }
  }
  return false;
}

std::optional<int> MenuNavigation::press(MenuKey key) {
  if (!is_open()) return std::nullopt;
  switch (key) {
    case MenuKey::up:
      move_highlight(-1);
      break;
    case MenuKey::down:
      move_highlight(1);
      break;
    case MenuKey::right:
      if (!enter_submenu(true)) open_neighbour(1);
      break;
    case MenuKey::left:
      // The parent's highlight stays on the item whose submenu closes.
      if (highlights_.size() > 1) {
        highlights_.pop_back();
      } else {
        open_neighbour(-1);
      }
      break;
    case MenuKey::choose:
      if (highlights_.back() >= 0) return activate(highlights_.size() - 1, highlights_.back());
      break;
    case MenuKey::back:
      if (highlights_.size() > 1) {
        highlights_.pop_back();
      } else {
        close();
      }
      break;
  }
  return std::nullopt;
}

std::optional<int> MenuNavigation::press_letter(char key) {
  if (!is_open() || key == 0) return std::nullopt;
  const std::size_t level = highlights_.size() - 1;
  const std::vector<MenuItem>& list = items(level);
  std::vector<int> matches;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (can_highlight(list[i]) && menu_label(list[i].text).access_key() == key)
      matches.push_back(static_cast<int>(i));
  }
  if (matches.size() == 1) return activate(level, matches[0]);
  if (matches.empty()) return std::nullopt;
  int& highlight = highlights_.back();
  int next = matches[0];
  for (const int match : matches) {
    // Takes the next match below the highlight, else the first again: with matches 1 and 4, a
    // highlight of 1 goes to 4 and 4 goes back to 1.
    if (match > highlight) {
      next = match;
      break;
    }
  }
  highlight = next;
  return std::nullopt;
}

void MenuNavigation::point_at(std::size_t level, int index) {
  if (!is_open() || level >= highlights_.size()) return;
  // Still over the item whose submenu is open: the submenu stays as it is.
  if (highlights_[level] == index && highlights_.size() > level + 1) return;
  // Closes the submenus deeper than the pointer's level before the new item may open its own.
  highlights_.resize(level + 1);
  highlights_[level] = can_highlight(item(level, index)) ? index : -1;
  enter_submenu(false);
}

std::optional<int> MenuNavigation::release_at(std::size_t level, int index) {
  if (!is_open() || level >= highlights_.size()) return std::nullopt;
  // A release on a submenu item leaves the submenu that pointing opened.
  if (item(level, index).kind != MenuItemKind::command) return std::nullopt;
  return activate(level, index);
}

bool MenuNavigation::enter_submenu(bool highlight_first) {
  const std::size_t level = highlights_.size() - 1;
  const int index = highlights_.back();
  if (index < 0 || item(level, index).kind != MenuItemKind::submenu) return false;
  // items(level + 1) is read before the push, and needs just the highlights already there.
  highlights_.push_back(highlight_first ? next_highlight(items(level + 1), -1, 1) : -1);
  return true;
}

std::optional<int> MenuNavigation::activate(std::size_t level, int index) {
  // Callers pass a level that is open, so this only ever shortens the list.
  highlights_.resize(level + 1);
  highlights_[level] = index;
  const MenuItem& chosen = item(level, index);
  if (chosen.kind == MenuItemKind::submenu) {
    enter_submenu(true);
    return std::nullopt;
  }
  if (chosen.kind != MenuItemKind::command || chosen.greyed) return std::nullopt;
  const int id = chosen.id;
  close();
  return id;
}

void MenuNavigation::move_highlight(int step) {
  int& highlight = highlights_.back();
  highlight = next_highlight(items(highlights_.size() - 1), highlight, step);
}

void MenuNavigation::open_neighbour(int step) {
  const int count = static_cast<int>(bar_->size());
  open(((menu_ + step) % count + count) % count, true);
}
