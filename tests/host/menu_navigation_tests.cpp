#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/host/menu_layout.h"
#include "runtime/host/menu_model.h"
#include "runtime/host/menu_navigation.h"

namespace {

// Plays steps on a navigation and gives the id of the last command chosen (0:
// none). Steps: "open:N" (by key), "click:N" (by the pointer), "alt:x" (Alt +
// access key), "key:x" (a letter in the open menu), "up", "down", "left",
// "right", "return", "escape", "at:L.I" (pointer over item I of drop-down L),
// "release:L.I" (button let go there).
int play(MenuNavigation& navigation, const std::string& steps) {
  std::optional<int> chosen;
  std::istringstream in(steps);
  for (std::string step; in >> step;) {
    const std::string argument = step.substr(step.find(':') + 1);
    const auto level = [&] { return static_cast<std::size_t>(std::stoi(argument)); };
    const auto index = [&] { return std::stoi(argument.substr(argument.find('.') + 1)); };
    std::optional<int> result;
    if (step.starts_with("open:")) navigation.open(std::stoi(argument), true);
    else if (step.starts_with("click:")) navigation.open(std::stoi(argument), false);
    else if (step.starts_with("alt:")) navigation.open_by_access_key(argument[0]);
    else if (step.starts_with("key:")) result = navigation.press_letter(argument[0]);
    else if (step.starts_with("at:")) navigation.point_at(level(), index());
    else if (step.starts_with("release:")) result = navigation.release_at(level(), index());
    else if (step == "up") result = navigation.press(MenuKey::up);
    else if (step == "down") result = navigation.press(MenuKey::down);
    else if (step == "left") result = navigation.press(MenuKey::left);
    else if (step == "right") result = navigation.press(MenuKey::right);
    else if (step == "return") result = navigation.press(MenuKey::choose);
    else if (step == "escape") result = navigation.press(MenuKey::back);
    else ADD_FAILURE() << "unknown step " << step;
    if (result) chosen = result;
  }
  return chosen.value_or(0);
}

}  // namespace

TEST(MenuNavigation, KeysAndThePointerMoveThroughTheMenusAsOnANativeMenuBar) {
  struct Case {
    const char* steps;
    int open_menu;  // -1: closed
    std::vector<int> highlights;
    int chosen;
  };
  // Video: 0 Internal Resolution >, 1 Aspect Ratio >, 2 Widescreen >,
  // 3 Upscale Filter >, 4 FXAA [1300], 5 Sharpening >, 6 separator,
  // 7 movies [2001], 8 colour movies [2002, greyed], 9 Space combat frame rate >.
  // View: 0 Window Size >, 1 Fullscreen [1510], 2 separator, 3 Show FPS [1511],
  // 4 Frame limit >. Input: 0 Mouse sensitivity >, 1 Invert [1800].
  // Help: 0 Controls [1700], 1 About [1701].
  const Case cases[] = {
      {"open:0", 0, {0}, 0},
      {"open:0 up", 0, {9}, 0},                            // round the top
      {"open:0 down down down down down down", 0, {7}, 0},  // over the separator
      {"open:0 down down down down return", -1, {}, 1300},
      {"open:0 right", 0, {0, 0}, 0},                       // into the submenu
      {"open:0 right up", 0, {0, 3}, 0},                    // the note cannot be highlighted
      {"open:0 right down return", -1, {}, 1002},
      {"open:0 right left", 0, {0}, 0},
      {"open:0 right escape", 0, {0}, 0},
      {"open:0 down down down down right", 1, {0}, 0},      // no submenu: the next menu
      {"open:0 left", 3, {0}, 0},                           // round to the last menu
      {"open:3 right", 0, {0}, 0},
      {"open:2 escape", -1, {}, 0},
      {"open:0 return", 0, {0, 0}, 0},                      // Return opens a submenu
      {"alt:w", 1, {0}, 0},
      {"alt:w down return", -1, {}, 1510},
      {"alt:h key:a", -1, {}, 1701},
      {"alt:z", -1, {}, 0},
      {"alt:v key:i", 0, {0, 0}, 0},                        // a letter opens a submenu too
      {"alt:v key:f", 0, {3}, 0},                           // three items have F: in turn
      {"alt:v key:f key:f key:f", 0, {9}, 0},
      {"alt:v key:f key:f key:f key:f", 0, {3}, 0},
      {"alt:v key:q", 0, {0}, 0},
      {"alt:v key:c", 0, {8}, 0},                           // greyed: not chosen
      {"open:0 down down down down down down down return", 0, {8}, 0},
      {"click:0", 0, {-1}, 0},
      {"click:0 down", 0, {0}, 0},
      {"click:0 at:0.2", 0, {2, -1}, 0},                    // a submenu opens under the pointer
      {"click:0 at:0.2 at:1.1 release:1.1", -1, {}, 1901},
      {"click:0 at:0.2 at:1.1 at:0.2", 0, {2, 1}, 0},       // back on its row: stays open
      {"click:0 at:0.2 at:0.4", 0, {4}, 0},
      {"click:0 at:0.6", 0, {-1}, 0},                       // the separator
      {"click:0 at:0.2 release:0.2", 0, {2, -1}, 0},
      {"click:0 at:0.8 release:0.8", 0, {8}, 0},
      {"click:1 release:0.3", -1, {}, 1511},
  };
  MenuBar bar = build_menu_bar_model();
  MenuMarks marks{};
  set_menu_marks(bar, marks);  // no full-size movies: 2002 greyed
  for (const Case& c : cases) {
    MenuNavigation navigation(bar);
    EXPECT_EQ(play(navigation, c.steps), c.chosen) << c.steps;
    EXPECT_EQ(navigation.open_menu(), c.open_menu) << c.steps;
    EXPECT_EQ(navigation.is_open(), c.open_menu >= 0) << c.steps;
    EXPECT_EQ(navigation.highlights(), c.highlights) << c.steps;
  }
}

namespace {

// Every character 7 pixels wide, lines 13 high.
int fixed_width(std::string_view text) { return 7 * static_cast<int>(text.size()); }
constexpr MenuFont kFixedFont{&fixed_width, 13};

}  // namespace

TEST(MenuLayout, DropDownsHangBelowTheirTitleOrBesideTheirRowAndStayInTheWindow) {
  const MenuBar bar = build_menu_bar_model();
  MenuNavigation navigation(bar);
  navigation.open(1, false);  // View
  navigation.point_at(0, 0);  // its Window Size submenu
  const MenuLayout wide = lay_out_menus(bar, navigation, kFixedFont, 1000, 700);

  EXPECT_EQ(wide.bar_height, 19);
  ASSERT_EQ(wide.titles.size(), 4u);
  EXPECT_EQ(wide.titles[0].x, 4);
  EXPECT_EQ(wide.titles[0].width, 7 * 5 + 16);  // "Video"
  EXPECT_EQ(wide.titles[1].x, wide.titles[0].x + wide.titles[0].width);

  ASSERT_EQ(wide.drop_downs.size(), 2u);
  const MenuDropDown& menu = wide.drop_downs[0];
  EXPECT_EQ(menu.box.x, wide.titles[1].x);
  EXPECT_EQ(menu.box.y, 19);
  // "Frame limit  (game speed)" is the widest; "Fullscreen" and "Alt+Enter"
  // with the gap between them come next. Side columns of 17.
  EXPECT_EQ(menu.box.width, 7 * 25 + 2 * 17);
  ASSERT_EQ(menu.rows.size(), 5u);
  EXPECT_EQ(menu.rows[0].y, 19 + 4);
  EXPECT_EQ(menu.rows[2].height, 7);  // the separator
  EXPECT_EQ(menu.box.height, 4 * 17 + 7 + 2 * 4);
  const MenuDropDown& sizes = wide.drop_downs[1];
  EXPECT_EQ(sizes.box.x, menu.box.x + menu.box.width - 2);
  EXPECT_EQ(sizes.box.y, menu.rows[0].y - 4);

  // Too narrow for the submenu on the right, too low for the drop-down.
  const MenuLayout small = lay_out_menus(bar, navigation, kFixedFont, 300, 100);
  EXPECT_EQ(small.drop_downs[1].box.x, 0);
  EXPECT_EQ(small.drop_downs[0].box.y, 100 - small.drop_downs[0].box.height);
  EXPECT_EQ(small.drop_downs[0].rows[0].y, small.drop_downs[0].box.y + 4);

  struct Probe {
    int x, y;
    MenuHit::Kind kind;
    int level, index;
  };
  using Kind = MenuHit::Kind;
  const PixelRect& row = sizes.rows[2];
  for (const Probe& p : {Probe{6, 5, Kind::title, 0, 0}, Probe{900, 5, Kind::blank, 0, -1},
                         Probe{menu.box.x + 5, menu.rows[3].y + 1, Kind::item, 0, 3},
                         Probe{menu.box.x + 5, menu.box.y + 1, Kind::blank, 0, -1},
                         Probe{row.x + 3, row.y + 3, Kind::item, 1, 2},
                         Probe{900, 300, Kind::nothing, 0, 0}}) {
    const MenuHit hit = menu_hit(wide, p.x, p.y);
    EXPECT_EQ(hit.kind, p.kind) << p.x << "," << p.y;
    EXPECT_EQ(hit.level, p.level) << p.x << "," << p.y;
    EXPECT_EQ(hit.index, p.index) << p.x << "," << p.y;
  }
}
