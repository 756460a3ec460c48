/*
 * Polls a mouse record in guest memory while the mouse layer below it is replaced by recording
 * fakes. A test queues presses and releases, sets the held buttons and the clock, runs a guest
 * function on the record, and then compares the record's fields and the calls that reached the
 * layer. Queued answers are used up by the first query for their flags, so a press has to be
 * queued again for each poll that should see it. Besides polling, the tests cover the double
 * click, flushing, waiting for release, setup, and moving or hiding the cursor.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <ostream>
#include <tuple>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/debug/monitor_records.h"
#include "game/debug/mouse_input.h"
#include "game/records/game_clock.h"
#include "game/screen/mouse_state.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/debug/debug_test.h"
#include "tests/game/support/game_call_recorder.h"

namespace {

constexpr std::uint32_t kLeft = 1;
constexpr std::uint32_t kRight = 2;
constexpr std::uint32_t kBoth = 3;

// What a press or release query answers for a button flag: the count since
// the last query and the position and time of the last one.
struct QueryAnswer {
  std::uint16_t count;
  std::uint16_t x, y;
  std::uint32_t time;
};

// The mouse layer faked from its contracts: the queries answer what the test
// queued for their flags once (a query resets the driver's counter), the
// count in ax with the upper half of eax undefined, x and y as 16-bit stores
// and the time as a 32-bit store; every call is recorded. The game clock,
// the buttons held and the pointer are the layer's globals.
class MouseInputRecord : public DebugTest {
 protected:
  // The query fakes read the fixture's maps at call time, so a test can queue answers after SetUp.
  // The number given to each fake is how many arguments the recorder keeps, which the expectations
  // on whole calls rely on.
  void SetUp() override {
    DebugTest::SetUp();
    recorder_.fake(GameFn::mouse_button_presses, 4,
                   [this](const RecordedCall& call) { return answer(presses_, call); });
    recorder_.fake(GameFn::mouse_button_releases, 4,
                   [this](const RecordedCall& call) { return answer(releases_, call); });
    recorder_.fake(GameFn::mouse_cursor_visible, 0,
                   [this](const RecordedCall&) { return cursor_visible_; });
    for (const GameFn f : {GameFn::mouse_set_position, GameFn::mouse_set_x_range,
                           GameFn::mouse_set_y_range})
      recorder_.fake(f, 2);
    recorder_.fake(GameFn::show_mouse_cursor, 0);
    recorder_.fake(GameFn::hide_mouse_cursor, 0);
    // Changes the held buttons as if the user had let go inside the monitor, so a test can tell
    // whether the poll reads them again afterwards.
    recorder_.fake(GameFn::debug_monitor_run, 0, [this](const RecordedCall&) {
      wr32(kButtonsHeld, buttons_after_monitor_);
      return 0u;
    });
  }

  // Queues one press under exactly these flags: a press for kBoth is not found by a query for
  // kLeft. Queuing again for the same flags replaces an answer that has not been fetched.
  void press(std::uint32_t flags, std::uint16_t x, std::uint16_t y, std::uint32_t time) {
    presses_[flags] = {1, x, y, time};
  }
  void release(std::uint32_t flags) { releases_[flags] = {1, 0, 0, 0}; }
  static void hold(std::uint32_t buttons) { wr32(kButtonsHeld, buttons); }

  // One poll at game-clock time `now`, over a stack of stale bytes.
  void read_at(std::uint32_t now) {
    constexpr std::uint32_t kStaleStackBytes = 256;
    // The fake queries leave their outputs alone when nothing is queued, so a poll that used such
    // an output would pick up A5h bytes from here instead of a harmless zero.
    poke_bytes(g_cpu.esp - kStaleStackBytes, std::vector<std::uint8_t>(kStaleStackBytes, 0xA5));
    wr32(kGameClock, now);
    game_call<GameFn::mouse_input_read>(input_.address());
  }

  std::size_t calls_of(GameFn function) const { return recorder_.calls_of(function).size(); }

  const MouseInput input_{guest_buffer(kMouseInputBytes)};
  std::map<std::uint32_t, QueryAnswer> presses_, releases_;
  std::uint32_t cursor_visible_ = 1;
  std::uint32_t buttons_after_monitor_ = 0;
  // Declared last and so destroyed first, before the maps and values that its callbacks reach
  // through the fixture. A member used by a callback belongs above it.
  GameCallRecorder recorder_;

 private:
  static std::uint32_t answer(std::map<std::uint32_t, QueryAnswer>& queued,
                              const RecordedCall& call) {
    const auto [flags, x_out, y_out, time_out] =
        std::tuple{call.arguments[0], call.arguments[1], call.arguments[2], call.arguments[3]};
    const auto found = queued.find(flags);
    // No presses still gives a nonzero eax, so a caller that tests more than ax would see a press
    // here. The outputs stay unwritten.
    if (found == queued.end()) return 0xBEEF0000u;
    // Copied before the erase, which makes the iterator invalid.
    const QueryAnswer a = found->second;
    queued.erase(found);
    wr16(x_out, a.x);
    wr16(y_out, a.y);
    wr32(time_out, a.time);
    return 0xBEEF0000u | a.count;
  }
};

// What a poll leaves in the record.
struct PollResult {
  std::uint32_t buttons;
  std::int32_t x, y;
  std::int32_t left_presses, left_releases, right_presses, right_releases;
  std::uint32_t active, cursor_visible;
  friend bool operator==(const PollResult&, const PollResult&) = default;
  friend std::ostream& operator<<(std::ostream& out, const PollResult& r) {
    return out << "{buttons " << r.buttons << ", at " << r.x << "," << r.y << ", counts "
               << r.left_presses << " " << r.left_releases << " " << r.right_presses << " "
               << r.right_releases << ", active " << r.active << ", visible " << r.cursor_visible
               << "}";
  }
};

// Leaves out the click time, the double click, the armed flag and the set-up flag; tests that
// depend on those check them separately.
PollResult poll_result(const MouseInput& input) {
  return {input.buttons().get(),        input.x().get(),
          input.y().get(),              input.left_presses().get(),
          input.left_releases().get(),  input.right_presses().get(),
          input.right_releases().get(), input.active().get(),
          input.cursor_visible().get()};
}

// The record's buttons are the ones held. If none is held but a press arrived, they become 1, even
// for the right button: two right presses with nothing held give buttons 1 and a right count of 2.
// Active is set by a press or by a held button.
TEST_F(MouseInputRecord, APollReportsCountsHeldButtonsAndTheLatestPressOrThePointer) {
  // As signed numbers this is the largest value and 80000000h the smallest, so the pair orders the
  // other way round than it would unsigned.
  constexpr std::uint32_t kEarly = 0x7FFFFFFF;
  constexpr std::uint32_t kLate = 0x80000000;  // before kEarly: press times compare signed
  struct Press {
    std::uint16_t count, x, y;
    std::uint32_t time;
  };
  struct Case {
    const char* what;
    Press left, right;
    std::uint32_t left_releases, held, cursor_visible;
    PollResult result;
  };
  // A row gives the left press, the right press, the left releases, the buttons held and the
  // cursor state, then the expected record in the order of PollResult. In the last row x is FFFFh
  // and must arrive as 65535, not as -1.
  const Case cases[] = {
      {"nothing: the pointer", {}, {}, 0, 0, 1, {0, 321, 123, 0, 0, 0, 0, 0, 1}},
      {"a click between two polls", {1, 100, 200, 50}, {}, 1, 0, 1,
       {1, 100, 200, 1, 1, 0, 0, 1, 1}},
      {"a left press still held", {1, 100, 200, 50}, {}, 0, 1, 0, {1, 100, 200, 1, 0, 0, 0, 1, 0}},
      {"a right click alone", {}, {2, 30, 40, 50}, 0, 0, 1, {1, 30, 40, 0, 0, 2, 0, 1, 1}},
      {"a button held without a press", {}, {}, 0, 2, 1, {2, 321, 123, 0, 0, 0, 0, 1, 1}},
      {"equal press times keep the left press", {1, 10, 20, 50}, {1, 30, 40, 50}, 0, 0, 1,
       {1, 10, 20, 1, 0, 1, 0, 1, 1}},
      {"a later right press wins", {1, 10, 20, 50}, {1, 30, 40, 51}, 0, 0, 1,
       {1, 30, 40, 1, 0, 1, 0, 1, 1}},
      {"an earlier right press loses", {1, 10, 20, 50}, {1, 30, 40, 49}, 0, 0, 1,
       {1, 10, 20, 1, 0, 1, 0, 1, 1}},
      {"a signed earlier right press loses", {1, 10, 20, kEarly}, {1, 30, 40, kLate}, 0, 0, 1,
       {1, 10, 20, 1, 0, 1, 0, 1, 1}},
      {"a signed later right press wins", {1, 10, 20, kLate}, {1, 30, 40, kEarly}, 0, 0, 1,
       {1, 30, 40, 1, 0, 1, 0, 1, 1}},
      {"positions are the press's 16 bits", {1, 0xFFFF, 0x8000, 50}, {}, 0, 0, 1,
       {1, 0xFFFF, 0x8000, 1, 0, 0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    presses_.clear();
    releases_.clear();
    // A count of zero is left out of the queue, so the fake writes no position for it and the poll
    // has to fall back on the other press or on the pointer.
    if (c.left.count != 0) presses_[kLeft] = {c.left.count, c.left.x, c.left.y, c.left.time};
    if (c.right.count != 0) presses_[kRight] = {c.right.count, c.right.x, c.right.y, c.right.time};
    if (c.left_releases != 0) release(kLeft);
    hold(c.held);
    cursor_visible_ = c.cursor_visible;
    wr32(kCursorX, 321);
    wr32(kCursorY, 123);
    poke_bytes(input_.address(), std::vector<std::uint8_t>(kMouseInputBytes, 0));
    // Starts at 1 so that the case without any input proves that the poll clears it.
    input_.active().set(1);
    recorder_.clear();
    read_at(1000);
    EXPECT_EQ(poll_result(input_), c.result);
    // The click time is the game clock of the poll, 1000, and not the time the press carries, such
    // as 50.
    EXPECT_EQ(input_.click_time().get(), c.result.active != 0 ? 1000u : 0u);
    std::vector<std::pair<GameFn, std::uint32_t>> queries;
    // The cursor query takes no arguments, so at(0) would throw on it; leaving it out also leaves
    // its place among the queries open.
    for (const RecordedCall& call : recorder_.calls())
      if (call.function != GameFn::mouse_cursor_visible)
        queries.emplace_back(call.function, call.arguments.at(0));
    EXPECT_EQ(queries, (std::vector<std::pair<GameFn, std::uint32_t>>{
                           {GameFn::mouse_button_presses, kLeft},
                           {GameFn::mouse_button_presses, kRight},
                           {GameFn::mouse_button_releases, kLeft},
                           {GameFn::mouse_button_releases, kRight}}));
    EXPECT_EQ(calls_of(GameFn::debug_monitor_run), 0u);
  }
}

// The first poll arms the record. A second click counts as double only when it comes more than 24
// and fewer than 90 units later, and then disarms the record: 25 and 89 pass, 24 and 90 do not and
// leave it armed. With a first click at FFFFFFF0h, 50 units later the clock has wrapped to 34, and
// the click still counts.
TEST_F(MouseInputRecord, ASecondClickInsideTheWindowAfterTheFirstPollIsADoubleClick) {
  struct Case {
    std::uint32_t first, apart;
    bool double_click;
  };
  const Case cases[] = {
      {1000, 20, false}, {1000, 24, false}, {1000, 25, true},        {1000, 50, true},
      {1000, 89, true},  {1000, 90, false}, {1000, 100, false},
      // The window's bounds compare unsigned, also across the clock's wrap
      // and its sign.
      {0xFFFFFFF0, 50, true}, {0x7FFFFFD0, 50, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.first << " + " << c.apart);
    // Drops the click time and the armed state of the previous case, which could otherwise pair
    // with this case's first click.
    poke_bytes(input_.address(), std::vector<std::uint8_t>(kMouseInputBytes, 0));
    hold(0);
    press(kLeft, 10, 10, c.first);
    read_at(c.first);
    EXPECT_EQ(input_.armed().get(), 1);
    EXPECT_EQ(input_.double_click().get(), 0);
    press(kLeft, 10, 10, c.first + c.apart);
    read_at(c.first + c.apart);
    EXPECT_EQ(input_.double_click().get(), c.double_click ? 1 : 0);
    EXPECT_EQ(input_.armed().get(), c.double_click ? 0 : 1);
  }
}

// The polls are 50 units apart, which would be a double click for two separate presses. Only one
// press is queued and the first poll uses it up; the later polls see just the held button, which
// keeps the record armed and moves the click time along.
TEST_F(MouseInputRecord, AButtonHeldOverManyPollsNeverDoubleClicks) {
  press(kLeft, 10, 10, 1000);
  hold(kLeft);
  for (std::uint32_t now = 1000; now <= 1300; now += 50) {
    read_at(now);
    EXPECT_EQ(input_.double_click().get(), 0) << now;
    EXPECT_EQ(input_.armed().get(), 1) << now;
    EXPECT_EQ(input_.click_time().get(), now);
  }
}

TEST_F(MouseInputRecord, FlushingDiscardsPressesAndClearsTheRecordButKeepsTheDoubleClick) {
  press(kLeft, 10, 10, 1000);
  read_at(1000);
  press(kLeft, 10, 10, 1050);
  hold(kLeft);
  read_at(1050);
  ASSERT_EQ(input_.double_click().get(), 1);
  // The double click has just disarmed the record, so it is armed by hand to show that the flush
  // clears it.
  input_.armed().set(1);
  recorder_.clear();
  game_call<GameFn::mouse_input_flush_clicks>(input_.address());
  EXPECT_EQ(recorder_.calls_of(GameFn::mouse_button_presses).size(), 2u);
  // Both flush queries ask for the two buttons at once, unlike the poll, which asks for each one.
  for (const RecordedCall& call : recorder_.calls()) EXPECT_EQ(call.arguments.at(0), kBoth);
  // Position and cursor state survive the flush; the buttons, the counts and the active flag go to
  // zero.
  EXPECT_EQ(poll_result(input_), (PollResult{0, 10, 10, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(input_.armed().get(), 0);
  EXPECT_EQ(input_.click_time().get(), 0u);
  EXPECT_EQ(input_.double_click().get(), 1);
}

// With the monitor idle, the poll runs it and then takes the held buttons anew, so the record ends
// with the left button only. With the monitor already running, the poll does not start it again
// and reports both.
TEST_F(MouseInputRecord, BothButtonsHeldRunTheMonitorOnceUnlessItRuns) {
  for (const std::uint32_t running : {0u, 1u}) {
    SCOPED_TRACE(running);
    kMonitorRunning.set(running);
    recorder_.clear();
    // Set again in each round, because the monitor fake lowers the held buttons to the left one.
    hold(kBoth);
    buttons_after_monitor_ = kLeft;  // the user let the right button go
    read_at(1000);
    EXPECT_EQ(calls_of(GameFn::debug_monitor_run), running == 0 ? 1u : 0u);
    EXPECT_EQ(input_.buttons().get(), running == 0 ? kLeft : kBoth);
    EXPECT_EQ(input_.active().get(), 1);
    EXPECT_EQ(input_.click_time().get(), 1000u);
  }
}

// Each round of the wait asks for presses of both buttons, and the wait ends when none is held and
// none was reported. A pending press costs one extra query, since the first one uses it up. A
// stuck button ends the wait after 500 queries, and the flush follows in every case, giving 3, 4
// and 502 calls.
TEST_F(MouseInputRecord, WaitingForTheButtonsToBeReleasedGivesUpAfter500Queries) {
  struct Case {
    const char* what;
    std::uint32_t held;
    bool pending;
    std::size_t queries;
  };
  const Case cases[] = {
      {"released, nothing pending", 0, false, 1},
      {"released with a press pending", 0, true, 2},
      {"a button stuck down", kLeft, false, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hold(c.held);
    if (c.pending) press(kBoth, 1, 1, 1);
    // A leftover count, so that the zero below shows that the flush ran.
    input_.left_presses().set(3);
    recorder_.clear();
    game_call<GameFn::mouse_wait_released>(input_.address());
    EXPECT_EQ(calls_of(GameFn::mouse_button_presses), c.queries + 2);  // and the flush's two
    EXPECT_EQ(input_.left_presses().get(), 0);
  }
}

TEST_F(MouseInputRecord, SettingUpTheRecordCentresItShowsTheCursorAndSetsTheRanges) {
  // A fill other than zero shows which fields the setup writes and which it leaves.
  poke_bytes(input_.address(), std::vector<std::uint8_t>(kMouseInputBytes, 0x5A));
  game_call<GameFn::mouse_input_init>(input_.address());
  EXPECT_EQ(poll_result(input_), (PollResult{0, 320, 240, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(input_.double_click().get(), 0);
  EXPECT_EQ(input_.set_up().get(), 1);
  EXPECT_EQ(input_.armed().get(), 0x5A);  // not touched
  // The whole list is compared, so the setup must not move the pointer: the centre 320, 240 goes
  // into the record only.
  EXPECT_EQ(recorder_.calls(), (std::vector<RecordedCall>{{GameFn::show_mouse_cursor, {}},
                                                          {GameFn::mouse_set_x_range, {0, 639}},
                                                          {GameFn::mouse_set_y_range, {0, 479}}}));
}

TEST_F(MouseInputRecord, ApplyingTheRecordMovesThePointerAndShowsOrHidesTheCursor) {
  // The layer receives just the low 16 bits of each coordinate: 12345h becomes 2345h and -2
  // becomes FFFEh. The move comes before the cursor call.
  input_.x().set(0x12345);
  input_.y().set(-2);
  for (const std::uint8_t visible : {1, 0}) {
    SCOPED_TRACE(int{visible});
    input_.cursor_visible().set(visible);
    recorder_.clear();
    game_call<GameFn::mouse_input_apply>(input_.address());
    EXPECT_EQ(recorder_.calls(),
              (std::vector<RecordedCall>{
                  {GameFn::mouse_set_position, {0x2345, 0xFFFE}},
                  {visible != 0 ? GameFn::show_mouse_cursor : GameFn::hide_mouse_cursor, {}}}));
  }
}

// Both calls share one recording, so an additional call to the layer or a different order fails
// the test.
TEST_F(MouseInputRecord, ShowingAndHidingTheCursorRecordsItAndAsksTheLayer) {
  game_call<GameFn::mouse_input_hide_cursor>(input_.address());
  EXPECT_EQ(input_.cursor_visible().get(), 0);
  game_call<GameFn::mouse_input_show_cursor>(input_.address());
  EXPECT_EQ(input_.cursor_visible().get(), 1);
  EXPECT_EQ(recorder_.calls(), (std::vector<RecordedCall>{{GameFn::hide_mouse_cursor, {}},
                                                          {GameFn::show_mouse_cursor, {}}}));
}

}  // namespace
