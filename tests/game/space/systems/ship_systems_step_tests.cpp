// One frame of a ship's systems: the power and value steps with their sums,
// when the damage check runs, the player's hull warnings and the loss of the
// ship, and the frame held on the mode-9 screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/sound_entry.h"
#include "game/space/power/power_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/space_test.h"

namespace {

// Every time in these tests is an offset from this clock value, so a failure can be read as so
// many ticks after 200000.
constexpr std::uint32_t kStepNow = 200000;
constexpr std::uint32_t kHullScale = 0x4F8551;
constexpr GuestField<std::int32_t> kLowestHull{0x564BDC};
constexpr GuestField<std::int32_t> kHullDeadline{0x610D40};
constexpr GuestField<std::int32_t> kBlinkTime{0x610D48};

// Each test steps one system set with its callees replaced by recorders, so the values it plants
// are not altered by the charge, supply, regen and restore steps. sound_queue_effect is not faked
// here, because one test needs the real queue; tests that check queued messages fake it
// themselves.
class ShipSystemsStep : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    for (const GameFn neighbour :
         {GameFn::ship_power_generate, GameFn::ship_system_charge_step,
          GameFn::ship_system_supply_step, GameFn::ship_system_regen_step,
          GameFn::ship_system_restore_step, GameFn::ship_damage_check,
          GameFn::ship_damage_check_player, GameFn::panel_draw_gauge_readouts,
          GameFn::sound_play_effect, GameFn::fill_screen_rect, GameFn::fill_hspan,
          GameFn::draw_vline, GameFn::save_text_state, GameFn::restore_text_state,
          GameFn::select_font, GameFn::set_text_colours, GameFn::draw_text_alt_entry,
          GameFn::mark_rect_dirty})
      fake_neighbour(neighbour);
    set_game_clock(kStepNow);
    // With a scale of 100.0 and a hull maximum of 100, a hull value and its percentage are the
    // same number, so the cases below can be read as percentages.
    wrf64(kHullScale, 100.0);
    kLowestHull.set(100);
    kHullDeadline.set(0);
    kBlinkTime.set(now());
    // A time 1000 ahead keeps the damage check from being due, and it is close enough not to be
    // pulled back to the clock. Tests that move the clock a long way have to set it again.
    player_systems().gauge_time().set(now() + 1000);
    hull().maximum().set(100);
    hull().value().set(100);
  }

  // Stays at the starting clock and does not follow set_game_clock, so after the clock moves,
  // now() + 5820 still means 5820 ticks after the start.
  static std::int32_t now() { return static_cast<std::int32_t>(kStepNow); }
  static ShipSystem hull() { return player_systems().system(kPlayerHullSystem); }
  static void step(const ShipSystemSet& set = player_systems()) {
    game_call<GameFn::ship_systems_step>(set.address());
  }
  // The effects played and queued, each as {function, effect}.
  std::vector<std::vector<std::uint32_t>> sounds() const {
    std::vector<std::vector<std::uint32_t>> out;
    // Queued effects show up here when sound_queue_effect is faked in the test. The order of the
    // calls is kept, so {0, 107} before {1, 92} means the effect was played before the message was
    // queued.
    for (const NeighbourCall& call :
         calls_among({GameFn::sound_play_effect, GameFn::sound_queue_effect}))
      out.push_back({call.function == GameFn::sound_play_effect ? 0u : 1u, call.arguments[0]});
    return out;
  }
};

using Sounds = std::vector<std::vector<std::uint32_t>>;

// Five systems with distinct numbers show which of them enter each sum. The outage sums take in
// all five, 25 and 30, while the value sums skip categories 5 and 6: 10 + 7 + 30 = 47 rather than
// 1147, and 20 + 8 + 40 = 68.
TEST_F(ShipSystemsStep, ValueStepsGoByCategoryAndTheSumsLeaveOutTheRegulatedOnes) {
  struct Row {
    std::int32_t category, value, maximum, outage, most_outage;
    GameFn value_step;  // ship_system_restore_step: none
  };
  const Row rows[] = {
      {2, 10, 20, 1, 2, GameFn::ship_system_charge_step},
      {5, 100, 200, 3, 4, GameFn::ship_system_regen_step},
      {6, 1000, 2000, 5, 6, GameFn::ship_system_regen_step},
      {13, 7, 8, 7, 8, GameFn::ship_system_restore_step},
      {1, 30, 40, 9, 10, GameFn::ship_system_supply_step},
  };
  fake_neighbour(GameFn::sound_queue_effect);
  const ShipSystemSet set = make_system_set(5, 5);
  set.gauge_time().set(now() + 1000);
  for (std::uint32_t id = 0; id < 5; ++id) {
    const ShipSystem system = set.system(id);
    system.category().set(rows[id].category);
    system.value().set(rows[id].value);
    system.maximum().set(rows[id].maximum);
    system.level().set(rows[id].outage);
    system.level_max().set(rows[id].most_outage);
  }
  step(set);

  EXPECT_EQ(set.outage_sum().get(), 1 + 3 + 5 + 7 + 9);
  EXPECT_EQ(set.outage_max_sum().get(), 2 + 4 + 6 + 8 + 10);
  EXPECT_EQ(set.value_sum().get(), 10 + 7 + 30);
  EXPECT_EQ(set.value_max_sum().get(), 20 + 8 + 40);
  // The order matters as well as the set of calls: power is generated once before any system is
  // touched, then each system gets its value step followed directly by its restore step.
  std::vector<NeighbourCall> expected = {{GameFn::ship_power_generate, {set.address()}}};
  for (std::uint32_t id = 0; id < 5; ++id) {
    const std::uint32_t system = set.system(id).address();
    // The category 13 row uses the restore step as its mark for having no value step. Without this
    // test the restore call would be expected twice for that system.
    if (rows[id].value_step != GameFn::ship_system_restore_step)
      expected.push_back({rows[id].value_step, {set.address(), system}});
    expected.push_back({GameFn::ship_system_restore_step, {set.address(), system}});
  }
  std::vector<NeighbourCall> steps = neighbour_calls();
  // Recorded calls may carry more words than are of interest, so each is cut to the set's address,
  // plus the system's address for the per-system steps, before the lists are compared.
  for (NeighbourCall& call : steps)
    call.arguments.resize(call.function == GameFn::ship_power_generate ? 1 : 2);
  EXPECT_EQ(steps, expected);
}

// Stale totals are planted and the step is run twice. A sum carried over from before would give
// 1004 or more, and one carried between frames would give 8; the expected 4 is the single system's
// value. With power generation faked, nothing adds to demand or load, so both stay at the 0 they
// are reset to.
TEST_F(ShipSystemsStep, TheSumsAndTheLoadAndDemandStartAfreshEachFrame) {
  const ShipSystemSet set = make_system_set(5, 1);
  set.gauge_time().set(now() + 1000);
  set.system(0).category().set(1);
  set.system(0).value().set(4);
  set.value_sum().set(1000);
  set.regulators().demand_sum().set(77);
  set.regulators().load_sum().set(88);
  step(set);
  step(set);
  EXPECT_EQ(set.value_sum().get(), 4);
  EXPECT_EQ(set.regulators().demand_sum().get(), 0);
  EXPECT_EQ(set.regulators().load_sum().get(), 0);
}

// Without an owner the player's check runs whatever the control flag says. With an owner, it runs
// for the player's own set unless the computer has control, and the general check runs otherwise.
// A check that runs moves the due time to 1455 after the clock.
TEST_F(ShipSystemsStep, TheDamageCheckRunsWhenDueAndGoesByControlAndOwner) {
  struct Case {
    const char* name;
    bool players, owned, computer_control;
    std::int32_t due;  // from now
    GameFn check;      // restore_step: no check
    std::int32_t next_due;
  };
  // Marks the rows whose due time must be left as it was. The last row differs: 4366 ahead is one
  // past the limit, so the time is pulled back to the clock, yet no check runs in that frame.
  const std::int32_t kNoCheck = 0x7FFFFFFF;
  const Case cases[] = {
      {"player's set, due", true, true, false, -1, GameFn::ship_damage_check_player, 1455},
      {"player's set under control", true, true, true, -1, GameFn::ship_damage_check, 1455},
      {"player's set without ship", true, false, true, -1, GameFn::ship_damage_check_player, 1455},
      {"other set", false, true, false, -1, GameFn::ship_damage_check, 1455},
      {"other set without ship", false, false, false, -1, GameFn::ship_damage_check_player, 1455},
      {"due at this very time", false, true, false, 0, GameFn::ship_system_restore_step, kNoCheck},
      {"ahead within the span", false, true, false, 4365, GameFn::ship_system_restore_step,
       kNoCheck},
      {"too far ahead", false, true, false, 4366, GameFn::ship_system_restore_step, 0},
  };
  const ShipRecord ship = add_ship({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_neighbour_calls();
    const ShipSystemSet set = c.players ? player_systems() : make_system_set(5, 20);
    set.owner().set(c.owned ? ship.address() : 0);
    // Written for every case, since the flag is shared by the whole scene and would otherwise
    // carry over from the row before.
    mode9_screen().computer_control().set(c.computer_control ? 1 : 0);
    set.gauge_time().set(now() + c.due);
    step(set);
    const auto checks = calls_among({GameFn::ship_damage_check, GameFn::ship_damage_check_player});
    if (c.check == GameFn::ship_system_restore_step) {
      EXPECT_TRUE(checks.empty());
    } else {
      ASSERT_EQ(checks.size(), 1u);
      EXPECT_EQ(checks[0].function, c.check);
      EXPECT_EQ(checks[0].arguments[0], set.address());
      if (c.check == GameFn::ship_damage_check_player) {
        // Just the low byte of the second argument is compared; the upper bits of that word are
        // left out of the expectation.
        EXPECT_EQ(checks[0].arguments[1] & 0xFF, 0u);
      }
    }
    EXPECT_EQ(set.gauge_time().get(), c.next_due == kNoCheck ? now() + c.due : now() + c.next_due);
  }
}

// The set has as many systems as the player's, so the hull's index exists in it. Values of 50 and
// 0 would warn and start the deadline on the player's set; here the lowest hull stays at 60 even
// though 50 is below it.
TEST_F(ShipSystemsStep, AnotherSetNeverRunsTheHullChecks) {
  fake_neighbour(GameFn::sound_queue_effect);
  const ShipSystemSet set = make_system_set(5, ShipSystemSet::kPlayerSystems);
  set.gauge_time().set(now() + 1000);
  set.system(kPlayerHullSystem).maximum().set(100);
  kLowestHull.set(60);
  for (const std::int32_t value : {50, 0}) {
    set.system(kPlayerHullSystem).value().set(value);
    step(set);
  }
  EXPECT_TRUE(sounds().empty());
  EXPECT_EQ(kLowestHull.get(), 60);
  EXPECT_EQ(kHullDeadline.get(), 0);
}

// Each row gives the lowest hull seen so far and the hull now. A warning needs the hull to be at
// or below that lowest value and inside a band, so 50 after 50 warns again while 50 after 40 does
// not. The lowest value then becomes the smaller of the two, also outside the bands, as 52 shows.
TEST_F(ShipSystemsStep, TheHullWarnsInItsBandsWhenItComesDown) {
  fake_neighbour(GameFn::sound_queue_effect);
  struct Case {
    std::int32_t lowest_seen, hull;
    Sounds sounds;
    std::int32_t lowest_after;
  };
  const Case cases[] = {
      {100, 52, {}, 52},
      {100, 51, {{0, 107}, {1, 92}}, 51},
      {51, 50, {{0, 107}, {1, 92}}, 50},
      {50, 50, {{0, 107}, {1, 92}}, 50},
      {100, 49, {{0, 107}, {1, 92}}, 49},
      {100, 27, {}, 27},
      {100, 26, {{0, 107}, {1, 93}}, 26},
      {100, 24, {{0, 107}, {1, 93}}, 24},
      {100, 2, {{0, 107}, {1, 94}}, 2},
      {100, 1, {{0, 107}, {1, 94}}, 1},
      {40, 50, {}, 40},  // a hull rising into a band does not warn
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hull);
    clear_neighbour_calls();
    kLowestHull.set(c.lowest_seen);
    hull().value().set(c.hull);
    step();
    EXPECT_EQ(sounds(), c.sounds);
    EXPECT_EQ(kLowestHull.get(), c.lowest_after);
  }
}

TEST_F(ShipSystemsStep, AHullStayingInABandQueuesItsMessageOnlyOnce) {
  // The real queue runs in this test, so it needs effects switched on and a channel selected
  // before it can be given a request.
  wr8(kSoundEffectsOn, 1);
  kSelectedSoundChannel.set(0);
  const SoundChannel channel = sound_channel(0);
  hull().value().set(50);
  // The step asks for the message in every frame, as the equal-hull case above shows, so it is the
  // queue that keeps a second copy of effect 92 out. Effect 107 goes straight to playing and is
  // heard 100 times.
  for (int frame = 0; frame < 100; ++frame) step();
  EXPECT_EQ(calls_of(GameFn::sound_play_effect).size(), 100u);
  ASSERT_EQ(list_data(channel.requests().get()).size(), 1u);
  EXPECT_EQ(SoundRequest(list_data(channel.requests().get())[0]).effect().get(), 92);
}

// The deadline is set once, at 200000 + 5820 = 205820, and the comparison is strict: at 205820 the
// flight goes on, at 205821 it ends. Message 95 is queued just when the deadline is set, while
// effect 107 sounds again in the next frame.
TEST_F(ShipSystemsStep, TheShipIsLostOnlyAFrameAfterTheDelayUnlessTheHullComesBack) {
  fake_neighbour(GameFn::sound_queue_effect);
  kLowestHull.set(0);
  hull().value().set(0);
  step();
  EXPECT_EQ(kHullDeadline.get(), now() + 5820);
  EXPECT_EQ(sounds(), (Sounds{{0, 107}, {1, 95}}));

  clear_neighbour_calls();
  set_game_clock(kStepNow + 5820);
  // The check time moves along with the clock: 209000 is 3180 ahead of 205820, so it is neither
  // due nor beyond the 4365 limit.
  player_systems().gauge_time().set(now() + 9000);
  step();
  EXPECT_EQ(sounds(), (Sounds{{0, 107}}));
  EXPECT_EQ(SpaceFrameState::leave.get(), 0);
  EXPECT_NE(kSpaceNextMode.get(), 510);

  set_game_clock(kStepNow + 5821);
  step();
  EXPECT_EQ(kSpaceNextMode.get(), 510);
  EXPECT_EQ(SpaceFrameState::leave.get(), 1);
  EXPECT_EQ(kHullDeadline.get(), now() + 5820);

  // Raising the hull clears the deadline even after the leave flag has been set.
  hull().value().set(1);
  step();
  EXPECT_EQ(kHullDeadline.get(), 0);
}

TEST_F(ShipSystemsStep, AHullRestoredBeforeTheDelayClearsTheDeadline) {
  fake_neighbour(GameFn::sound_queue_effect);
  kLowestHull.set(0);
  hull().value().set(0);
  step();
  hull().value().set(1);
  set_game_clock(kStepNow + 100);
  step();
  EXPECT_EQ(kHullDeadline.get(), 0);
  hull().value().set(0);
  // This clock is past the first deadline of 205820. Had that deadline survived the repair, the
  // flight would end here; instead a new one is set at 205900 + 5820 = 211720.
  set_game_clock(kStepNow + 5900);
  player_systems().gauge_time().set(static_cast<std::int32_t>(kStepNow) + 9000);
  step();
  EXPECT_EQ(kHullDeadline.get(), static_cast<std::int32_t>(kStepNow) + 5900 + 5820);
  EXPECT_EQ(SpaceFrameState::leave.get(), 0);
}

// The demand sum adds value2 minus value for the systems that count. The differences are 5, 6, 7,
// 8, 9 and 10 in order of index, and just categories 1 and 3 enter, giving 5 + 10. Categories 2,
// 5, 6 and 13 are left out.
TEST_F(ShipSystemsStep, HeldOnTheMode9ScreenOnlyTheDemandSumChangesAndTheBarsAreDrawn) {
  fake_neighbour(GameFn::sound_queue_effect);
  const ShipSystemSet set = player_systems();
  kMode9Hold.set(1);
  kCurrentSpaceScreen.set(kMode9SpaceScreen);
  const std::int32_t categories[] = {1, 2, 5, 6, 13, 3};
  for (std::uint32_t id = 0; id < 6; ++id) {
    set.system(id).category().set(categories[id]);
    set.system(id).value().set(10);
    set.system(id).value2().set(15 + static_cast<std::int32_t>(id));
  }
  // An overdue check and a hull of 0 would both cause action in an ordinary frame, so their
  // absence below shows that the hold stops them.
  set.gauge_time().set(now() - 10);
  hull().value().set(0);
  const std::vector<std::uint8_t> before = peek_bytes(set.address(), ShipSystemSet::kBytes);
  const std::vector<std::uint8_t> systems_before =
      peek_bytes(set.systems().get(), ShipSystem::kBytes * ShipSystemSet::kPlayerSystems);
  // The -1 is planted after the snapshot, so a sum of 15 proves that it was started afresh. It is
  // put back to 0 later so that the whole set can be compared byte for byte.
  set.regulators().demand_sum().set(-1);
  step();

  EXPECT_EQ(set.regulators().demand_sum().get(), 5 + 10);
  set.regulators().demand_sum().set(0);
  EXPECT_EQ(peek_bytes(set.address(), ShipSystemSet::kBytes), before);
  EXPECT_EQ(peek_bytes(set.systems().get(), ShipSystem::kBytes * ShipSystemSet::kPlayerSystems),
            systems_before);
  EXPECT_EQ(kHullDeadline.get(), 0);
  EXPECT_TRUE(sounds().empty());
  const auto readouts = calls_of(GameFn::panel_draw_gauge_readouts);
  ASSERT_EQ(readouts.size(), 1u);
  EXPECT_EQ(readouts[0].arguments[0], set.address() + 88);
  EXPECT_EQ(calls_among({GameFn::ship_power_generate, GameFn::ship_damage_check_player}).size(),
            0u);
  std::vector<std::uint32_t> dirty = calls_of(GameFn::mark_rect_dirty).at(0).arguments;
  dirty.resize(4);
  EXPECT_EQ(dirty, (std::vector<std::uint32_t>{148, 230, 237, 244}));

  // The hold flag is still set, but on another screen the frame runs in full: the hold needs both
  // the flag and the mode-9 screen.
  kCurrentSpaceScreen.set(kMode7SpaceScreen);
  step();
  EXPECT_EQ(calls_of(GameFn::ship_power_generate).size(), 1u);
}

TEST_F(ShipSystemsStep, TheHoldNoticeBlinksEveryQuarterSecond) {
  kMode9Hold.set(1);
  kCurrentSpaceScreen.set(kMode9SpaceScreen);
  struct Frame {
    std::uint32_t clock;
    bool text_drawn;
  };
  // The blink time starts at the clock: the first frame past it turns the
  // text on, the first past that + 72 off again.
  const Frame frames[] = {{kStepNow, false},      {kStepNow + 1, true},    {kStepNow + 73, true},
                          {kStepNow + 74, false}, {kStepNow + 146, false}, {kStepNow + 147, true}};
  // The frames must run in this order, since each one uses the blink time left by the last. At
  // 200001 the text turns on and the next change is set to 200073; 200073 itself is not past it,
  // so the text goes off at 200074.
  for (const Frame& frame : frames) {
    SCOPED_TRACE(frame.clock);
    clear_neighbour_calls();
    set_game_clock(frame.clock);
    step();
    EXPECT_EQ(calls_of(GameFn::draw_text_alt_entry).size(), frame.text_drawn ? 1u : 0u);
  }
  // A blink time far from the clock is pulled to it first.
  kBlinkTime.set(now() + 4366 + 200);
  clear_neighbour_calls();
  set_game_clock(kStepNow + 200);
  step();
  // The blink time was 4366 ahead of the moved clock. It ends at the clock itself and not 72
  // later, so pulling it back does not also flip the text.
  EXPECT_EQ(kBlinkTime.get(), now() + 200);
}

}  // namespace
