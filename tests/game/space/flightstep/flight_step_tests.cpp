/*
 * Runs the flight step once or twice per case and checks which decisions it takes: firing,
 * manoeuvring, locking the panels, running the AI. A case is set up in a fixed order: next_case
 * empties the scene and resets the clock, ships are placed, their times are set just before, at or
 * after the clock, and bearings or random draws are scripted before the step runs. The outcome is
 * read from the recorded neighbour calls, the times written back to the ship and the printed
 * traces.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/records/ai_program_records.h"
#include "game/space/flightstep/flight_step.h"
#include "game/space/motion/ship_motion_fields.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/space/flightstep/flight_step_test.h"

namespace {

// The tests compare this address with the argument of the faked AI routines.
constexpr std::uint32_t kProgram = 0x00345000;
constexpr std::uint32_t kAimReadoutFormat = 0x4F8F24;
constexpr std::uint32_t kAimTraceFormat = 0x4F8F29;
// All periods are in clock units. The hold-offs of 2910 and 5820 are two and four times this one,
// but 8739 is not six times it, which would be 8730, so it has to stay a number of its own.
constexpr std::int32_t kDecisionPeriod = 1455;
constexpr std::int32_t kHoldOffAfterOrder = 2910;
constexpr std::int32_t kHoldOffWhileFar = 5820;
constexpr std::int32_t kHoldOffAfterFleeing = 8739;

class FlightStep : public FlightStepTest {
 protected:
  void SetUp() override {
    FlightStepTest::SetUp();
    // The first format makes the readout's text and the second the trace line; both take the
    // number as their one argument.
    poke_text(kAimReadoutFormat, "%d");
    poke_text(kAimTraceFormat, "%d");
  }
  void step(const ShipRecord& ship) { game_call<GameFn::ship_update_step>(ship.address()); }
  // A ship with its AI on and a program.
  ShipRecord ship_with_ai(std::uint8_t kind) {
    // The four decision times stay in the far future, so switching the AI on does not make it run
    // until a test brings next_ai_run forward.
    const ShipRecord ship = quiet_ship(kind);
    ship.ai_on().set(1);
    ship.ai_program().set(kProgram);
    return ship;
  }
  // `angle_atan2` answers these angles in turn: the yaw, then the pitch.
  void script_bearing(std::int32_t yaw, std::int32_t pitch) {
    // Angles left over from an earlier case are replaced. The fake is installed once and reads
    // bearing_ through this, so later calls only need to refill the queue.
    bearing_ = {yaw, pitch};
    if (bearing_faked_) return;
    bearing_faked_ = true;
    fake_neighbour(GameFn::angle_atan2, [this](const NeighbourCall&) {
      // A step that asks for more angles than were scripted fails the test. Angles left unused are
      // not reported, since a ship on hold may ask for none.
      if (bearing_.empty()) {
        ADD_FAILURE() << "angle_atan2 with no angle left";
        return 0u;
      }
      const std::int32_t angle = bearing_.front();
      bearing_.pop_front();
      return static_cast<std::uint32_t>(angle);
    });
  }
  // The aim values of the projectiles fired, each checked to come from the
  // ship with kind 1.
  std::vector<std::int32_t> projectile_aims(const ShipRecord& ship) const {
    std::vector<std::int32_t> aims;
    // An empty result means that no projectile was fired, so the callers check the number of shots
    // and their aim in one comparison.
    for (const NeighbourCall& call : calls_with(GameFn::ship_fire_projectile, 3)) {
      EXPECT_EQ(call.arguments[0], ship.address());
      EXPECT_EQ(call.arguments[1], 1u);
      aims.push_back(static_cast<std::int32_t>(call.arguments[2]));
    }
    return aims;
  }
  // A fresh scene for the next case of a table.
  void next_case() {
    // With the count at 0 the ships of the earlier case no longer take part.
    ship_list().count().set(0);
    ship_list().player().set(0);
    clear_neighbour_calls();
    // Prints are recorded apart from the neighbour calls and need their own reset. Options, the
    // current view and installed fakes are not reset here, so a case that depends on them sets
    // them itself.
    g_service_fakes.prints.clear();
    set_game_clock(kNow);
    kSpacePanelsLocked.set(0);
  }

  // The angles still to be handed out, yaw in front of pitch.
  std::deque<std::int32_t> bearing_;
  bool bearing_faked_ = false;
};

TEST_F(FlightStep, AShipOfKindSixIsNeverChanged) {
  const ShipRecord ship = ship_with_ai(kShipKindWithoutStep);
  target_ahead(ship, 250.0f);
  // Every decision is due and a target is in range, so only the ship's kind can hold the step
  // back.
  make_decisions_due(ship);
  const std::vector<std::uint8_t> before = peek_bytes(ship.address(), ShipRecord::kBytes);
  step(ship);
  EXPECT_EQ(peek_bytes(ship.address(), ShipRecord::kBytes), before);
  EXPECT_TRUE(neighbour_calls().empty());
}

TEST_F(FlightStep, TheHoldIsReachedAtItsTimeAndTheDecisionsWaitPastTheirs) {
  struct Case {
    const char* name;
    std::int32_t hold, fire, manoeuvre, hold_off, ai_run;
    bool fires, decides, runs_ai;
  };
  // The hold ends once the clock reaches its time, while the other four times must lie before the
  // clock. With the clock at 500000, a hold of 500000 lets the step go on, but a fire time of
  // 500000 still waits.
  const std::int32_t now = kClock, before = kClock - 1, after = kClock + 1;
  // Each row after the second moves a time from just before the clock to the clock itself. The row
  // between decisions shows that the hold-off stops the AI run also when no manoeuvre is decided.
  const Case cases[] = {
      {"all due, hold at the clock", now, before, before, before, before, true, true, true},
      {"held", after, before, before, before, before, false, false, false},
      {"fire at the clock", now, now, before, before, before, false, true, true},
      {"manoeuvre at the clock", now, before, now, before, before, true, false, true},
      {"hold-off at the clock", now, before, before, now, before, true, true, false},
      {"hold-off at the clock between decisions", now, before, now, now, before, true, false,
       false},
      {"AI run at the clock", now, before, before, before, now, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    next_case();
    const ShipRecord ship = ship_with_ai(5);
    // At 250 the target is inside the beam range of 300, so a fire decision shows up as a beam
    // call.
    target_ahead(ship, 250.0f);
    // With this option set the ship fires without a random draw, which keeps the outcome fixed.
    kComputerControlOption.set(1);
    // A yaw of 0x1000 is a quarter turn, outside the firing cone.
    script_bearing(0x1000, 0);
    const ShipMotion motion(ship);
    motion.evasion_end().set(c.hold);
    motion.next_fire().set(c.fire);
    motion.next_manoeuvre().set(c.manoeuvre);
    motion.ai_hold_off().set(c.hold_off);
    motion.next_ai_run().set(c.ai_run);
    step(ship);
    EXPECT_EQ(calls_of(GameFn::ship_fire_beams).size(), c.fires ? 1u : 0u);
    EXPECT_EQ(motion.next_fire().get(), c.fires ? kClock + kDecisionPeriod : c.fire);
    EXPECT_EQ(motion.next_manoeuvre().get(), c.decides ? kClock + kDecisionPeriod : c.manoeuvre);
    EXPECT_EQ(calls_of(GameFn::run_ship_ai).size(), c.runs_ai ? 1u : 0u);
    EXPECT_EQ(motion.next_ai_run().get(), c.runs_ai ? kClock + 18 : c.ai_run);
    // A ship on hold makes no neighbour call at all, not even the one that locks the panels.
    if (c.hold == after) {
      EXPECT_TRUE(neighbour_calls().empty());
    }
  }
}

TEST_F(FlightStep, TheFiringConeReachesFiveHundredElevenUnitsOffDeadAheadAndAstern) {
  struct Case {
    std::int32_t yaw, pitch;
    std::vector<std::int32_t> aims;
  };
  // A full turn is 0x4000, so dead ahead is 0 and astern 0x2000, and the cone reaches 0x1FF to
  // either side of both. The aim is half the sum of yaw and pitch, folded to 0x4000 - v above
  // 0x2000 and limited to 2048. Yaw 0x1FF with pitch 0 gives 0xFF; 0x3E01 twice gives 0x3E01,
  // folded to 0x1FF; 0x1E01 with 0 gives 3840, limited to 2048.
  const Case cases[] = {
      {0, 0, {0}},
      {0x1FF, 0, {0xFF}},
      {0x200, 0, {}},
      {0x1E00, 0, {}},
      {0x1E01, 0, {2048}},
      {0x21FF, 0, {2048}},
      {0x2200, 0, {}},
      {0x3E00, 0, {}},
      {0x3E01, 0x1FF, {2048}},   // v = 0x2000: not folded, limited
      {0x3E03, 0x1FF, {2048}},   // v = 0x2001: folded to 0x1FFF, limited
      {0x3E01, 0x3E01, {0x1FF}},  // v = 0x3E01: folded
      {0x3FFF, 0x3FFF, {1}},
      {0x1FF, 0x1FF, {0x1FF}},
      {0, 0x200, {}},
      {0, 0x3E00, {}},
      {0, 0x3E01, {2048}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.yaw << " " << c.pitch);
    next_case();
    const ShipRecord ship = quiet_ship(5);
    target_ahead(ship, 250.0f);
    // Only the fire decision is due, so the manoeuvre orders cannot add a projectile of their own.
    ShipMotion(ship).next_fire().set(kClock - 1);
    kComputerControlOption.set(1);
    script_bearing(c.yaw, c.pitch);
    step(ship);
    EXPECT_EQ(projectile_aims(ship), c.aims);
  }
}

TEST_F(FlightStep, TheRealAimFindsATargetAheadAndAstern) {
  struct Case {
    float along;
    bool in_cone;
  };
  // Here angle_atan2 is not faked, so the bearing comes from the ships' positions.
  for (const Case c : {Case{250.0f, true}, Case{-250.0f, true}}) {
    SCOPED_TRACE(c.along);
    next_case();
    const ShipRecord ship = quiet_ship(5);
    target_ahead(ship, c.along);
    ShipMotion(ship).next_fire().set(kClock - 1);
    kComputerControlOption.set(1);
    step(ship);
    EXPECT_EQ(calls_of(GameFn::ship_fire_projectile).size(), c.in_cone ? 1u : 0u);
  }
  next_case();
  const ShipRecord ship = quiet_ship(5);
  const ShipRecord target = target_ahead(ship, 250.0f);
  // The target is moved to the side after it was placed ahead, which turns its bearing by a
  // quarter and takes it out of both cones.
  target.position().set({250.0f, 0.0f, 0.0f});
  kComputerControlOption.set(1);
  ShipMotion(ship).next_fire().set(kClock - 1);
  step(ship);
  EXPECT_TRUE(calls_of(GameFn::ship_fire_projectile).empty()) << "a target abeam is not fired at";
}

TEST_F(FlightStep, OtherShipsTakeTheirChanceByTheOptionElseOneDrawInThree) {
  struct Case {
    const char* name;
    std::uint8_t kind;
    std::int32_t option;
    float distance;
    std::int32_t yaw;
    std::vector<std::uint32_t> draws;
    std::size_t beams, projectiles;
  };
  // A draw of 1 fires, while 0 and 2 miss. The beams draw first and the projectile second, so {1,
  // 0} fires beams only. A weapon that cannot reach takes no draw: at 350 the beams are out of
  // range, and at yaw 0x1000 the projectile is outside the cone.
  const Case cases[] = {
      {"both draws taken", 5, 0, 250.0f, 0, {1, 1}, 1, 1},
      {"both draws missed", 5, 0, 250.0f, 0, {0, 2}, 0, 0},
      {"beams only", 5, 0, 250.0f, 0, {1, 0}, 1, 0},
      {"beyond beam range: one draw", 5, 0, 350.0f, 0, {1}, 0, 1},
      {"outside the cone: one draw", 5, 0, 250.0f, 0x1000, {1}, 1, 0},
      {"the option fires without draws", 5, 2, 250.0f, 0, {}, 1, 1},
      {"the player's ship fires without draws", kPlayerShipKind, 0, 250.0f, 0, {}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    next_case();
    // The row of the player's ship needs the panel, because its aim changes the lights whatever
    // view is shown.
    make_aim_panel();
    const ShipRecord ship = quiet_ship(c.kind);
    target_ahead(ship, c.distance);
    ShipMotion(ship).next_fire().set(kClock - 1);
    kComputerControlOption.set(c.option);
    script_bearing(c.yaw, 0);
    script_random_draws(c.draws);
    step(ship);
    EXPECT_EQ(calls_of(GameFn::ship_fire_beams).size(), c.beams);
    EXPECT_EQ(projectile_aims(ship).size(), c.projectiles);
    // The number of draws is checked too, so a draw made for a weapon that cannot fire would be
    // noticed.
    EXPECT_EQ(calls_of(GameFn::random_range).size(), c.draws.size());
  }
}

TEST_F(FlightStep, ThePlayersAimLightsUpOneOfTenLightsAndTheReadout) {
  struct Case {
    std::int32_t yaw;
    std::uint32_t light;
    std::string readout;
  };
  // The aim is half the yaw and each step is 230 wide. Yaw 458 gives 229, still step 0 and light
  // 0; 460 gives 230, step 1 and light 2; 0x2100 is limited to 2048, step 8 and light 9. The
  // readout is five times the light.
  const Case cases[] = {
      {0, 0, "0"}, {458, 0, "0"}, {460, 2, "10"}, {0x2100, 9, "45"},
  };
  // With another view showing, the spread and the lights still change but nothing is drawn or
  // printed.
  for (const std::int32_t view : {1, 0}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "view " << view << " yaw " << c.yaw);
      next_case();
      make_aim_panel();
      SpaceFrameState::current_view.set(view);
      // Two lights are on at first, and the step puts out only light 5, the first one it finds.
      // Light 7 stays lit beside the new one, so no row may pick light 7.
      aim_light(5).on().set(1);
      aim_light(7).on().set(1);
      const ShipRecord player = quiet_ship(kPlayerShipKind);
      target_ahead(player, 250.0f);
      ShipMotion(player).next_fire().set(kClock - 1);
      script_bearing(c.yaw, 0);
      step(player);
      EXPECT_EQ(kVolleySpread.get(), static_cast<std::int32_t>(c.light) * 230);
      // Lit lights are listed in ascending order, hence the smaller index first.
      EXPECT_EQ(lit_aim_lights(),
                (std::vector<std::uint32_t>{std::min(c.light, 7u), std::max(c.light, 7u)}))
          << "only the first lit light goes out";
      const std::vector<NeighbourCall> drawn = calls_with(GameFn::panel_draw_toggle_element, 1);
      const std::vector<std::vector<std::uint32_t>> printed = g_service_fakes.prints;
      if (view != 1) {
        EXPECT_TRUE(drawn.empty());
        EXPECT_TRUE(calls_of(GameFn::panel_draw_text_element).empty());
        EXPECT_TRUE(printed.empty());
        continue;
      }
      // The light that goes out is redrawn before the one that comes on.
      EXPECT_EQ(drawn, (std::vector<NeighbourCall>{
                           {GameFn::panel_draw_toggle_element, {aim_light(5).address()}},
                           {GameFn::panel_draw_toggle_element, {aim_light(c.light).address()}}}));
      // The readout's box is filled with 0 before its new text is drawn.
      EXPECT_EQ(calls_with(GameFn::fill_screen_rect, 5),
                (std::vector<NeighbourCall>{{GameFn::fill_screen_rect, {10, 20, 30, 40, 0}}}));
      EXPECT_EQ(peek_text(PanelTextItem(aim_readout()).text().get()), c.readout);
      EXPECT_EQ(printed, (std::vector<std::vector<std::uint32_t>>{
                             {kAimTraceFormat, static_cast<std::uint32_t>(std::stoi(c.readout))}}));
      EXPECT_EQ(calls_with(GameFn::panel_draw_text_element, 1),
                (std::vector<NeighbourCall>{{GameFn::panel_draw_text_element, {aim_readout()}}}));
    }
  }
}

TEST_F(FlightStep, ThePlayersShipNeverAttacksASparedTargetAndRetriesLater) {
  struct Case {
    float distance;
    bool manoeuvre_due;
  };
  // The distances fall inside the near approach, between it and the lock distance, between lock
  // and unlock, and beyond unlock; a spared target gets the same answer in all of them.
  const Case cases[] = {{100.0f, false}, {250.0f, false}, {700.0f, false},
                        {950.0f, false}, {250.0f, true},  {150.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.distance << " " << c.manoeuvre_due);
    next_case();
    make_aim_panel();
    const ShipRecord player = ship_with_ai(kPlayerShipKind);
    const ShipRecord target = target_ahead(player, c.distance);
    target.flags().set(kShipBystander);
    make_decisions_due(player);
    // One unit past the clock keeps the manoeuvre decision waiting.
    if (!c.manoeuvre_due) ShipMotion(player).next_manoeuvre().set(kClock + 1);
    step(player);
    EXPECT_TRUE(calls_among({GameFn::ship_fire_beams, GameFn::ship_fire_projectile,
                             GameFn::space_lock_panels})
                    .empty());
    EXPECT_EQ(player.has_camera_point().get(), 0);
    EXPECT_EQ(ShipMotion(player).ai_hold_off().get(), kClock + kHoldOffWhileFar);
    EXPECT_EQ(ShipMotion(player).commanded_speed().get(), 999.0f);
    // The fire time stays in the past, so firing is still due once the ship has a target it may
    // attack.
    EXPECT_EQ(ShipMotion(player).next_fire().get(), kClock - 1) << "no fire decision is taken";
  }
}

TEST_F(FlightStep, WithoutAUsableTargetOrInTheAiSceneAShipOnlyRunsItsAi) {
  enum class Why { no_target, removed_target, ai_scene };
  // The fake moves the clock on by 4 while the AI runs, which tells a time taken before the run
  // from one taken after it.
  fake_neighbour(GameFn::run_ship_ai, [](const NeighbourCall&) {
    set_game_clock(game_clock() + 4);
    return 0u;
  });
  for (const std::uint8_t kind : {kPlayerShipKind, std::uint8_t{5}}) {
    for (const Why why : {Why::no_target, Why::removed_target, Why::ai_scene}) {
      SCOPED_TRACE(testing::Message() << int{kind} << " " << static_cast<int>(why));
      next_case();
      // The scene is set in each pass, since next_case does not put it back.
      kRunningSpaceScene.set(why == Why::ai_scene ? kAiOnlyScene : 3);
      const ShipRecord ship = ship_with_ai(kind);
      const ShipRecord target = target_ahead(ship, 250.0f);
      if (why == Why::no_target) ship.target().set(0);
      if (why == Why::removed_target) target.removed().set(1);
      make_decisions_due(ship);
      // This hold-off lies 100 units ahead and would stop the AI run of a ship that has a usable
      // target.
      ShipMotion(ship).ai_hold_off().set(kClock + 100);
      step(ship);
      EXPECT_EQ(calls_with(GameFn::run_ship_ai, 1),
                (std::vector<NeighbourCall>{{GameFn::run_ship_ai, {kProgram}}}))
          << "the AI hold-off does not count here";
      EXPECT_EQ(neighbour_calls().size(), 1u);
      // The next run falls at 500022: the clock at 500000, 4 units for the run and 18 for the
      // wait.
      EXPECT_EQ(ShipMotion(ship).next_ai_run().get(), kClock + 4 + 18)
          << "the next run counts from the clock after the run";
      clear_neighbour_calls();
      // The clock now stands at 500004, short of the next run.
      step(ship);
      EXPECT_TRUE(neighbour_calls().empty()) << "the next run waits";
    }
  }
}

TEST_F(FlightStep, ThePanelsLockWhenAShipClosesInAndUnlockWhenItIsFarAway) {
  struct Case {
    float distance;
    std::int32_t locked;
    bool faded_target;
    std::size_t locks, unlocks;
    bool far_approach, goal;
  };
  // Panels lock below 600 and unlock above 900; in between they stay as they are, so a ship near
  // one limit does not switch them back and forth. An unlocked ship at 600 or more takes the far
  // approach, and so does a locked one at exactly 900. A fully faded target is still approached,
  // but its position is not taken as the goal.
  const Case cases[] = {
      {kUnlockDistance + 1, 1, false, 0, 1, false, false},
      {kUnlockDistance + 1, 0, false, 0, 0, true, true},
      {kUnlockDistance, 1, false, 0, 0, true, true},
      {kLockDistance, 0, false, 0, 0, true, true},
      {kLockDistance, 0, true, 0, 0, true, false},
      {kLockDistance - 1, 0, false, 1, 0, false, false},
      {kLockDistance - 1, 1, false, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.distance << " " << c.locked << " " << c.faded_target);
    next_case();
    kSpacePanelsLocked.set(c.locked);
    const ShipRecord ship = ship_with_ai(5);
    const ShipRecord target = target_ahead(ship, c.distance);
    if (c.faded_target) {
      target.flags().set(kShipCanFade);
      target.fade_level().set(kShipFullyFaded);
    }
    // The hold must have been reached, or the step would stop before it looks at the distance.
    ShipMotion(ship).evasion_end().set(kClock);
    step(ship);
    EXPECT_EQ(calls_of(GameFn::space_lock_panels).size(), c.locks);
    EXPECT_EQ(calls_of(GameFn::space_unlock_panels).size(), c.unlocks);
    // Without the far approach the value from quiet_ship remains.
    EXPECT_EQ(ShipMotion(ship).ai_hold_off().get(),
              c.far_approach ? kClock + kHoldOffWhileFar : 0x7FFFFFFF);
    EXPECT_EQ(ShipMotion(ship).commanded_speed().get(), c.far_approach ? 999.0f : 0.0f);
    EXPECT_EQ(ship.has_camera_point().get(), c.goal ? 1 : 0);
    if (c.goal) {
      EXPECT_EQ(ship.camera_point().get(), target.position().get());
    }
  }
}

TEST_F(FlightStep, AnOutclassedShipFleesTheOnlyWayItMay) {
  struct Case {
    const char* name;
    std::uint8_t kind;
    std::int32_t own, theirs;
    float distance;
    std::uint32_t target_flags;
    bool outclassed, warps;
  };
  // A ship is outclassed when its own condition is at most 40, the other's is more than three
  // times as high and the distance is below 400. Against 10, a condition of 30 is not enough but
  // 31 is; 40 against 121 counts, while 41 against 124 fails on the limit of 40 alone.
  const Case cases[] = {
      {"the player's ship warps away", kPlayerShipKind, 10, 31, 350.0f, 0, true, true},
      {"another ship traces", 5, 10, 31, 350.0f, 0, true, false},
      {"a spared target: traced", kPlayerShipKind, 10, 31, 350.0f, kShipBystander, true, false},
      {"three times weaker only", 5, 10, 30, 350.0f, 0, false, false},
      {"above 40", 5, 41, 124, 350.0f, 0, false, false},
      {"at the flee distance", 5, 10, 31, kFleeDistance, 0, false, false},
      {"at 40", 5, 40, 121, 350.0f, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    next_case();
    make_aim_panel();
    const ShipRecord ship = quiet_ship(c.kind);
    const ShipRecord target = target_ahead(ship, c.distance);
    target.flags().set(c.target_flags);
    ship.overall_condition().set(c.own);
    target.overall_condition().set(c.theirs);
    ShipMotion(ship).next_manoeuvre().set(kClock - 1);
    // The log keeps growing from case to case, so only the difference is checked.
    const std::size_t logged = log_count("warp1 ");
    step(ship);
    EXPECT_EQ(calls_with(GameFn::N_dbg_warp, 1).size(), c.warps ? 1u : 0u);
    EXPECT_EQ(log_count("warp1 "), logged + (c.warps ? 1 : 0)) << "through the map";
    // An outclassed ship that does not warp leaves a trace instead: another ship, or the player's
    // ship before a spared target.
    const bool traced = c.outclassed && !c.warps;
    // Only this format is counted, because the step may print other traces in the same case.
    EXPECT_EQ(std::count(g_service_fakes.prints.begin(), g_service_fakes.prints.end(),
                         std::vector<std::uint32_t>{kOutclassedFormat}),
              traced ? 1 : 0);
    // Warping and tracing set the same hold-off. In the other rows a different order may set its
    // own, so only this value is ruled out.
    if (c.outclassed)
      EXPECT_EQ(ShipMotion(ship).ai_hold_off().get(), kClock + kHoldOffAfterFleeing);
    else
      EXPECT_NE(ShipMotion(ship).ai_hold_off().get(), kClock + kHoldOffAfterFleeing);
  }
}

TEST_F(FlightStep, TheManoeuvreDecisionTakesTheFirstCaseThatApplies) {
  enum class Order { none, close_in, evade, attack_point, warp };
  struct Case {
    const char* name;
    std::uint8_t kind;
    float distance;
    std::int32_t countdown;  // after the clock, 0 for none
    std::uint8_t own_status, target_status;
    Order order;
    std::size_t projectiles;  // at aim 910
    std::int32_t hold_off;    // after the clock; 0 untouched
    std::uint32_t trace;
  };
  // The rows follow the order in which the cases are tried. The first has both groups gone and
  // still attacks for its countdown, which at 1456 lies beyond the decision period of 1455; at
  // 1455 it counts as near. When both groups are gone and no countdown runs, the ship's own group
  // decides and it evades.
  const Case cases[] = {
      {"countdown far off: attack", 5, 250.0f, 1456, 0x10, 0x10, Order::close_in, 1,
       kHoldOffAfterOrder, 0},
      {"countdown near: another ship traces", 5, 250.0f, 1455, 0, 0, Order::none, 0,
       kHoldOffAfterOrder, kTargetDestructsFormat},
      {"countdown near: the player's ship warps", kPlayerShipKind, 250.0f, 1455, 0, 0,
       Order::warp, 0, kHoldOffAfterOrder, 0},
      {"own group gone: evade", 5, 250.0f, 0, 0x10, 0x10, Order::evade, 0, kHoldOffAfterOrder,
       kOwnGroupGoneFormat},
      {"target's group gone: close in", 5, 250.0f, 0, 0, 0x10, Order::close_in, 0,
       kHoldOffAfterOrder, kTargetGroupGoneFormat},
      {"far: approach", 5, kFarApproachDistance + 1, 0, 0, 0, Order::none, 0, kHoldOffAfterOrder,
       0},
      {"between: attack point", 5, 250.75f, 0, 0, 0, Order::attack_point, 0, 0, 0},
      {"near: nothing", 5, kNearApproachDistance, 0, 0, 0, Order::none, 0, 0, 0},
  };
  // The orders are faked so that the test sees which one was chosen without the changes it would
  // make to the ship.
  for (const GameFn order : {GameFn::ship_close_in_and_fire, GameFn::ship_set_evasion_offsets,
                             GameFn::ship_set_attack_point, GameFn::ship_warp_away})
    fake_neighbour(order);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    next_case();
    // Locked panels keep the far row out of the approach an unlocked ship takes, whose speed is
    // 999 and hold-off 5820, and keep the near rows from locking.
    kSpacePanelsLocked.set(1);
    const ShipRecord ship = quiet_ship(c.kind);
    const ShipRecord target = target_ahead(ship, c.distance);
    // A countdown of 0 in the table leaves the field as add_ship made it.
    if (c.countdown != 0) target.timed_conditions().set(kClock + c.countdown);
    // Bit 0x10 of this byte marks the ship's group as gone.
    ship.flag_byte(2).set(c.own_status);
    target.flag_byte(2).set(c.target_status);
    ShipMotion(ship).next_manoeuvre().set(kClock - 1);
    step(ship);
    const ShipMotion motion(ship);
    EXPECT_EQ(motion.next_manoeuvre().get(), kClock + kDecisionPeriod);
    const std::vector<NeighbourCall> orders =
        calls_taking({{GameFn::ship_close_in_and_fire, 1}, {GameFn::ship_set_evasion_offsets, 1},
                      {GameFn::ship_set_attack_point, 2}, {GameFn::ship_warp_away, 1}});
    switch (c.order) {
      case Order::none: EXPECT_TRUE(orders.empty()); break;
      case Order::close_in:
        EXPECT_EQ(orders, (std::vector<NeighbourCall>{
                              {GameFn::ship_close_in_and_fire, {ship.address()}}}));
        break;
      case Order::evade:
        EXPECT_EQ(orders, (std::vector<NeighbourCall>{
                              {GameFn::ship_set_evasion_offsets, {ship.address()}}}));
        break;
      case Order::attack_point:
        // The distance of 250.75 is passed on as 250.
        EXPECT_EQ(orders, (std::vector<NeighbourCall>{
                              {GameFn::ship_set_attack_point, {ship.address(), 250}}}))
            << "the distance cut toward zero";
        EXPECT_EQ(motion.commanded_speed().get(), 500.0f);
        break;
      case Order::warp:
        EXPECT_EQ(orders,
                  (std::vector<NeighbourCall>{{GameFn::ship_warp_away, {ship.address()}}}));
        break;
    }
    // The list holds one shot at aim 910 or none, so a projectile in another row fails too.
    EXPECT_EQ(projectile_aims(ship), std::vector<std::int32_t>(c.projectiles, 910));
    if (c.hold_off != 0) {
      EXPECT_EQ(motion.ai_hold_off().get(), kClock + c.hold_off);
    } else {
      // The hold-off from quiet_ship remains when the chosen case sets none.
      EXPECT_EQ(motion.ai_hold_off().get(), 0x7FFFFFFF);
    }
    std::vector<std::vector<std::uint32_t>> traces;
    if (c.trace == kTargetDestructsFormat) traces = {{c.trace}};
    // The trace names the ship whose group is gone: its own here, the target's in the next line.
    if (c.trace == kOwnGroupGoneFormat) traces = {{c.trace, ship.address()}};
    if (c.trace == kTargetGroupGoneFormat) traces = {{c.trace, target.address()}};
    EXPECT_EQ(g_service_fakes.prints, traces);
    // The row is picked by its name, so this text must match the one in the table.
    if (std::string(c.name) == "far: approach") {
      EXPECT_EQ(motion.commanded_speed().get(), 700.0f);
      EXPECT_EQ(ship.camera_point().get(), target.position().get());
    }
  }
}

TEST_F(FlightStep, ThePlayersShipTurnsToAClearlyStrongerShipInSight) {
  struct Case {
    std::int32_t stronger_condition;
    bool turns;
  };
  // The target stands at 30. A ship at 70, which leads by 40, is passed over, and one at 71 is
  // chosen.
  for (const Case c : {Case{70, false}, Case{71, true}}) {
    SCOPED_TRACE(c.stronger_condition);
    next_case();
    make_aim_panel();
    const ShipRecord player = quiet_ship(kPlayerShipKind);
    const ShipRecord target = target_ahead(player, 250.0f);
    target.overall_condition().set(30);
    const ShipRecord spared = add_ship({.kind = 5, .flags = kShipBystander});
    const ShipRecord faded =
        add_ship({.kind = 5, .flags = kShipCanFade, .fade_level = kShipFullyFaded});
    const ShipRecord stronger = add_ship({.kind = 5});
    // Both stand at 100, far above the limit, so they would be chosen if being spared or fully
    // faded did not rule them out.
    for (const ShipRecord& other : {spared, faded}) other.overall_condition().set(100);
    stronger.overall_condition().set(c.stronger_condition);
    ShipMotion(player).evasion_end().set(kClock);
    step(player);
    const ShipRecord chosen = c.turns ? stronger : target;
    EXPECT_EQ(player.target().get(), chosen.address());
    // The info panels are updated once either way, with the ship that is the target in the end.
    EXPECT_EQ(calls_with(GameFn::ship_info_panels_update, 1),
              (std::vector<NeighbourCall>{{GameFn::ship_info_panels_update, {chosen.address()}}}));
  }
}

TEST_F(FlightStep, ThePlayersShipWithItsAiOffStartsThePendingProgramWhenHandedOver) {
  for (const std::uint8_t handed_over : {0, 1}) {
    SCOPED_TRACE(int{handed_over});
    next_case();
    const ShipRecord player = quiet_ship(kPlayerShipKind);
    player.ai_program().set(kProgram);
    // At the near approach distance with the panels locked the manoeuvre decision gives no order,
    // which leaves the pending program as the thing to watch.
    target_ahead(player, kNearApproachDistance);
    kSpacePanelsLocked.set(1);
    AiInterpreterState::player_handed_over.set(handed_over);
    ShipMotion(player).next_manoeuvre().set(kClock - 1);
    step(player);
    EXPECT_EQ(calls_with(GameFn::ai_start_pending_program, 1),
              std::vector<NeighbourCall>(handed_over,
                                         {GameFn::ai_start_pending_program, {kProgram}}));
    EXPECT_TRUE(calls_of(GameFn::run_ship_ai).empty());
  }
}

TEST_F(FlightStep, EveryRoutineOfTheStepTheOrdersTheSearchAndTheFadeIsBound) {
  const GameFn functions[] = {
      GameFn::ship_update_step,         GameFn::ship_warp_away,
      GameFn::ship_set_attack_point,    GameFn::ship_weakest_system_index,
      GameFn::ship_strongest_system_index, GameFn::ship_set_evasion_offsets,
      GameFn::ship_close_in_and_fire,   GameFn::ship_find_target,
      GameFn::ship_start_fade_out,      GameFn::ship_start_fade_in,
      GameFn::ship_update_fade,         GameFn::ship_set_parts_value,
      GameFn::ship_fade_decide};
  // A failure lists the names of the routines that are not bound.
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
  for (const CallRoute route : kCallRoutes) {
    SCOPED_TRACE(call_route_name(route));
    // An address of 0 stands for no system set, and the routine answers -1 instead of an index.
    EXPECT_EQ(static_cast<std::int32_t>(call_by<GameFn::ship_weakest_system_index>(route, 0u)), -1)
        << "no system without a set";
    // Each route gets a ship of its own with its decision due, so the time written by one route
    // cannot pass the check for the next.
    const ShipRecord ship = quiet_ship(5);
    target_ahead(ship, 250.0f);
    ShipMotion(ship).next_manoeuvre().set(kClock - 1);
    call_by<GameFn::ship_update_step>(route, ship.address());
    EXPECT_EQ(ShipMotion(ship).next_manoeuvre().get(), kClock + kDecisionPeriod);
  }
}

}  // namespace
