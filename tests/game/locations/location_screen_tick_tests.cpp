// The location screen's pass handlers over faked neighbours: which work runs
// in which loop mode and location state, the results that end the screen's
// loop, the re-entry guards in nested loops and the knob's pacing.
#include <gtest/gtest.h>

#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/records/location_screen_state.h"
#include "game/locations/location_screen_ticks.h"
#include "game/records/game_clock.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/script_test.h"

namespace {

// The handlers take the loop mode from the word at event_. Mode 2 lets the object and world work
// run; mode 1 leaves it out.
constexpr std::uint32_t kScreenLoopMode = 2;
constexpr std::uint32_t kLayoutLoopMode = 1;

// SetUp puts a recording fake over each of these, so called() gives the order in which a handler
// reached them.
constexpr GameFn kTickNeighbours[] = {
    GameFn::location_music_schedule,    GameFn::step_location_objects,
    GameFn::object_actions_pending,     GameFn::object_run_pending,
    GameFn::location_run_timed_objects, GameFn::location_remark_tick,
    GameFn::world_travel_tick,          GameFn::events_run_due,
};

class LocationTickTest : public ScriptTest {
 protected:
  // Location number 5 is one that does not end the loop, so a tick returns -1 unless a test
  // changes the record. The fake with a result for object_actions_pending follows the loop because
  // it has to take the place of the plain one. It reads queued_actions_ at call time, so a test
  // can change the value later.
  void SetUp() override {
    ScriptTest::SetUp();
    event_ = fixture_block(4);
    wr32(event_, kScreenLoopMode);
    wr32(current_location() + kLocationNumber, 5);
    for (const GameFn function : kTickNeighbours) fake_neighbour(function);
    fake_neighbour(GameFn::object_actions_pending, [this](const RecordedCall&) {
      return queued_actions_;
    });
  }

  std::int32_t tick() { return location_tick(0, 0, event_); }
  std::int32_t world_tick() { return location_world_tick(0, 0, event_); }
  std::vector<GameFn> called() const {
    std::vector<GameFn> functions;
    for (const NeighbourCall& call : neighbour_calls()) functions.push_back(call.function);
    return functions;
  }

  std::uint32_t event_ = 0;
  // The default has a zero low byte and therefore counts as nothing pending, although the whole
  // word is not zero.
  std::uint32_t queued_actions_ = 0x100;  // only the low byte counts
};

TEST_F(LocationTickTest, EveryScreenHandlerIsBound) {
  using enum GameFn;
  // Within this body location_tick and location_world_tick are enumerators, hiding the callables
  // of the same names that tick() and world_tick() use.
  const GameFn functions[] = {
      location_tick,        location_world_tick, redraw_location_screen, location_panel_set_state,
      toggle_area_outlines, toggle_object_boxes, toggle_object_marks,    draw_area_outlines,
      draw_area_label,      draw_debug_label,    draw_route_path,        draw_object_boxes,
      draw_object_marks,    debug_object_inspect};
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

// Only location numbers 0 and 95 end the loop here; 5 and 10 give -1, which keeps it running. With
// scene 254 the result packs the arrival variant above the low byte: variant 3 gives 3 * 256 + 254
// = 0x3FE. With scene 0 or 1 the result is 0, which still ends the loop, so 0 must not be mistaken
// for "go on".
TEST_F(LocationTickTest, ResultEndsTheLoopOnlyWhenTheLocationIsLeft) {
  struct Case {
    std::int32_t number, next_mode;
    std::uint32_t flags;
    std::int32_t result;
  };
  const Case cases[] = {
      {95, 254, 3, 0x3FE}, {0, 254, 2, 0x2FE}, {0, 1, 3, 0},
      {95, 0, 3, 0},       {5, 254, 3, -1},    {10, 254, 3, -1},
  };
  for (const Case& c : cases) {
    wr32(current_location() + kLocationNumber, static_cast<std::uint32_t>(c.number));
    wr32(current_location() + kLocationScene, static_cast<std::uint32_t>(c.next_mode));
    wr32(current_location() + kLocationArrivalVariant, c.flags);
    EXPECT_EQ(tick(), c.result) << c.number << " " << c.next_mode;
  }
}

// Music and object stepping come first in both modes. In mode 2 the pending check follows, and a
// nonzero low byte leads to object_run_pending even when a location change is requested. The
// request then holds back the timed objects and the remark, while a nonzero text value holds back
// the remark alone.
TEST_F(LocationTickTest, ObjectWorkFollowsTheLoopModeAndTheLocationState) {
  using enum GameFn;
  struct Case {
    const char* what;
    std::uint32_t mode;
    std::uint8_t script_request;
    std::uint32_t remark_value, queued;
    std::vector<GameFn> calls;
  };
  const Case cases[] = {
      {"screen loop", kScreenLoopMode, 0, 0, 1,
       {location_music_schedule, step_location_objects, object_actions_pending,
        object_run_pending, location_run_timed_objects, location_remark_tick}},
      {"nothing queued", kScreenLoopMode, 0, 0, 0x100,
       {location_music_schedule, step_location_objects, object_actions_pending,
        location_run_timed_objects, location_remark_tick}},
      {"mode-1 loop", kLayoutLoopMode, 0, 0, 1, {location_music_schedule, step_location_objects}},
      {"location change requested", kScreenLoopMode, 1, 0, 1,
       {location_music_schedule, step_location_objects, object_actions_pending,
        object_run_pending}},
      {"remarks held", kScreenLoopMode, 0, 7, 0,
       {location_music_schedule, step_location_objects, object_actions_pending,
        location_run_timed_objects}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    wr32(event_, c.mode);
    wr8(current_location() + kLocationRebuildPending, c.script_request);
    wr32(current_location() + kLocationTextValue, c.remark_value);
    queued_actions_ = c.queued;
    // Calls add up over the cases, so the record is emptied before each tick to leave only that
    // tick's order.
    clear_neighbour_calls();
    EXPECT_EQ(tick(), -1);
    EXPECT_EQ(called(), c.calls);
    // The guard must be free again on every path, also when the pass is cut short; a guard left
    // set would make later ticks skip the object work.
    EXPECT_EQ(kLocationObjectWorkGuard.get(), 0u);
  }
  // The last case queued nothing, so no call is on record and at(0) below can only be the one made
  // by the next tick.
  ASSERT_EQ(calls_of(GameFn::object_run_pending).size(), 0u);
  wr8(current_location() + kLocationRebuildPending, 0);
  wr32(current_location() + kLocationTextValue, 0);
  queued_actions_ = 1;
  tick();
  EXPECT_EQ(calls_of(GameFn::object_run_pending).at(0).arguments.at(0), 0u);
  EXPECT_EQ(calls_of(GameFn::object_run_pending).at(0).arguments.at(1), 1u);
}

// The request is clear when the tick starts, or the timed objects would not run at all. The fake
// raises it in the middle of the pass, so the tick has to read the flag again before the remark.
TEST_F(LocationTickTest, TimedObjectsThatRequestALocationChangeStopTheRemark) {
  fake_neighbour(GameFn::location_run_timed_objects, [](const RecordedCall&) {
    wr8(current_location() + kLocationRebuildPending, 1);
    return 0u;
  });
  tick();
  EXPECT_TRUE(calls_of(GameFn::location_remark_tick).empty());
}

// Each fake starts its own handler again from inside the guarded work, as a nested loop would.
// Clearing the calls first leaves just the inner pass in `nested`. The guard also ends the
// recursion: the inner tick never reaches the timed objects, so the fake is not entered a second
// time.
TEST_F(LocationTickTest, NestedLoopsSkipTheGuardedWorkButKeepTheRest) {
  std::vector<GameFn> nested;
  fake_neighbour(GameFn::location_run_timed_objects, [&](const RecordedCall&) {
    clear_neighbour_calls();
    EXPECT_EQ(tick(), -1);
    nested = called();
    return 0u;
  });
  fake_neighbour(GameFn::world_travel_tick, [&](const RecordedCall&) {
    clear_neighbour_calls();
    EXPECT_EQ(world_tick(), -1);
    nested = called();
    return 0u;
  });
  tick();
  EXPECT_EQ(nested, (std::vector{GameFn::location_music_schedule, GameFn::step_location_objects}));
  EXPECT_EQ(kLocationObjectWorkGuard.get(), 0u);
  // A placeholder that no pass records: the empty list expected below can then only come from the
  // fake having run, not from a leftover value.
  nested = {GameFn::rand};
  world_tick();
  EXPECT_EQ(nested, std::vector<GameFn>{});
  EXPECT_EQ(kLocationWorldWorkGuard.get(), 0u);
}

TEST_F(LocationTickTest, WorldWorkRunsOutsideModeOneLoops) {
  EXPECT_EQ(world_tick(), -1);
  EXPECT_EQ(called(), (std::vector{GameFn::world_travel_tick, GameFn::events_run_due}));
  // events_run_due gets 1 as its first argument.
  EXPECT_EQ(calls_of(GameFn::events_run_due).at(0).arguments.at(0), 1u);
  clear_neighbour_calls();
  wr32(event_, kLayoutLoopMode);
  EXPECT_EQ(world_tick(), -1);
  EXPECT_TRUE(neighbour_calls().empty());
}

// A knob is due when the clock has passed its time, not when they are equal: 1000 against 1000
// does nothing. When due it is marked for redraw and its next time becomes clock + 50, so 1000
// gives 1050. The comparison has to survive a clock wrap: 0x10 is 0x20 past 0xFFFFFFF0, and the
// next time is 0x10 + 0x32 = 0x42. Without a knob the stored time stays as it was.
TEST_F(LocationTickTest, KnobAdvancesOnlyWhenItsTimeHasCome) {
  const std::uint32_t knob = fixture_block(UiControl::kBytes);
  struct Case {
    std::uint32_t knob, next, clock;
    bool marked;
    std::uint32_t next_after;
  };
  const Case cases[] = {
      {knob, 990, 1000, true, 1050},     {knob, 1050, 1040, false, 1050},
      {knob, 1000, 1000, false, 1000},   {knob, 0xFFFFFFF0u, 0x10, true, 0x42},
      {0, 990, 1000, false, 990},
  };
  for (const Case& c : cases) {
    kLocationSliderKnob.set(c.knob);
    wr32(kGameClock, c.clock);
    // Both modes expect the same outcome, since the knob's pacing is not part of the work that
    // mode 1 leaves out.
    for (const std::uint32_t mode : {kScreenLoopMode, kLayoutLoopMode}) {
      wr32(event_, mode);
      kLocationKnobNextFrame.set(c.next);
      UiControl(knob).flags().set(0);
      world_tick();
      EXPECT_EQ(UiControl(knob).flags().get(), c.marked ? kControlRedraw : 0u) << c.clock;
      EXPECT_EQ(kLocationKnobNextFrame.get(), c.next_after) << c.clock;
    }
  }
}

}  // namespace
