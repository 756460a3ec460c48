// The cursor stack of the dialogs and the busy cursor on the game clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/cursor_shape_state.h"
#include "game/records/game_clock.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/locations/cursor_test.h"

namespace {

using State = CursorShapeState;

// Loads both cursor sets before each test, so that a push has a start-up shape to show and the
// busy cursor has its frames.
class CursorStack : public CursorTest {
 protected:
  void SetUp() override {
    CursorTest::SetUp();
    start_cursors();
  }
  // 1 pushes a level, 0 pops one and a negative number only asks. The result is the depth after
  // the call.
  static std::int32_t push_pop(std::int32_t n) {
    return static_cast<std::int32_t>(game_call<GameFn::push_pop_cursor>(n));
  }
};

// Adds the busy cursor's controls: mode 1 arms it, 2 is the periodic step and 0 turns it off. The
// clock is a plain guest word, so time moves only when a test sets it.
class BusyCursor : public CursorStack {
 protected:
  static void set_clock(std::uint32_t time) { wr32(kGameClock, time); }
  static void busy(std::uint32_t mode) { game_call<GameFn::set_busy_cursor>(mode); }
  static MouseShape busy_frame(std::uint32_t frame) { return shape_of(State::busy_shape(frame)); }
};

TEST_F(CursorStack, APushStartsTheLevelWithTheStartUpShapeAndAPopRestoresShapeAndBusyDeadline) {
  const MouseShape shown{40, 30, -7, 12, 0x00A05000};
  set_mouse_shape(shown);
  // Marked as shown because a pop gives the deadline back only in that state; the next test covers
  // the other one.
  State::busy_shown.set(1);
  State::busy_deadline.set(4321);

  EXPECT_EQ(push_pop(1), 1);
  EXPECT_EQ(mouse_shape(), built_in_shape());
  EXPECT_EQ(State::busy_deadline.get(), 0) << "the new level has no armed busy cursor";
  EXPECT_EQ(shape_of(State::stack_shape(0)), shown);
  EXPECT_EQ(State::saved_deadline(0).get(), 4321);

  EXPECT_EQ(push_pop(0), 0);
  EXPECT_EQ(mouse_shape(), shown);
  EXPECT_EQ(State::busy_deadline.get(), 4321);
}

// The pop gives neither the saved 4321 nor the level's own 99, but 0: with no busy cursor on show,
// nothing stays armed.
TEST_F(CursorStack, ABusyDeadlineComesBackOnlyWhileTheBusyCursorIsShown) {
  State::busy_deadline.set(4321);
  push_pop(1);
  State::busy_deadline.set(99);

  push_pop(0);

  EXPECT_EQ(State::busy_deadline.get(), 0);
}

TEST_F(CursorStack, ANegativeArgumentAndAPopAtDepthZeroChangeNothing) {
  const MouseShape shown{40, 30, 1, 2, 0x00A05000};
  set_mouse_shape(shown);
  State::busy_deadline.set(77);

  EXPECT_EQ(push_pop(-1), 0);
  EXPECT_EQ(push_pop(0), 0);
  push_pop(1);
  EXPECT_EQ(push_pop(-5), 1);

  EXPECT_EQ(State::stack_depth.get(), 1);
  EXPECT_EQ(redraws(), 1u) << "only the push drew";
  // The push saved 77, which shows that the two calls before it left the deadline alone.
  EXPECT_EQ(State::saved_deadline(0).get(), 77);
}

// The stack has room for 20 levels. The push beyond them must end the game before it counts the
// level, so the depth stays at 20.
TEST_F(CursorStack, TheTwentyFirstPushEndsTheGame) {
  for (std::int32_t depth = 1; depth <= 20; ++depth) ASSERT_EQ(push_pop(1), depth);

  expect_game_end([] { push_pop(1); });

  EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{1, 0x4F468B, 0xFFFFFFFF}}));
  EXPECT_EQ(State::stack_depth.get(), 20);
}

TEST_F(CursorStack, PopsUnwindEveryLevelInTurn) {
  std::vector<MouseShape> shapes;
  for (std::int32_t level = 0; level < 20; ++level) {
    // Size, hot spot and image differ from level to level, so a pop that restored the wrong slot
    // would be noticed. Level 3, for example, is 13 wide with its hot spot at (3, -3).
    shapes.push_back({10 + level, 20, level, -level, 0x00A00000u + 0x1000u * level});
    set_mouse_shape(shapes.back());
    push_pop(1);
  }
  for (std::int32_t level = 19; level >= 0; --level) {
    // The pop returns the depth that remains, which is also the index of the slot it restored.
    EXPECT_EQ(push_pop(0), level);
    EXPECT_EQ(mouse_shape(), shapes[static_cast<std::size_t>(level)]);
  }
}

// Arming sets the deadline 100 units ahead, 1000 + 100 = 1100, and arming again does not push it
// back. A step acts only once the clock is past the deadline, not when it is equal.
TEST_F(BusyCursor, ShowsAfterItsDeadlineWhileVisibleAndCyclesItsFramesEveryHundredUnits) {
  const MouseShape under{40, 30, 3, 4, 0x00A05000};
  set_mouse_shape(under);
  set_clock(1000);
  busy(1);
  EXPECT_EQ(State::busy_deadline.get(), 1100);
  set_clock(1050);
  busy(1);
  EXPECT_EQ(State::busy_deadline.get(), 1100) << "an armed deadline stays";

  set_clock(1100);
  busy(2);
  EXPECT_EQ(mouse_shape(), under) << "not before the deadline has passed";
  EXPECT_EQ(State::busy_shown.get(), 0);

  set_clock(1101);
  busy(2);
  // The frame counter advances before drawing, so the cursor comes up with frame 1 rather than 0.
  EXPECT_EQ(mouse_shape(), busy_frame(1));
  EXPECT_EQ(shape_of(State::busy_saved_shape), under);
  EXPECT_EQ(State::busy_deadline.get(), 1201);

  std::vector<std::uint32_t> frames{State::busy_frame.get()};
  // Each round steps once at the deadline and once a unit later. The new deadline counts from the
  // clock at that step, hence old deadline + 1 + 100. After frame 14 the counter returns to 0, and
  // fifteen rounds lead back to frame 1.
  for (int step = 0; step < 15; ++step) {
    const auto deadline = static_cast<std::uint32_t>(State::busy_deadline.get());
    set_clock(deadline);
    busy(2);
    EXPECT_EQ(State::busy_frame.get(), frames.back()) << "not at the deadline itself";
    set_clock(deadline + 1);
    busy(2);
    frames.push_back(State::busy_frame.get());
    EXPECT_EQ(mouse_shape(), busy_frame(frames.back()));
    EXPECT_EQ(State::busy_deadline.get(), static_cast<std::int32_t>(deadline + 101));
  }
  EXPECT_EQ(frames,
            (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0, 1}));
  EXPECT_EQ(shape_of(State::busy_saved_shape), under) << "saved once, when it came up";

  // Turning it off brings back the shape saved when the busy cursor came up, not a previous frame.
  busy(0);
  EXPECT_EQ(mouse_shape(), under);
  EXPECT_EQ(State::busy_shown.get(), 0);
  EXPECT_EQ(State::busy_deadline.get(), 0);
}

TEST_F(BusyCursor, AHiddenCursorKeepsTheDeadlineUntilAStepFindsItVisible) {
  set_clock(1000);
  busy(1);
  // At 2000 the deadline of 1100 is long past, but a step with the cursor hidden must neither show
  // the busy cursor nor use up the deadline.
  cursor_visible_ = false;
  set_clock(2000);
  busy(2);
  EXPECT_EQ(State::busy_shown.get(), 0);
  EXPECT_EQ(State::busy_deadline.get(), 1100);

  cursor_visible_ = true;
  busy(2);
  EXPECT_EQ(mouse_shape(), busy_frame(1));
  // Counted from the clock at the step that showed it, 2000 + 100, not from the old deadline.
  EXPECT_EQ(State::busy_deadline.get(), 2100);
}

TEST_F(BusyCursor, OffWhileOnlyArmedClearsTheDeadlineAndDrawsNothing) {
  set_clock(1000);
  busy(1);
  const std::size_t shows = redraws();

  busy(0);

  EXPECT_EQ(State::busy_deadline.get(), 0);
  EXPECT_EQ(redraws(), shows);
}

TEST_F(BusyCursor, OnlyTheLowByteIsTheModeAndOtherModesDoNothing) {
  set_clock(1000);
  // The low byte of 0x301 is 1, so this arms the cursor.
  busy(0x301);
  EXPECT_EQ(State::busy_deadline.get(), 1100);
  // Long past the deadline, so that a mode wrongly taken for a step would show the busy cursor.
  set_clock(5000);
  busy(3);
  busy(0xFF);
  EXPECT_EQ(State::busy_shown.get(), 0);
  EXPECT_EQ(State::busy_deadline.get(), 1100);
}

TEST_F(BusyCursor, AStepThatIsNotDueCallsNothing) {
  // Start-up has already made calls and allocations, so the test compares with the counts from
  // here.
  const std::size_t calls = neighbour_calls().size();
  const std::size_t allocations = g_shell_fakes.allocs.size();
  set_clock(1000);
  busy(2);  // not armed
  busy(1);
  busy(2);  // armed, not due
  // Five units before a deadline close to the largest signed number; not due either.
  set_clock(0x7FFFFFF0);
  State::busy_deadline.set(0x7FFFFFF5);
  busy(2);

  EXPECT_EQ(neighbour_calls().size(), calls);
  EXPECT_EQ(g_shell_fakes.allocs.size(), allocations);
}

TEST_F(BusyCursor, TheDeadlineRunsOnAcrossTheClocksWrap) {
  // 0xFFFFFFC0 + 100 passes 2^32 and leaves 0x24. Compared as unsigned numbers, 0xFFFFFFF0 would
  // already be past that and the cursor would come up early; read as signed it is -16, still
  // before 36. The clock has to reach 0x25.
  set_clock(0xFFFFFFC0);
  busy(1);
  EXPECT_EQ(State::busy_deadline.get(), 0x24);

  set_clock(0xFFFFFFF0);
  busy(2);
  EXPECT_EQ(State::busy_shown.get(), 0);
  set_clock(0x25);
  busy(2);
  EXPECT_EQ(State::busy_shown.get(), 1);
}

}  // namespace
