/*
 * Checks how monitor windows are created, clipped, found under the mouse, drawn and freed.
 * Creating a window only makes its record and works without a monitor state; hit testing and
 * redrawing go through the state's window list, where a later window lies over an earlier one. `w`
 * and `h` measure to the far frame line, so width 20 at column 10 covers columns 10 to 30, which
 * is 21 cells. The test image draws frames with plain characters, so an expected frame is written
 * as the text found in the cells.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/debug/debug_console.h"
#include "game/debug/monitor_records.h"
#include "game/debug/monitor_window.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/debug/monitor_test.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

using MonitorWindows = MonitorTest;

// Where the game looks for the menu bar's tag and the ending of a minimized window's bar; the
// tests poke short texts of their own there.
constexpr std::uint32_t kMonitorTag = 0x4F2E39;
constexpr std::uint32_t kBarSuffix = 0x4F2E96;

struct Rect {
  std::int32_t x, y, w, h;
  friend bool operator==(const Rect&, const Rect&) = default;
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << "{" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << "}";
}

Rect placement(std::uint32_t address) {
  const MonitorWindow window(address);
  return {window.x().get(), window.y().get(), window.w().get(), window.h().get()};
}

}  // namespace

TEST_F(MonitorWindows, ANewWindowKeepsToTheScreenButNotBelowTwelveByThree) {
  struct Case {
    Rect asked;
    const char* title;
    Rect made;
    std::string kept_title;
  };
  // The minimum size wins over the screen's edge. For {70, 20, 20, 10} the height is cut to 24 -
  // 20 = 4, while the width that would fit is below 12 and becomes 12. A title keeps its first 20
  // characters, and a null title gives an empty one.
  const Case cases[] = {
      {{90, 30, 200, 200}, nullptr, {79, 24, 12, 3}, ""},
      {{3, 2, 76, 21}, "Console", {3, 2, 76, 21}, "Console"},
      {{-5, -3, 5, 1}, "", {0, 0, 12, 3}, ""},
      {{70, 20, 20, 10}, nullptr, {70, 20, 12, 4}, ""},
      {{10, 10, 30, 8}, "A title of twenty-five ch", {10, 10, 30, 8}, "A title of twenty-fi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.asked);
    const std::uint32_t title = c.title == nullptr ? 0 : guest_text(c.title);
    const std::uint32_t address =
        game_call<GameFn::monitor_window_create>(c.asked.x, c.asked.y, c.asked.w, c.asked.h, title);
    // The lines below read the record through this address, so a 0 has to end the test here.
    ASSERT_NE(address, 0u);
    EXPECT_EQ(placement(address), c.made);
    const MonitorWindow window(address);
    EXPECT_EQ(peek_text(window.title()), c.kept_title);
    EXPECT_EQ(window.kind().get(), MonitorWindowKind::entries);
    EXPECT_EQ(window.entries().get(), 0u);
  }
  EXPECT_TRUE(overrun_heap_blocks().empty());
  EXPECT_EQ(g_shell_fakes.allocs.back().size, MonitorWindow::kBytes);

  // When the allocation fails, the caller gets 0 instead of a window.
  g_shell_fakes.alloc_fails = true;
  EXPECT_EQ(game_call<GameFn::monitor_window_create>(1, 1, 20, 5, 0u), 0u);
}

TEST_F(MonitorWindows, TheVisibleRectangleIsCutAtTheScreensRightAndBottomEdges) {
  struct Case {
    Rect window, visible;
  };
  // The limits are 80 columns and 25 rows: 80 - 75 leaves a width of 5 and 25 - 22 a height of 3.
  // A negative position becomes 0 without making the size smaller.
  const Case cases[] = {
      {{3, 2, 76, 21}, {3, 2, 76, 21}},
      {{75, 1, 12, 3}, {75, 1, 5, 3}},
      {{0, 22, 79, 5}, {0, 22, 79, 3}},
      {{-4, -2, 20, 6}, {0, 0, 20, 6}},
  };
  set_up_state();
  const std::uint32_t address = open_window(0, 0, 20, 5);
  const std::uint32_t rect = guest_buffer(20);
  // The result is four words, and this fifth one must survive the call.
  wr32(rect + 16, 0xEEEEEEEE);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.window);
    const MonitorWindow window(address);
    // Set directly, since creating a window would correct the negative position before the call
    // under test saw it.
    window.x().set(c.window.x);
    window.y().set(c.window.y);
    window.w().set(c.window.w);
    window.h().set(c.window.h);
    game_call<GameFn::monitor_window_visible_rect>(address, rect);
    EXPECT_EQ((Rect{static_cast<std::int32_t>(rd32(rect)), static_cast<std::int32_t>(rd32(rect + 4)),
                    static_cast<std::int32_t>(rd32(rect + 8)),
                    static_cast<std::int32_t>(rd32(rect + 12))}),
              c.visible);
  }
  EXPECT_EQ(rd32(rect + 16), 0xEEEEEEEEu);
}

TEST_F(MonitorWindows, TheMouseHitsTheTopMostWindowFrameLinesIncludedAndMinimizedOnesOnTheirBars) {
  set_up_state();
  const std::uint32_t lower = open_window(10, 5, 20, 6);
  const std::uint32_t upper = open_window(25, 8, 20, 6);
  const std::uint32_t folded = open_window(50, 2, 20, 6);
  // A minimized window is hit on its bar alone, although its placement stays in the record. The
  // bar's far column counts too: 40 + 10 = 50 hits and 51 misses.
  const MonitorWindow minimized(folded);
  minimized.minimized().set(1);
  minimized.bar_column().set(40);
  minimized.bar_row().set(24);
  minimized.bar_length().set(10);
  struct Case {
    const char* what;
    std::int32_t column, row;
    std::uint32_t hit;
  };
  // `lower` covers (10, 5) to (30, 11) and `upper` (25, 8) to (45, 14). So (30, 11) is on both and
  // goes to `upper`, while (30, 7) is above `upper` and goes to `lower`.
  const Case cases[] = {
      {"inside the lower window only", 12, 6, lower},
      {"on the lower window's left frame line", 10, 9, lower},
      {"on its right and bottom frame lines", 30, 11, upper},
      {"where both overlap, the later one", 27, 10, upper},
      {"the lower window's bottom-right corner, outside the upper one", 30, 11 - 4, lower},
      {"one column right of the upper window", 46, 9, 0},
      {"on nothing", 5, 20, 0},
      {"on a minimized window's bar, its last column included", 50, 24, folded},
      {"on the row of its bar but past it", 51, 24, 0},
      {"where the minimized window's frame would be", 55, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MonitorMouse mouse(kMouseRecord);
    // The pixels lie some way into the cell, so the hit test has to round down to find the right
    // column and row.
    mouse.x().set(c.column * kMousePixelsPerColumn + 7);
    mouse.y().set(c.row * kMousePixelsPerRow + 18);
    EXPECT_EQ(game_call<GameFn::monitor_window_at_mouse>(), c.hit);
  }
}

TEST_F(MonitorWindows, MinimizedBarsRunAlongTheBottomRowAndWrapToTheRowAbove) {
  set_up_state();
  poke_text(kBarSuffix, "]__");
  std::vector<std::uint32_t> windows;
  for (int i = 0; i < 5; ++i) {
    windows.push_back(open_window(5 * i, 3, 20, 6, "Window number " + std::to_string(i) + " and more"));
    MonitorWindow(windows.back()).minimized().set(1);
  }
  game_call<GameFn::monitor_redraw>();

  // A bar is "[", 16 characters of the title and the suffix of 3, 20 in all, and the next one
  // starts 22 columns further on: 1, 23, 45. A fourth at 67 would run past column 79, so it starts
  // at column 1 of the row above. The last number of each `Rect` is unused and stays 0.
  const Rect bars[] = {{1, 24, 20, 0}, {23, 24, 20, 0}, {45, 24, 20, 0}, {1, 23, 20, 0},
                       {23, 23, 20, 0}};
  for (std::size_t i = 0; i < windows.size(); ++i) {
    SCOPED_TRACE(i);
    const MonitorWindow window(windows[i]);
    EXPECT_EQ((Rect{window.bar_column().get(), window.bar_row().get(), window.bar_length().get(), 0}),
              bars[i]);
    EXPECT_EQ(screen_text(bars[i].x, bars[i].y, 20), "[Window number " + std::to_string(i) + " ]__");
    EXPECT_EQ(attribute_at(bars[i].x, bars[i].y), kReverseVideo);
    EXPECT_EQ(window.active().get(), 0) << "a minimized top-most window is not made active";
  }
  // The position is left where a sixth bar would start: 23 + 22 = 45, still on row 23.
  EXPECT_EQ(rd32(kMinimizedBarColumn), 45u);
  EXPECT_EQ(rd32(kMinimizedBarRow), 23u);
}

TEST_F(MonitorWindows, FramesShowTheirButtonsByKindInTheAttributeOfTheirState) {
  struct Case {
    MonitorWindowKind kind;
    std::uint32_t active;
    std::string top;
    std::uint8_t attribute;
  };
  const Case cases[] = {
      {MonitorWindowKind::entries, 1, "1[x]------------[^v]3", kReverseVideo},
      {MonitorWindowKind::entries, 0, "1[x]------------[^v]3", kNormalVideo},
      {MonitorWindowKind::console, 0, "1---------------[^v]3", kNormalVideo},
  };
  set_up_state();
  const std::uint32_t address = open_window(10, 5, 20, 6);
  // A console shows this page inside its frame. The page is empty, so its cells read as character
  // 0, whereas the other kind is cleared to spaces.
  wr32(kDebugPageOverride, guest_buffer(kTextPageBytes));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.kind) << ", active " << c.active);
    fill_screen('.', 0);
    MonitorWindow(address).kind().set(c.kind);
    game_call<GameFn::monitor_window_draw_frame>(address, c.active);
    // Reading one column more on each side shows that the frame keeps to its own cells.
    EXPECT_EQ(screen_text(9, 5, 23), "." + c.top + ".");
    const std::string inside = c.kind == MonitorWindowKind::console ? std::string(19, '\0')
                                                                    : std::string(19, ' ');
    for (std::int32_t row = 6; row <= 10; ++row)
      EXPECT_EQ(screen_text(9, row, 23), ".|" + inside + "|.") << "row " << row;
    EXPECT_EQ(screen_text(9, 11, 23), ".2" + std::string(18, '-') + "g4.");
    EXPECT_EQ(screen_text(9, 12, 23), std::string(23, '.'));
    for (std::int32_t column = 10; column <= 30; ++column) {
      EXPECT_EQ(attribute_at(column, 5), c.attribute);
      EXPECT_EQ(attribute_at(column, 11), c.attribute);
    }
  }
}

TEST_F(MonitorWindows, ATitleIsCentredBetweenBracketsOnlyWhenHalfItsLengthAndTwelveAreBelowTheWidth) {
  struct Case {
    std::int32_t w;
    const char* title;
    std::int32_t left_bracket;  // -1: no title drawn
    std::int32_t right_bracket;
  };
  // Half the length is rounded down: 10 / 2 + 12 = 17 is below 18 but not below 17. The left
  // bracket stands at x + w / 2 - length / 2 - 1, which for "Ten chars!" is 10 + 9 - 5 - 1 = 13.
  // "X" is not drawn although the width allows it, while the two characters of "XY" are enough.
  const Case cases[] = {
      {18, "Ten chars!", 13, 24},
      {17, "Ten chars!", -1, 0},
      {18, "Nine char", 14, 24},
      {30, "X", -1, 0},
      {30, "XY", 23, 26},
  };
  set_up_state();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.title << " on width " << c.w);
    fill_screen('.', 0);
    const std::uint32_t address = open_window(10, 5, c.w, 6, c.title);
    game_call<GameFn::monitor_window_draw_frame>(address, 0u);
    const std::string title = c.title;
    if (c.left_bracket < 0) {
      // These columns lie between the [x] and [^v] buttons and show the bare frame line when there
      // is no title.
      EXPECT_EQ(screen_text(14, 5, c.w - 8), std::string(static_cast<std::size_t>(c.w - 8), '-'));
    } else {
      EXPECT_EQ(screen_text(c.left_bracket, 5, c.right_bracket - c.left_bracket + 1),
                "[" + title + "]");
    }
  }
}

TEST_F(MonitorWindows, ARedrawPaintsTheBackgroundEveryWindowBottomToTopTheTopOneActiveAndTheMenuBar) {
  poke_text(kMonitorTag, "MONITOR");
  game_call<GameFn::monitor_redraw>();
  EXPECT_EQ(rd8(kMonochromeTextPage), 0) << "nothing without a monitor";

  set_up_state();
  const std::uint32_t box = open_window(2, 3, 20, 5);
  MonitorWindow(box).kind().set(MonitorWindowKind::whole);
  const std::uint32_t lower = open_window(10, 5, 20, 6);
  const std::uint32_t upper = open_window(20, 6, 20, 6);
  // An outdated flag that the redraw has to clear, as `lower` is not the top window.
  MonitorWindow(lower).active().set(1);
  const std::uint32_t menu = guest_buffer(MonitorMenuItem::kBytes);
  poke_text(menu, "Menu");
  MonitorMenuItem(menu).name_length().set(4);
  // Appending to list 0 starts a new list, and the head it returns becomes the monitor's list of
  // menus.
  wr32(kMonitorMenus, game_call<GameFn::list_append>(0u, menu));

  game_call<GameFn::monitor_redraw>();
  // The row adds up to 1 + 4 + 66 + 7 + 2 = 80 cells, which puts the tag at column 71.
  EXPECT_EQ(screen_text(0, 0, 80), "\xDB" "Menu" + std::string(66, '\xDB') + "MONITOR\xDB\xDB");
  EXPECT_EQ(attribute_at(1, 0), kReverseVideo);
  EXPECT_EQ(attribute_at(0, 0), kNormalVideo);
  EXPECT_EQ(attribute_at(71, 0), kReverseVideo);
  EXPECT_EQ(screen_text(0, 20, 3), "\xB1\xB1\xB1");
  EXPECT_EQ(attribute_at(0, 20), kNormalVideo);
  EXPECT_EQ(screen_text(2, 3, 21), "a===================c") << "the box is drawn whole";
  EXPECT_EQ(screen_text(10, 5, 10), "1[x]------");
  EXPECT_EQ(screen_text(20, 6, 4), "1[x]") << "the top window lies over the lower one";
  EXPECT_EQ(char_at(30, 9), ' ') << "over the lower window's right frame line";
  EXPECT_EQ(attribute_at(10, 5), kNormalVideo);
  EXPECT_EQ(attribute_at(20, 6), kReverseVideo);
  EXPECT_EQ(MonitorWindow(box).active().get(), 0);
  EXPECT_EQ(MonitorWindow(lower).active().get(), 0);
  EXPECT_EQ(MonitorWindow(upper).active().get(), 1);
}

TEST_F(MonitorWindows, OpeningNeedsTheMonitorAndDestroyingFreesTheEntriesAndTheRecord) {
  // Kept to show that opening without a monitor gives up before it allocates anything.
  const std::size_t allocations = g_shell_fakes.allocs.size();
  EXPECT_EQ(game_call<GameFn::monitor_window_open>(1, 1, 20, 5, 0u), 0u);
  EXPECT_EQ(g_shell_fakes.allocs.size(), allocations);

  const MonitorState state(set_up_state());
  const std::uint32_t first = game_call<GameFn::monitor_window_open>(1, 1, 20, 5, 0u);
  const std::uint32_t second = game_call<GameFn::monitor_window_open>(5, 5, 20, 5, 0u);
  EXPECT_EQ(list_data(state.windows().get()), (std::vector<std::uint32_t>{first, second}));
  EXPECT_EQ(MonitorWindow(second).active().get(), 1) << "opening redraws";
  EXPECT_EQ(attribute_at(5, 5), kReverseVideo);

  const std::uint32_t entry_a = add_entry(first, 1, 1, "a", "1");
  const std::uint32_t entry_b = add_entry(first, 1, 2, "b", "2");
  // Faked to record which entries are freed and in what order. The entries therefore stay
  // allocated, and the heap check below looks only for the window records.
  neighbours_.fake(GameFn::monitor_entry_free, 1);
  game_call<GameFn::monitor_window_destroy>(first);
  EXPECT_EQ(neighbours_.calls_of(GameFn::monitor_entry_free),
            (std::vector<RecordedCall>{{GameFn::monitor_entry_free, {entry_a}},
                                       {GameFn::monitor_entry_free, {entry_b}}}));
  EXPECT_EQ(list_data(state.windows().get()), (std::vector<std::uint32_t>{second}));
  const std::vector<std::uint32_t> live = live_heap_addresses();
  EXPECT_EQ(std::count(live.begin(), live.end(), first), 0);
  EXPECT_EQ(std::count(live.begin(), live.end(), second), 1);
  EXPECT_TRUE(g_shell_fakes.bad_frees.empty());
}
