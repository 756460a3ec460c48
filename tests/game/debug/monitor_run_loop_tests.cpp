/*
 * Drives the monitor's run loop with scripted mouse steps and keys, and checks its result, the
 * window list and the calls it makes. A test opens its windows, redraws, scripts the input and
 * calls run, whose script must contain something that leaves the loop: a click at the bar's right
 * end, or a key while the console is on top. The last two tests skip the loop and ask directly
 * which entry lies under the mouse. Screen cells are 8 pixels wide and 19 high throughout.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/debug/debug_console.h"
#include "game/debug/monitor_records.h"
#include "game/debug/monitor_window.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/poll.h"
#include "tests/game/debug/monitor_test.h"

namespace {

// A set-up monitor whose run loop reads the scripted mouse: the mouse
// record's start, the release wait and the graphics cursor are faked, and
// so are the menu bar's click and the entry's flash and editor.
class MonitorRunLoop : public MonitorTest {
 protected:
  // The neighbours are faked after the monitor is set up. The flash and the editor record two
  // arguments, the window and the entry.
  void SetUp() override {
    MonitorTest::SetUp();
    set_up_state();
    for (const GameFn fn : {GameFn::mouse_input_init, GameFn::mouse_wait_released,
                            GameFn::debug_monitor_menu_bar_click, GameFn::hide_mouse_cursor,
                            GameFn::show_mouse_cursor})
      neighbours_.fake(fn, 1);
    neighbours_.fake(GameFn::debug_monitor_flash_entry, 2);
    neighbours_.fake(GameFn::debug_monitor_edit_entry, 2);
  }

  // A console window at the bottom, its page blank.
  std::uint32_t open_console() {
    // Tests that need the console below other windows must call this first, since a window opened
    // later lies on top.
    const std::uint32_t console = open_window(3, 2, 40, 10, "Console");
    MonitorWindow(console).kind().set(MonitorWindowKind::console);
    wr32(kDebugConsoleWindow, console);
    wr32(kDebugPageOverride, guest_buffer(kTextPageBytes));
    return console;
  }

  // Wraps the loop so that the running flag is checked on each way out, early returns included.
  static std::uint32_t run() {
    const std::uint32_t result = game_call<GameFn::debug_monitor_run>();
    EXPECT_EQ(kMonitorRunning.get(), 0u);
    return result;
  }

  // The columns of the clicks that reached the menu bar, in order. The faked bar does nothing, so
  // a click there opens no menu.
  std::vector<std::uint32_t> bar_clicks() const {
    std::vector<std::uint32_t> columns;
    for (const RecordedCall& call : neighbours_.calls_of(GameFn::debug_monitor_menu_bar_click))
      columns.push_back(call.arguments[0]);
    return columns;
  }

  static MouseStep idle() { return mouse_on(0, 24, 0, 0); }
  static MouseStep click(std::int32_t column, std::int32_t row) {
    return mouse_on(column, row, 1, 1);
  }
  static MouseStep released(std::int32_t column, std::int32_t row) {
    return mouse_on(column, row, 0, 0);
  }
  // The click at the menu bar's right end that leaves the loop.
  static MouseStep leave() { return click(79, 0); }

  // The windows from bottom to top: the last one is in front.
  std::vector<std::uint32_t> windows() const { return list_data(monitor_state().windows().get()); }
};

}  // namespace

TEST_F(MonitorRunLoop, AKeyLeavesWhileTheConsoleIsOnTopAndIsSwallowedOtherwise) {
  const std::uint32_t console = open_console();
  game_call<GameFn::monitor_redraw>();
  script_mouse({idle()});
  script_keys({'a'});
  // Replaces the plain fake to look at the flag from inside the loop: it must already be set when
  // the mouse is started.
  neighbours_.fake(GameFn::mouse_input_init, 1, [](const RecordedCall&) {
    EXPECT_EQ(kMonitorRunning.get(), 1u);
    return 0u;
  });
  // Only the low byte is compared: leaving by a key answers 256, whose low byte is 0, while
  // leaving by the bar answers 1.
  EXPECT_EQ(run() & 0xFF, 0u);
  EXPECT_EQ(neighbours_.calls_of(GameFn::hide_mouse_cursor).size(), 1u);
  EXPECT_EQ(neighbours_.calls_of(GameFn::show_mouse_cursor).size(), 1u);

  // With another window above the console, keys no longer leave the loop.
  open_window(10, 5, 20, 8);
  game_call<GameFn::monitor_redraw>();
  // Four passes for the four keys below. The click at column 72 stays in the loop and the one at
  // 73 leaves it, which fixes where the leaving part of the bar begins; both are still passed to
  // the bar.
  script_mouse({idle(), idle(), click(72, 0), click(73, 0)});
  script_keys({'a', 'b', 'c', 'd'});
  EXPECT_EQ(run(), 1u);
  EXPECT_EQ(bar_clicks(), (std::vector<std::uint32_t>{72, 73}));
  EXPECT_EQ(keys_left(), 0u);
  EXPECT_EQ(mouse_steps_left(), 0u);
  EXPECT_EQ(windows().front(), console);
}

// An idle monitor must not keep a core busy: every pass that stays in the
// loop ends with the waiting poll, which sleeps while nothing new comes.
TEST_F(MonitorRunLoop, EveryPassThatStaysEndsWithTheWaitingPoll) {
  open_console();
  game_call<GameFn::monitor_redraw>();
  script_mouse({idle(), idle(), idle()});
  // Zero stands for no key. The first two passes stay and poll, and the third leaves on 'a'
  // without polling, hence two polls for three steps.
  script_keys({0, 0, 'a'});
  std::size_t waiting_polls = 0;
  watch_waiting_polls([&waiting_polls] { ++waiting_polls; });
  run();
  watch_waiting_polls(nullptr);
  EXPECT_EQ(waiting_polls, 2u);
  EXPECT_EQ(keys_left(), 0u);
}

TEST_F(MonitorRunLoop, WithoutMonitorOrWindowItReturnsAtOnce) {
  // The monitor exists here but has no window yet; the second call has a window but no monitor.
  // Neither gets as far as starting the mouse.
  EXPECT_EQ(run(), 0u) << "no window";
  open_window(10, 5, 20, 8);
  wr32(kMonitorStatePointer, 0);
  EXPECT_EQ(run(), 0u) << "no monitor";
  EXPECT_TRUE(neighbours_.calls_of(GameFn::mouse_input_init).empty());
}

TEST_F(MonitorRunLoop, MouseRowsBelowTheScreenOpenNoMenu) {
  open_console();
  game_call<GameFn::monitor_redraw>();
  // Given in pixels: 475 / 19 = 25, one past the last row, 24, and 479 is the last line of a
  // 480-line screen. The presses must be ignored, so the loop runs on until the key.
  script_mouse({{3, 475, 1, 1}, {80, 479, 1, 1}, idle()});
  script_keys({0, 0, 'q'});
  // The full result of leaving by a key.
  EXPECT_EQ(run(), 256u);
  EXPECT_TRUE(bar_clicks().empty());
}

TEST_F(MonitorRunLoop, AFirstClickOnAnotherWindowOnlyBringsItForward) {
  open_window(2, 3, 20, 8);
  const std::uint32_t front = open_window(30, 3, 20, 8);
  game_call<GameFn::monitor_redraw>();
  // Twice the close box of the window below: it comes forward, then closes.
  script_mouse({click(4, 3), released(4, 3), click(4, 3), leave()});
  EXPECT_EQ(run(), 1u);
  EXPECT_EQ(windows(), (std::vector<std::uint32_t>{front}));

  // A minimized window comes forward restored; its bar's first click does
  // nothing more.
  const std::uint32_t minimized = open_window(10, 10, 20, 8, "Small");
  game_call<GameFn::monitor_window_minimize>(minimized);
  const MonitorWindow bar(minimized);
  // The click below is aimed at the bar's position, which means nothing unless the window was
  // really minimized, so the test stops here if it was not.
  ASSERT_EQ(bar.minimized().get(), 1);
  script_mouse({click(bar.bar_column().get() + 1, bar.bar_row().get()), released(0, 24), leave()});
  EXPECT_EQ(run(), 1u);
  EXPECT_EQ(bar.minimized().get(), 0);
  EXPECT_EQ(windows().back(), minimized);
  // The window is back at the column where it was opened.
  EXPECT_EQ(bar.x().get(), 10);
}

// Entries windows close; whole and console windows stay open, whatever is clicked on their frame
// at that spot.
TEST_F(MonitorRunLoop, TheCloseBoxClosesOrdinaryWindowsOnly) {
  const struct {
    MonitorWindowKind kind;
    bool closed;
  } cases[] = {{MonitorWindowKind::entries, true},
               {MonitorWindowKind::whole, false},
               {MonitorWindowKind::console, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    const std::uint32_t window = open_window(10, 5, 20, 8);
    MonitorWindow(window).kind().set(c.kind);
    game_call<GameFn::monitor_redraw>();
    // The window starts at column 10, so its close box is at 12 on the top row.
    script_mouse({click(12, 5), leave()});
    EXPECT_EQ(run(), 1u);
    EXPECT_EQ(windows().empty(), c.closed);
    // A window that stayed open is removed by hand, so that the next case again starts with an
    // empty list.
    if (!c.closed) game_call<GameFn::monitor_window_destroy>(window);
  }
}

TEST_F(MonitorRunLoop, TheScrollArrowsStepByOneBetweenZeroAndOneHundred) {
  neighbours_.fake(GameFn::debug_monitor_scroll_state, 1);
  neighbours_.fake(GameFn::monitor_window_activate, 1);
  const std::uint32_t window = open_window(10, 5, 20, 8);
  const MonitorWindow w(window);
  game_call<GameFn::monitor_redraw>();
  // The window's right edge is column 30 and its bottom row 13. The vertical arrows sit on column
  // 30 at rows 6 and 12, the horizontal ones on row 13 at columns 11 and 28. Thus 50 goes to 49
  // and 99 to 100, while 0 and 100 stay put at the ends.
  const struct {
    std::int32_t column, row;
    bool vertical;
    std::int32_t from, to;
  } cases[] = {
      {30, 6, true, 0, 0},     {30, 6, true, 50, 49}, {30, 12, true, 100, 100},
      {30, 12, true, 99, 100}, {11, 13, false, 0, 0}, {28, 13, false, 100, 100},
      {28, 13, false, 7, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.column << ", " << c.row << " from " << c.from);
    const GuestField<std::int32_t> percent =
        c.vertical ? w.vertical_percent() : w.horizontal_percent();
    percent.set(c.from);
    neighbours_.clear();
    script_mouse({click(c.column, c.row), leave()});
    run();
    EXPECT_EQ(percent.get(), c.to);
    // Both calls are expected even when the percentage was already at its limit, first the scroll
    // state and then the activation.
    EXPECT_EQ(neighbours_.calls_among(
                  {GameFn::debug_monitor_scroll_state, GameFn::monitor_window_activate}),
              (std::vector<RecordedCall>{{GameFn::debug_monitor_scroll_state, {window}},
                                         {GameFn::monitor_window_activate, {window}}}));
  }
}

TEST_F(MonitorRunLoop, ASingleClickFlashesAnEntryAndADoubleClickEditsIt) {
  const std::uint32_t window = open_window(10, 5, 20, 8);
  const std::uint32_t entry = add_entry(window, 2, 1, "ab", "xyz");
  game_call<GameFn::monitor_redraw>();
  // The entry at (2, 1) of the window at (10, 5) starts at column 12 on row 6, so column 13 lies
  // inside it.
  MouseStep double_click = click(13, 6);
  double_click.double_click = 1;
  script_mouse({click(13, 6), double_click, leave()});
  EXPECT_EQ(run(), 1u);
  // The double click is a press as well: it flashes the entry once more and then opens the editor.
  EXPECT_EQ(neighbours_.calls_among(
                {GameFn::debug_monitor_flash_entry, GameFn::debug_monitor_edit_entry}),
            (std::vector<RecordedCall>{{GameFn::debug_monitor_flash_entry, {window, entry}},
                                       {GameFn::debug_monitor_flash_entry, {window, entry}},
                                       {GameFn::debug_monitor_edit_entry, {window, entry}}}));
}

// The entry at (2, 1) of a window at (10, 5) with label "ab" and text "xyz"
// spans columns 12 to 18 on row 6.
TEST_F(MonitorRunLoop, AnEntrysSpanEndsAfterItsTextAndNeverOnTheRightFrame) {
  const std::uint32_t window = open_window(10, 5, 20, 8);
  const std::uint32_t entry = add_entry(window, 2, 1, "ab", "xyz");
  const std::uint32_t wide = add_entry(window, 15, 3, "", "0123456789ABCDEFGHIJ");
  const std::uint32_t scrolled = add_entry(window, 2, 4, "", "abcdef");
  const std::uint32_t long_label = add_entry(window, 8, 5, "label", "");
  MonitorWindow(window).column_offset().set(0);
  const struct {
    std::int32_t column, row;
    std::uint32_t entry;
  } cases[] = {
      {12, 6, entry},    {18, 6, entry},       {11, 6, 0},           {19, 6, 0},
      {12, 7, 0},        {29, 8, wide},        {30, 8, 0},           {25, 8, wide},
      {18, 9, scrolled}, {23, 10, long_label}, {24, 10, long_label}, {25, 10, 0},
  };
  const MonitorMouse mouse = MonitorMouse::current();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.column << ", " << c.row);
    // The last pixel of the column and the first line of the row, so a wrong cell size or rounding
    // would land in a neighbouring cell.
    mouse.x().set(c.column * 8 + 7);
    mouse.y().set(c.row * 19);
    EXPECT_EQ(game_call<GameFn::monitor_entry_at_mouse>(window), c.entry);
  }
  // Scrolled 5 columns right, the entry at column 2 starts left of the
  // window: its span is cut by as much at both ends.
  MonitorWindow(window).column_offset().set(5);
  mouse.y().set(9 * 19);
  mouse.x().set(10 * 8);
  EXPECT_EQ(game_call<GameFn::monitor_entry_at_mouse>(window), scrolled);
  // The start is now 10 + 2 - 5 = 7 and the last column 7 + 6 = 13, so 14 misses although it would
  // hit without scrolling.
  mouse.x().set(14 * 8);
  EXPECT_EQ(game_call<GameFn::monitor_entry_at_mouse>(window), 0u);
}

// The window at (10, 5) of height 4 shows content rows 1 to 3 below its
// row offset: an entry scrolled onto a frame line is hidden and takes no
// click there, where the frame's own controls lie.
TEST_F(MonitorRunLoop, AnEntryOnARowTheViewDoesNotShowIsNeverHit) {
  const std::uint32_t window = open_window(10, 5, 20, 4);
  const std::uint32_t first = add_entry(window, 2, 1, "", "first");
  const std::uint32_t last = add_entry(window, 2, 4, "", "last");
  // An entry's screen row is 5 plus its own row minus the offset. Unscrolled, the first lies on 6
  // and the last on 9, the bottom frame. With an offset of 1 the first moves to 5, the top frame,
  // and the last to 8, where it can be hit.
  const struct {
    std::int32_t row_offset, row;
    std::uint32_t entry;
  } cases[] = {
      {0, 6, first}, {0, 9, 0}, {1, 5, 0}, {1, 8, last},
  };
  const MonitorMouse mouse = MonitorMouse::current();
  // Column 13 lies inside both entries, which start at 12, so the row alone decides.
  mouse.x().set(13 * 8);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row_offset << ", " << c.row);
    MonitorWindow(window).row_offset().set(c.row_offset);
    mouse.y().set(c.row * 19);
    EXPECT_EQ(game_call<GameFn::monitor_entry_at_mouse>(window), c.entry);
  }
}
