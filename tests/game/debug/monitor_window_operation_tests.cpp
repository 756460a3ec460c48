/*
 * Exercises the operations on a monitor window: zooming, minimizing, reordering, activating,
 * dragging and closing. Each test opens its windows on a newly set-up state, runs an operation and
 * reads the result from the window records, the window list or the recorded calls. The list runs
 * from back to front, so its last window is the one on top. A drag runs to its end inside a single
 * call, taking scripted mouse steps until one comes with no button held.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/debug/debug_console.h"
#include "game/debug/monitor_records.h"
#include "game/debug/monitor_window.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/debug/monitor_test.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

class MonitorWindowOperations : public MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    set_up_state();
  }

  std::vector<std::uint32_t> windows() const { return list_data(monitor_state().windows().get()); }

  static std::array<std::int32_t, 4> placement(std::uint32_t address) {
    const MonitorWindow window(address);
    return {window.x().get(), window.y().get(), window.w().get(), window.h().get()};
  }

  // Counts the screen's redraws, which are not drawn.
  std::size_t redraws() const { return neighbours_.calls_of(GameFn::monitor_redraw).size(); }
  // With the redraw faked, a drag leaves a plain count of calls, which tells a real change from an
  // idle pass.
  void count_redraws() { neighbours_.fake(GameFn::monitor_redraw, 0); }
};

}  // namespace

TEST_F(MonitorWindowOperations, ZoomingAMinimizedWindowRestoresItAndZoomingAgainFillsTheScreen) {
  const std::uint32_t window = open_window(10, 5, 20, 8);
  game_call<GameFn::monitor_window_minimize>(window);
  game_call<GameFn::monitor_window_zoom>(window);
  EXPECT_EQ(MonitorWindow(window).minimized().get(), 0);
  EXPECT_EQ(placement(window), (std::array{10, 5, 20, 8}));
  // No longer minimized, the window is now enlarged. It starts at row 1 to leave row 0 to the menu
  // bar, and since `w` and `h` reach to the far frame lines, 0 + 79 and 1 + 23 are the last column
  // and row.
  game_call<GameFn::monitor_window_zoom>(window);
  EXPECT_EQ(placement(window), (std::array{0, 1, 79, 23}));
}

TEST_F(MonitorWindowOperations, MinimizingSendsAWindowToTheBackAndTheOneBelowBecomesActive) {
  const std::uint32_t a = open_window(1, 2, 20, 8);
  const std::uint32_t b = open_window(5, 4, 20, 8);
  const std::uint32_t c = open_window(9, 6, 20, 8);
  // This marks the top window `c` as active, so the 0 expected after minimizing it is a real
  // change.
  game_call<GameFn::monitor_redraw>();
  game_call<GameFn::monitor_window_minimize>(c);
  EXPECT_EQ(windows(), (std::vector<std::uint32_t>{c, a, b}));
  EXPECT_EQ(MonitorWindow(b).active().get(), 1);
  EXPECT_EQ(MonitorWindow(c).active().get(), 0);

  // Cycling brings the backmost window to the top: {c, a, b} becomes {a, b, c}.
  game_call<GameFn::monitor_window_cycle>();
  EXPECT_EQ(windows(), (std::vector<std::uint32_t>{a, b, c}));
  game_call<GameFn::monitor_window_to_front>(a);
  EXPECT_EQ(windows(), (std::vector<std::uint32_t>{b, c, a}));
  game_call<GameFn::monitor_window_to_back>(c);
  EXPECT_EQ(windows(), (std::vector<std::uint32_t>{c, b, a}));
}

TEST_F(MonitorWindowOperations, ActivatingDrawsAnActiveWindowAndBringsAnInactiveOneForward) {
  neighbours_.fake(GameFn::debug_monitor_draw_window, 2);
  neighbours_.fake(GameFn::monitor_window_draw_frame, 2);
  neighbours_.fake(GameFn::monitor_window_to_front, 1);
  const std::uint32_t window = open_window(1, 2, 20, 8);
  const MonitorWindow w(window);
  const struct {
    std::int32_t active;
    MonitorWindowKind kind;
    RecordedCall call;
  } cases[] = {
      {1, MonitorWindowKind::whole, {GameFn::debug_monitor_draw_window, {window, 1}}},
      {1, MonitorWindowKind::entries, {GameFn::monitor_window_draw_frame, {window, 1}}},
      {1, MonitorWindowKind::console, {GameFn::monitor_window_draw_frame, {window, 1}}},
      {0, MonitorWindowKind::whole, {GameFn::monitor_window_to_front, {window}}},
  };
  for (const auto& c : cases) {
    w.active().set(c.active);
    w.kind().set(c.kind);
    neighbours_.clear();
    game_call<GameFn::monitor_window_activate>(window);
    // Asking for all three functions at once also shows that the other two were not called.
    EXPECT_EQ(neighbours_.calls_among({GameFn::debug_monitor_draw_window,
                                       GameFn::monitor_window_draw_frame,
                                       GameFn::monitor_window_to_front}),
              std::vector<RecordedCall>{c.call});
  }
}

// A window 79 wide fits only at column 0. The first pass redraws, since
// the last position starts at (0, 0); then only a change does.
TEST_F(MonitorWindowOperations, AMoveDragKeepsToTheScreenAndRedrawsOnChangesOnly) {
  const std::uint32_t window = open_window(0, 5, 79, 10);
  count_redraws();
  // Grabbed at (10, 5), the window stays 10 columns and 0 rows from the mouse. Column 40 asks for
  // x = 30 but is held at 79 - 79 = 0, so nothing changes. Row 7 moves y to 7, and row 22 is held
  // at 24 - 10 = 14.
  script_mouse({mouse_on(10, 5, 1, 1), mouse_on(10, 5, 1, 1), mouse_on(40, 5, 1, 1),
                mouse_on(40, 7, 1, 1), mouse_on(40, 22, 1, 1), mouse_on(40, 22, 0, 0)});
  game_call<GameFn::monitor_window_move_drag>(window);
  EXPECT_EQ(placement(window), (std::array{0, 14, 79, 10}));
  EXPECT_EQ(redraws(), 3u);
  EXPECT_EQ(mouse_steps_left(), 0u);

  // Left and up it stops at column 0 and below the menu bar.
  const std::uint32_t narrow = open_window(20, 5, 20, 8);
  // The window is held 5 columns in, so the mouse at (2, 0) asks for (-3, 0) and gets (0, 1).
  script_mouse({mouse_on(25, 5, 1, 1), mouse_on(2, 0, 1, 1), mouse_on(2, 0, 0, 0)});
  game_call<GameFn::monitor_window_move_drag>(narrow);
  EXPECT_EQ(placement(narrow), (std::array{0, 1, 20, 8}));
}

TEST_F(MonitorWindowOperations, AResizeDragReachesEightByTwoAndTheScreensEdge) {
  const std::uint32_t window = open_window(10, 5, 30, 10);
  count_redraws();
  // The mouse gives the far corner: (12, 6) would make the size 12 - 10 = 2 by 6 - 5 = 1, which is
  // raised to 8 by 2.
  script_mouse({mouse_on(40, 15, 1, 1), mouse_on(12, 6, 1, 1), mouse_on(12, 6, 1, 1),
                mouse_on(12, 6, 0, 0)});
  game_call<GameFn::monitor_window_resize_drag>(window);
  EXPECT_EQ(placement(window), (std::array{10, 5, 8, 2}));
  EXPECT_EQ(redraws(), 2u);

  // The mouse asks for 95 - 10 = 85 by 26 - 5 = 21 and gets 80 - 10 = 70 by 24 - 5 = 19.
  script_mouse({mouse_on(40, 15, 1, 1), mouse_on(95, 26, 1, 1), mouse_on(95, 26, 0, 0)});
  game_call<GameFn::monitor_window_resize_drag>(window);
  EXPECT_EQ(placement(window), (std::array{10, 5, 70, 19}));
}

TEST_F(MonitorWindowOperations, OnlyClosingAnEditedWindowAsksAndAYesStoresItsEntries) {
  neighbours_.fake(GameFn::monitor_entries_store, 1);
  const struct {
    std::uint8_t edited;
    std::uint8_t answer;
    bool asked, stored;
  } cases[] = {{0, 1, false, false}, {1, 0, true, false}, {1, 1, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.edited} << " " << int{c.answer});
    // The answer goes back through the address in the second argument; the return value is 0 even
    // for a yes. The fake is set anew in each round because it refers to that round's `c`.
    neighbours_.fake(GameFn::debug_monitor_question_box, 2, [&c](const RecordedCall& call) {
      EXPECT_EQ(call.arguments[0], 0x4F2E5Bu);
      wr8(call.arguments[1], c.answer);
      return 0u;
    });
    neighbours_.clear();
    const std::uint32_t window = open_window(10, 5, 30, 10);
    MonitorWindow(window).edited().set(c.edited);
    game_call<GameFn::monitor_window_close>(window);
    EXPECT_EQ(neighbours_.calls_of(GameFn::debug_monitor_question_box).size(), c.asked ? 1u : 0u);
    const std::vector<RecordedCall> stores =
        c.stored ? std::vector<RecordedCall>{{GameFn::monitor_entries_store, {window}}}
                 : std::vector<RecordedCall>{};
    EXPECT_EQ(neighbours_.calls_of(GameFn::monitor_entries_store), stores);
    // The window goes in all three cases: a no only leaves the entries unstored.
    EXPECT_TRUE(windows().empty());
  }
}

TEST_F(MonitorWindowOperations, ClosingTheConsoleFreesItsPageAndLaterPrintsGoToTheScreen) {
  GameFunctionFakes real_print;
  real_print.install(GameFn::debug_printf, &game_function<&debug_printf>);
  wr32(kDebugFlag, 1);
  // Taken before the console and its page exist, so the later comparison shows that nothing of
  // either window stays allocated.
  const std::vector<std::uint32_t> before = live_heap_addresses();
  const std::uint32_t console = game_call<GameFn::monitor_window_open>(3, 2, 40, 10, 0u);
  MonitorWindow(console).kind().set(MonitorWindowKind::console);
  wr32(kDebugConsoleWindow, console);
  const std::uint32_t page = game_call<GameFn::mem_alloc>(kTextPageBytes, 0u, 0u, 0u);
  wr32(kDebugPageOverride, page);
  const std::uint32_t other = open_window(30, 10, 20, 8);
  game_call<GameFn::monitor_redraw>();

  // A print while another window is on top brings the console forward.
  game_call<GameFn::debug_printf>(guest_text("first"));
  EXPECT_EQ(windows(), (std::vector<std::uint32_t>{other, console}));
  // Characters and attributes alternate in the page. The attribute after 'f' is 0 and ends the
  // string, so one letter is all that can be read this way.
  EXPECT_EQ(peek_text(page), std::string("f"));

  game_call<GameFn::monitor_window_close>(console);
  EXPECT_EQ(rd32(kDebugConsoleWindow), 0u);
  EXPECT_EQ(rd32(kDebugPageOverride), 0u);
  EXPECT_EQ(g_shell_fakes.frees.back(), (FreeCall{page, 0, 1120}));
  game_call<GameFn::monitor_window_destroy>(other);
  EXPECT_EQ(live_heap_addresses(), before);

  fill_screen(0, 0);
  game_call<GameFn::debug_printf>(guest_text("later"));
  // The print position carries over from the page to the screen: the five letters of "first" left
  // it at column 5.
  EXPECT_EQ(screen_text(5, 0, 5), "later");
  EXPECT_TRUE(overrun_heap_blocks().empty());
}
