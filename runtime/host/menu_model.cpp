/*
 * Builds the tree of menu items and keeps its marks in step with the options. Command ids tie the
 * two halves together: the builders give a choice an id made from its option value or table index,
 * and marked_for works back from the id to decide whether that choice is the current one. The tree
 * is built once by build_menu_bar_model; set_menu_marks then rewrites the marks and greying in
 * place, and menu_label splits an item's raw text whenever it is to be shown or matched.
 */
#include "runtime/host/menu_model.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {

constexpr int kBaseWidth = 640;
constexpr int kBaseHeight = 480;
// Bit n set: the resolution multiple n is offered.
constexpr unsigned kOfferedScales = 30;

MenuItem command(int id, std::string text) {
  return {MenuItemKind::command, std::move(text), id, false, false, {}};
}
MenuItem submenu(std::string text, std::vector<MenuItem> children) {
  return {MenuItemKind::submenu, std::move(text), 0, false, false, std::move(children)};
}
MenuItem separator() { return {MenuItemKind::separator, {}, 0, false, false, {}}; }
// Submenus, separators and notes carry id 0, which find_in does not look at, since it compares the
// ids of commands alone.
MenuItem note(std::string text) {
  return {MenuItemKind::note, std::move(text), 0, false, false, {}};
}

__attribute__((format(printf, 1, 2))) std::string formatted(const char* format, ...) {
  // vsnprintf cuts the result at 127 characters and still ends it with a zero, so a longer text is
  // shortened rather than overrunning the buffer.
  char text[128];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  return text;
}

// The name of the display class whose height is nearest (the first of equally
// near ones).
const char* resolution_class(int height) {
  struct DisplayClass {
    int height;
    const char* name;
  };
  static constexpr DisplayClass kClasses[] = {
      {480, "480p"}, {720, "720p"}, {1080, "1080p"}, {1440, "1440p / 2K"}, {2160, "4K"}};
  const DisplayClass* nearest = &kClasses[0];
  for (const DisplayClass& candidate : kClasses) {
    // The strict comparison keeps the earlier class on a tie: 600 is 120 away from both 480 and
    // 720 and gives 480p. A height of 960 is 240 from 720 but 120 from 1080, so it gives 1080p.
    if (std::abs(candidate.height - height) < std::abs(nearest->height - height))
      nearest = &candidate;
  }
  return nearest->name;
}

MenuItem internal_resolution_menu() {
  std::vector<MenuItem> items;
  for (int n = 1; n <= 6; ++n) {
    // 30 is binary 11110, so bits 1 to 4 are set: 1x to 4x get an item, while 5 and 6 are skipped.
    // The id is 1000 + n, so the render_scale value picks the marked item directly.
    if ((kOfferedScales & (1u << n)) == 0) continue;
    items.push_back(
        command(1000 + n, n == 1 ? formatted("1x  (%dx%d)  Native", kBaseWidth, kBaseHeight)
                                 : formatted("%dx  (%dx%d)  %s-class", n, kBaseWidth * n,
                                             kBaseHeight * n, resolution_class(kBaseHeight * n))));
  }
  items.push_back(separator());
  items.push_back(note("3D scenes are rendered at this size; videos use the upscale filter"));
  return submenu("&Internal Resolution", std::move(items));
}

// In the groups that marked_for lists, an id is the group's first id plus the option value, so
// items may be reordered but not renumbered: xBR stands first in its menu and is still filter 4.
MenuItem video_menu() {
  return submenu(
      "&Video",
      {internal_resolution_menu(),
       submenu(
           "&Aspect Ratio",
           {command(1100, "Keep aspect 4:3  (black bars if the window doesn't match)"),
            command(1101, "Stretch to window"), command(1102, "Integer scaling  (pixel-exact)")}),
       submenu(
           "&Widescreen",
           {command(1900, "Off  (the whole 4:3 picture)"),
            command(1901, "Zoom to the picture  (removes black bars, never cuts or stretches)"),
            command(1902, "Fill the screen  (cuts a little off the top and bottom, no stretching)"),
            separator(), note("Needs Aspect Ratio: Keep aspect 4:3")}),
       submenu("Upscale &Filter",
               {command(1204, "xBR  (smooth edges, sharp - best for this game)"), separator(),
                command(1200, "Nearest  (sharp pixels)"), command(1201, "Bilinear  (smooth)"),
                command(1202, "Bicubic  (sharp + smooth)"),
                command(1203, "Sharp bilinear  (crisp pixels, even sizes)")}),
       command(1300, "Anti-aliasing (&FXAA)"),
       submenu("&Sharpening (contrast adaptive)", {command(1310, "Off"), command(1311, "Low"),
                                                   command(1312, "Medium"), command(1313, "High")}),
       separator(), command(2001, "Full-size &movies  (fill the screen)"),
       command(2002, "16-bit &colour movies  (no 256-colour banding)"),
       submenu("Space combat &frame rate",
               {command(2114, "14 fps  (slowest rocking, like a 1995 PC)"),
                command(2118, "18 fps  (steady ships - default)"),
                command(2124, "24 fps  (smoother, ships rock a bit faster)"),
                command(2136, "36 fps  (smooth, enemy ships shake)"),
                command(2172, "72 fps  (smoothest, enemy ships shake fast)")})});
}

MenuItem view_menu() {
  std::vector<MenuItem> sizes;
  for (int n = 1; n <= 3; ++n)
    sizes.push_back(command(1500 + n, formatted("%d x %d", kBaseWidth * n, kBaseHeight * n)));
  std::vector<MenuItem> limits;
  for (std::size_t i = 0; i < std::size(kFrameLimits); ++i) {
    const int value = kFrameLimits[i];
    // The id carries the index in the table, not the limit itself: 30 fps is entry 4 and gets
    // 1604. Inserting a value into the table therefore shifts the ids after it.
    limits.push_back(command(1600 + static_cast<int>(i),
                             value == 0
                                 ? std::string("Off  (the game may run too fast)")
                                 : formatted("%d fps%s", value, value == 30 ? "  (default)" : "")));
  }
  return submenu(
      "Vie&w", {submenu("&Window Size", std::move(sizes)), command(1510, "&Fullscreen\tAlt+Enter"),
                separator(), command(1511, "Show FPS in title"),
                submenu("Frame &limit  (game speed)", std::move(limits))});
}

MenuItem input_menu() {
  std::vector<MenuItem> sensitivities;
  for (std::size_t i = 0; i < std::size(kMouseSensitivities); ++i) {
    const int value = kMouseSensitivities[i];
    sensitivities.push_back(command(1810 + static_cast<int>(i),
                                    formatted("%d%%%s", value, value == 100 ? "  (default)" : "")));
  }
  return submenu("&Input", {submenu("Mouse &sensitivity", std::move(sensitivities)),
                            command(1800, "&Invert mouse Y")});
}

MenuItem help_menu() {
  return submenu("&Help", {command(1700, "&Controls..."), command(1701, "&About...")});
}

// The option value whose choices are the ids first..first + count - 1.
struct ChoiceGroup {
  int first;
  int count;
  // A pointer to member, so one loop in marked_for can read a different option for each group.
  int MenuMarks::*value;
};

// Marks the choice at or below the rate, so a rate between two choices still shows one: 30 marks
// 24 fps, 20 marks 18 fps. Zero has to be tested first, since it means no pacing and belongs with
// the fastest choice, yet would also pass the test for less than 18.
bool space_rate_marks(int id, int rate) {
  int marked_id = 2118;
  if (rate == 0 || rate > 71) {
    marked_id = 2172;
  } else if (rate > 35) {
    marked_id = 2136;
  } else if (rate > 23) {
    marked_id = 2124;
  } else if (rate < 18) {
    marked_id = 2114;
  }
  return id == marked_id;
}

// The id is marked when the table entry it stands for equals the current value. A value that is
// not in the table, such as a frame limit of 40, leaves the whole group unmarked.
template <std::size_t N>
bool listed_value_marks(int id, int first, const int (&values)[N], int value) {
  const int index = id - first;
  return index >= 0 && index < static_cast<int>(N) && values[index] == value;
}

bool marked_for(int id, const MenuMarks& marks) {
  static constexpr ChoiceGroup kChoices[] = {{1000, 7, &MenuMarks::render_scale},
                                             {1100, 3, &MenuMarks::aspect},
                                             {1200, 5, &MenuMarks::filter},
                                             {1310, 4, &MenuMarks::sharpen},
                                             {1900, 3, &MenuMarks::widescreen}};
  for (const ChoiceGroup& group : kChoices) {
    // An id inside a group is settled here: aspect 2 marks 1102 and unmarks 1100 and 1101. An
    // option value outside the group marks none of its items.
    if (id >= group.first && id < group.first + group.count)
      return id == group.first + marks.*group.value;
  }
  switch (id) {
    case 1300:
      return marks.fxaa != 0;
    case 1510:
      return marks.fullscreen != 0;
    case 1511:
      return marks.show_fps != 0;
    case 1800:
      return marks.invert_mouse_y != 0;
    case 2001:
      return marks.full_movies != 0;
    case 2002:
      return marks.movie_colors >= 15;
    default:
      break;
  }
  if (id >= 2100 && id < 2200) return space_rate_marks(id, marks.space_fps);
  // Ids that belong to neither table, such as 1700, fail both range checks and stay unmarked.
  return listed_value_marks(id, 1600, kFrameLimits, marks.frame_limit) ||
         listed_value_marks(id, 1810, kMouseSensitivities, marks.mouse_sensitivity);
}

void mark_items(std::vector<MenuItem>& items, const MenuMarks& marks) {
  for (MenuItem& item : items) {
    if (item.kind == MenuItemKind::submenu) mark_items(item.children, marks);
    if (item.kind != MenuItemKind::command) continue;
    item.marked = marked_for(item.id, marks);
    // Written for each command on every call, so a greyed flag set elsewhere lasts only until the
    // next call.
    item.greyed = item.id == 2002 && marks.full_movies == 0;
  }
}

// Searches depth first and returns a pointer into the tree, which stays good only while the item
// vectors are not resized.
MenuItem* find_in(std::vector<MenuItem>& items, int id) {
  for (MenuItem& item : items) {
    if (item.kind == MenuItemKind::command && item.id == id) return &item;
    if (MenuItem* found = find_in(item.children, id)) return found;
  }
  return nullptr;
}

}  // namespace

MenuBar build_menu_bar_model() { return {video_menu(), view_menu(), input_menu(), help_menu()}; }

MenuItem* find_menu_item(MenuBar& bar, int id) { return find_in(bar, id); }

void set_menu_marks(MenuBar& bar, const MenuMarks& marks) { mark_items(bar, marks); }

// Walks the text once and switches from label to shortcut at the tab. "Vie&w" gives the label
// "View" with access 3; "&Fullscreen\tAlt+Enter" gives "Fullscreen" with access 0 and the shortcut
// "Alt+Enter".
MenuLabel menu_label(std::string_view text) {
  MenuLabel result;
  std::string* part = &result.label;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\t') {
      part = &result.shortcut;
    } else if (text[i] != '&') {
      *part += text[i];
    } else if (i + 1 < text.size() && text[i + 1] == '&') {
      *part += '&';
      // Steps over the second '&' of the pair, which would otherwise be read as an access-key
      // mark.
      ++i;
    } else if (i + 1 < text.size() && part == &result.label && result.access < 0) {
      // The marked letter is not appended yet, so the label's present length is the index it will
      // get. Later single '&' marks are dropped without effect.
      result.access = static_cast<int>(result.label.size());
    }
  }
  return result;
}

char MenuLabel::access_key() const {
  if (access < 0) return 0;
  // tolower is undefined for negative values, which a plain char can hold, hence the cast.
  return static_cast<char>(std::tolower(static_cast<unsigned char>(label[access])));
}
