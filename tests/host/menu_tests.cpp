/*
 * Checks the menu's content, its marks and what each command does, without a real window. The
 * model tests turn the built item tree into text and compare it whole. The others load an options
 * file, update the marks or run a command by id, and then compare up to four results:
 * g_host_options, the file, the marks in menu_bar() and the calls recorded in window_calls. Those
 * globals are shared between cases, so each case loads its own state first.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "runtime/host/host_options.h"
#include "runtime/host/menu_bar.h"
#include "runtime/host/menu_commands.h"
#include "runtime/platform/ini_file.h"
#include "tests/host/options_test.h"

namespace {

// One line per item, indented by depth: "[id] text", "-" for a separator,
// "(disabled) text" for a note.
void outline(const std::vector<MenuItem>& items, int depth, std::string& out) {
  for (const MenuItem& item : items) {
    out += std::string(2 * depth, ' ');
    switch (item.kind) {
      case MenuItemKind::separator:
        out += "-";
        break;
      case MenuItemKind::note:
        out += "(disabled) " + item.text;
        break;
      case MenuItemKind::submenu:
        out += item.text;
        break;
      case MenuItemKind::command:
        out += "[" + std::to_string(item.id) + "] " + item.text;
        break;
    }
    out += "\n";
    // The parent's line is already ended here, so its children follow it directly, two spaces
    // further in. An item without children adds nothing and ends the recursion.
    outline(item.children, depth + 1, out);
  }
}

// One comparison covers order, nesting, ids and texts together, so adding, moving or rewording an
// item means updating this string too. Access marks and the tab before a shortcut appear raw, as
// menu_label() has yet to split them.
TEST(MenuModel, TheBarHoldsTheFourMenusWithTheirItemsIdsAndTexts) {
  std::string text;
  outline(build_menu_bar_model(), 0, text);
  EXPECT_EQ(text,
            "&Video\n"
            "  &Internal Resolution\n"
            "    [1001] 1x  (640x480)  Native\n"
            "    [1002] 2x  (1280x960)  1080p-class\n"
            "    [1003] 3x  (1920x1440)  1440p / 2K-class\n"
            "    [1004] 4x  (2560x1920)  4K-class\n"
            "    -\n"
            "    (disabled) 3D scenes are rendered at this size; videos use the upscale filter\n"
            "  &Aspect Ratio\n"
            "    [1100] Keep aspect 4:3  (black bars if the window doesn't match)\n"
            "    [1101] Stretch to window\n"
            "    [1102] Integer scaling  (pixel-exact)\n"
            "  &Widescreen\n"
            "    [1900] Off  (the whole 4:3 picture)\n"
            "    [1901] Zoom to the picture  (removes black bars, never cuts or stretches)\n"
            "    [1902] Fill the screen  (cuts a little off the top and bottom, no stretching)\n"
            "    -\n"
            "    (disabled) Needs Aspect Ratio: Keep aspect 4:3\n"
            "  Upscale &Filter\n"
            "    [1204] xBR  (smooth edges, sharp - best for this game)\n"
            "    -\n"
            "    [1200] Nearest  (sharp pixels)\n"
            "    [1201] Bilinear  (smooth)\n"
            "    [1202] Bicubic  (sharp + smooth)\n"
            "    [1203] Sharp bilinear  (crisp pixels, even sizes)\n"
            "  [1300] Anti-aliasing (&FXAA)\n"
            "  &Sharpening (contrast adaptive)\n"
            "    [1310] Off\n"
            "    [1311] Low\n"
            "    [1312] Medium\n"
            "    [1313] High\n"
            "  -\n"
            "  [2001] Full-size &movies  (fill the screen)\n"
            "  [2002] 16-bit &colour movies  (no 256-colour banding)\n"
            "  Space combat &frame rate\n"
            "    [2114] 14 fps  (slowest rocking, like a 1995 PC)\n"
            "    [2118] 18 fps  (steady ships - default)\n"
            "    [2124] 24 fps  (smoother, ships rock a bit faster)\n"
            "    [2136] 36 fps  (smooth, enemy ships shake)\n"
            "    [2172] 72 fps  (smoothest, enemy ships shake fast)\n"
            "Vie&w\n"
            "  &Window Size\n"
            "    [1501] 640 x 480\n"
            "    [1502] 1280 x 960\n"
            "    [1503] 1920 x 1440\n"
            "  [1510] &Fullscreen\tAlt+Enter\n"
            "  -\n"
            "  [1511] Show FPS in title\n"
            "  Frame &limit  (game speed)\n"
            "    [1600] Off  (the game may run too fast)\n"
            "    [1601] 15 fps\n"
            "    [1602] 20 fps\n"
            "    [1603] 25 fps\n"
            "    [1604] 30 fps  (default)\n"
            "    [1605] 35 fps\n"
            "    [1606] 60 fps\n"
            "&Input\n"
            "  Mouse &sensitivity\n"
            "    [1810] 25%\n"
            "    [1811] 50%\n"
            "    [1812] 75%\n"
            "    [1813] 100%  (default)\n"
            "    [1814] 150%\n"
            "    [1815] 200%\n"
            "    [1816] 300%\n"
            "    [1817] 400%\n"
            "  [1800] &Invert mouse Y\n"
            "&Help\n"
            "  [1700] &Controls...\n"
            "  [1701] &About...\n");
}

// The access field is an index into the finished label, after the marks are removed, and -1 means
// none. In "Salt && &Pepper" the doubled mark becomes one "&" and the single one disappears,
// leaving "Salt & Pepper" with P at index 7. The key itself comes back in lower case, or 0 without
// a mark, and a lone "&" at the end is dropped.
TEST(MenuModel, TheStripShowsTextsWithoutAccessMarksAndWithTheShortcutApart) {
  struct Case {
    const char* text;
    MenuLabel label;
    char access_key;
  };
  const Case cases[] = {
      {"Vie&w", {"View", "", 3}, 'w'},
      {"&Fullscreen\tAlt+Enter", {"Fullscreen", "Alt+Enter", 0}, 'f'},
      {"Salt && &Pepper", {"Salt & Pepper", "", 7}, 'p'},
      {"Trailing &", {"Trailing ", "", -1}, 0},
      {"Show FPS in title", {"Show FPS in title", "", -1}, 0},
  };
  for (const Case& c : cases) {
    const MenuLabel label = menu_label(c.text);
    EXPECT_EQ(label.label, c.label.label) << c.text;
    EXPECT_EQ(label.shortcut, c.label.shortcut) << c.text;
    EXPECT_EQ(label.access, c.label.access) << c.text;
    EXPECT_EQ(label.access_key(), c.access_key) << c.text;
  }
}

// Gathers the ids of marked items at every depth. Being a set, it ignores menu order, and two
// marked items with the same id would count once.
std::set<int> marked_ids(const std::vector<MenuItem>& items) {
  std::set<int> ids;
  for (const MenuItem& item : items) {
    if (item.marked) ids.insert(item.id);
    ids.merge(marked_ids(item.children));
  }
  return ids;
}

// The marks for an empty options file. Switches that are off by default, such as 1300, 1511 and
// 1800, are absent, while each group of choices has one entry.
const std::set<int> kDefaultMarks = {1004, 1100, 1204, 1311, 1510, 1600,
                                     1813, 1901, 2001, 2002, 2118};

using MenuChecksTest = OptionsTest;

struct MarksCase {
  const char* file;
  std::set<int> marked;
};

// A value that no item stands for leaves its group without a mark: RenderScale=9, FrameLimit=31
// and MouseSensitivity=120 do so. SpaceFps differs, as 0 marks the 72 fps item and 10 the 14 fps
// item. MovieColors=15 still marks 2002, whereas 8 does not.
TEST_F(MenuChecksTest, TheMarksFollowTheOptionsAndTheGameKeys) {
  const MarksCase cases[] = {
      {"", kDefaultMarks},
      {"[video]\r\nSettingsVersion=2\r\nRenderScale=9\r\nAspect=2\r\nFilter=0\r\nSharpen=3\r\n"
       "Widescreen=0\r\nFXAA=1\r\nFullscreen=0\r\nShowFPS=1\r\nFrameLimit=30\r\n"
       "[input]\r\nMouseSensitivity=400\r\nInvertMouseY=1\r\n"
       "[game]\r\nFullMovies=0\r\nMovieColors=8\r\nSpaceFps=36\r\n",
       {1102, 1200, 1313, 1900, 1300, 1511, 1604, 1817, 1800, 2136}},
      {"[video]\r\nFrameLimit=31\r\n[input]\r\nMouseSensitivity=120\r\n[game]\r\nMovieColors="
       "15\r\n",
       {1004, 1100, 1204, 1311, 1510, 1901, 2001, 2002, 2118}},
      {"[game]\r\nSpaceFps=0\r\n",
       {1004, 1100, 1204, 1311, 1510, 1600, 1813, 1901, 2001, 2002, 2172}},
      {"[game]\r\nSpaceFps=10\r\n",
       {1004, 1100, 1204, 1311, 1510, 1600, 1813, 1901, 2001, 2002, 2114}},
      {"[game]\r\nSpaceFps=24\r\n",
       {1004, 1100, 1204, 1311, 1510, 1600, 1813, 1901, 2001, 2002, 2124}},
  };
  for (const MarksCase& c : cases) {
    load(c.file);
    rt_update_menu_checks();
    EXPECT_EQ(marked_ids(menu_bar()), c.marked) << c.file;
  }
}

// Only the high-colour item depends on FullMovies; the item that switches FullMovies itself must
// stay usable in both states, or the user could not turn it back on from the menu.
TEST_F(MenuChecksTest, HighColourMoviesAreGreyedWhileMoviesDoNotFillTheWindow) {
  for (const auto& [file, greyed] : {std::pair{"[game]\r\nFullMovies=0\r\n", true},
                                     std::pair{"[game]\r\nFullMovies=1\r\n", false}}) {
    load(file);
    rt_update_menu_checks();
    EXPECT_EQ(find_menu_item(menu_bar(), 2002)->greyed, greyed) << file;
    EXPECT_FALSE(find_menu_item(menu_bar(), 2001)->greyed);
  }
}

// The pointer to member lets one table cover different fields of HostOptions: the loop sets the
// field to before, runs the command and expects after in memory and in the file.
struct OptionCommandCase {
  int id;
  int HostOptions::*field;
  int before;
  int after;
  const char* section;
  const char* key;
  bool marked;  // the item's mark afterwards (1006 has no item)
};

// Choices set a fixed value while 1300, 1511 and 1800 flip theirs, so 1300 and 1800 are run from
// both 0 and 1. Id 1006 sets a scale of 6 although the menu stops at 1004, so the command does not
// depend on an item being there.
TEST_F(MenuChecksTest, OptionCommandsChangeTheirOptionWriteTheFileMarkAndPresent) {
  const OptionCommandCase cases[] = {
      {1001, &HostOptions::render_scale, 4, 1, "video", "RenderScale", true},
      {1006, &HostOptions::render_scale, 4, 6, "video", "RenderScale", false},
      {1102, &HostOptions::aspect, 0, 2, "video", "Aspect", true},
      {1200, &HostOptions::filter, 4, 0, "video", "Filter", true},
      {1203, &HostOptions::filter, 4, 3, "video", "Filter", true},
      {1300, &HostOptions::fxaa, 0, 1, "video", "FXAA", true},
      {1300, &HostOptions::fxaa, 1, 0, "video", "FXAA", false},
      {1313, &HostOptions::sharpen, 1, 3, "video", "Sharpen", true},
      {1511, &HostOptions::show_fps, 0, 1, "video", "ShowFPS", true},
      {1600, &HostOptions::frame_limit, 30, 0, "video", "FrameLimit", true},
      {1604, &HostOptions::frame_limit, 0, 30, "video", "FrameLimit", true},
      {1606, &HostOptions::frame_limit, 0, 60, "video", "FrameLimit", true},
      {1810, &HostOptions::mouse_sensitivity, 100, 25, "input", "MouseSensitivity", true},
      {1817, &HostOptions::mouse_sensitivity, 100, 400, "input", "MouseSensitivity", true},
      {1800, &HostOptions::invert_mouse_y, 0, 1, "input", "InvertMouseY", true},
      {1800, &HostOptions::invert_mouse_y, 1, 0, "input", "InvertMouseY", false},
      {1900, &HostOptions::widescreen, 1, 0, "video", "Widescreen", true},
  };
  for (const OptionCommandCase& c : cases) {
    load();
    g_host_options.*c.field = c.before;
    // Cleared after loading, so that the comparison below sees only what this command asked of the
    // window.
    window_calls.clear();
    rt_on_menu_command(c.id);
    EXPECT_EQ(g_host_options.*c.field, c.after) << c.id;
    // Read back with -1, which is no expected value here, so a key that was not written cannot
    // pass.
    EXPECT_EQ(ini_get_int(options_path(), c.section, c.key, -1), c.after) << c.id;
    const MenuItem* item = find_menu_item(menu_bar(), c.id);
    // A missing item counts as unmarked, which is what the 1006 case expects.
    EXPECT_EQ(item != nullptr && item->marked, c.marked) << c.id;
    EXPECT_EQ(window_calls, std::vector<std::string>{"present"}) << c.id;
  }
}

// Every case starts at aspect 2, stretched. Zoom (1901) and fill (1902) put it back to 0, and off
// (1900) keeps the 2. The mark must follow: 1100 + 0 is the keep-aspect item and 1100 + 2 the
// integer scaling one.
TEST_F(MenuChecksTest, ZoomAndFillNeedKeepAspectWhileOffLeavesTheAspect) {
  for (const auto& [id, aspect] : {std::pair{1900, 2}, std::pair{1901, 0}, std::pair{1902, 0}}) {
    load();
    g_host_options.aspect = 2;
    rt_on_menu_command(id);
    EXPECT_EQ(g_host_options.widescreen, id - 1900);
    EXPECT_EQ(g_host_options.aspect, aspect) << id;
    EXPECT_EQ(find_menu_item(menu_bar(), 1100 + aspect)->marked, true) << id;
  }
}

// The option starts at 1, so the command turns it off. The title call has to come before the
// present call, because the vector is compared in order.
TEST_F(MenuChecksTest, TurningTheFrameRateOffPutsThePlainTitleBack) {
  load();
  g_host_options.show_fps = 1;
  rt_on_menu_command(1511);
  EXPECT_EQ(window_calls, (std::vector<std::string>{"title Velmora", "present"}));
  EXPECT_FALSE(find_menu_item(menu_bar(), 1511)->marked);
}

// An empty list of calls means that the command must leave the window alone.
struct WindowCommandCase {
  int id;
  std::vector<std::string> calls;
};

// The ids from 1000 to 2119 lie beside or between real ones, such as 1504 after the last window
// size and 1607 after the last frame limit, so a range check that is off by one shows up here. For
// 1510 the request is "fullscreen 0", since fullscreen is on by default.
TEST_F(MenuChecksTest, WindowAndHelpCommandsOnlyAskTheWindowAndUnknownIdsDoNothing) {
  const WindowCommandCase cases[] = {
      {1501, {"size 640x480"}},
      {1502, {"size 1280x960"}},
      {1503, {"size 1920x1440"}},
      {1510, {"fullscreen 0"}},
      {1700,
       {"box Velmora - Controls: The game's own controls, as on DOS.\n\nPC: Alt+Enter switches "
        "fullscreen; in a window the menu bar has the video options."}},
      {1701, {"box Velmora - About: Velmora - Korvel runtime\nVersion 1.0"}},
      {1000, {}},
      {1504, {}},
      {1607, {}},
      {1818, {}},
      {2100, {}},
      {2119, {}},
      {0, {}},
  };
  for (const WindowCommandCase& c : cases) {
    load("[video]\r\nSettingsVersion=2\r\nFilter=2\r\n");
    window_calls.clear();
    rt_on_menu_command(c.id);
    EXPECT_EQ(window_calls, c.calls) << c.id;
    // The whole text is compared, so even rewriting the file with an extra key would fail.
    EXPECT_EQ(read_options(), "[video]\r\nSettingsVersion=2\r\nFilter=2\r\n") << c.id;
    EXPECT_EQ(g_host_options.filter, 2) << c.id;
  }
}

// The other direction of the 1510 case above: from 0 the window is asked for 1.
TEST_F(MenuChecksTest, FullscreenSwitchesToTheOppositeOfTheOption) {
  load();
  g_host_options.fullscreen = 0;
  rt_on_menu_command(1510);
  EXPECT_EQ(window_calls, std::vector<std::string>{"fullscreen 1"});
}

// Here the starting value comes from the options file rather than from a HostOptions field, and
// written is the number expected under key in the game section.
struct GameCommandCase {
  const char* file;
  int id;
  const char* key;
  int written;
  bool marked;
};

// The two movie items are switches. 2002 writes 8 when high colour is on and 16 otherwise, so 12,
// which is neither of the two, counts as off and becomes 16. The frame rate items write a fixed
// number, for example 14 for id 2114.
TEST_F(MenuChecksTest, GameCommandsWriteTheirOwnKeyMarkAndPresent) {
  const GameCommandCase cases[] = {
      {"[game]\r\nFullMovies=1\r\n", 2001, "FullMovies", 0, false},
      {"[game]\r\nFullMovies=0\r\n", 2001, "FullMovies", 1, true},
      {"[game]\r\nMovieColors=16\r\n", 2002, "MovieColors", 8, false},
      {"[game]\r\nMovieColors=8\r\n", 2002, "MovieColors", 16, true},
      {"[game]\r\nMovieColors=12\r\n", 2002, "MovieColors", 16, true},
      {"[game]\r\nSpaceFps=18\r\n", 2114, "SpaceFps", 14, true},
      {"[game]\r\nSpaceFps=18\r\n", 2172, "SpaceFps", 72, true},
  };
  for (const GameCommandCase& c : cases) {
    load(c.file);
    window_calls.clear();
    rt_on_menu_command(c.id);
    EXPECT_EQ(ini_get_int(options_path(), "game", c.key, -1), c.written) << c.id;
    EXPECT_EQ(find_menu_item(menu_bar(), c.id)->marked, c.marked) << c.id;
    EXPECT_EQ(window_calls, std::vector<std::string>{"present"}) << c.id;
  }
  // Depends on the order of the table: the last case wrote 72, and rt_space_fps() must give that
  // value without another load.
  EXPECT_EQ(rt_space_fps(), 72);
}

}  // namespace
