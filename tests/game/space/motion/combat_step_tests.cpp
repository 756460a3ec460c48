/*
 * Checks what a ship does in one combat step, with the functions it calls faked so that their
 * arguments can be read back. A computer-driven ship on a collision course with its target breaks
 * away: it steers, turns the commands round, changes speed, sets its timers and deals out ramming
 * hits if the two overlap. Otherwise it steers to its destination once an earlier evasion is over.
 * A ship under the player's control skips all this but still makes its manoeuvre step. The tests
 * pick the branch through `on_course` and `faded_ship`, which the fakes read at each call.
 */
#include <array>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/motion/motion_test.h"

namespace {

class CombatStepTest : public MotionTest {
 protected:
  static constexpr std::uint32_t kRammingMessage = 0x4FC234;
  static constexpr std::int32_t kEvasionTime = 1455;

  void SetUp() override {
    MotionTest::SetUp();
    // Break-away speeds: below 10 speed up by 2 (commanded by 3) per frame
    // time, above 50 slow down by 4 (commanded by 5); an overlap deeper
    // than 1.5 times the distance is shallow.
    wrf64(0x4FC204, 10.0);
    // The step reads its limits and rates from guest memory, so the speeds expected below follow
    // from the values written here.
    wrf64(0x4FC20C, 2.0);
    wrf64(0x4FC214, 3.0);
    wrf64(0x4FC21C, 50.0);
    wrf64(0x4FC224, 4.0);
    wrf64(0x4FC22C, 5.0);
    wrf64(0x4FC247, 1.5);
    // Half a unit of frame time halves each rate: speeding up by 2 adds 1 in a step.
    SpaceFrameState::frame_time.set(0.5f);
    for (const GameFn neighbour :
         {GameFn::ship_manoeuvre_step, GameFn::ship_smooth_commands, GameFn::ship_take_hit,
          GameFn::ship_spawn_effect_sprite, GameFn::ship_destroy, GameFn::debug_printf,
          GameFn::N_dbg_msg})
      fake_neighbour(neighbour);
    fake_neighbour(GameFn::ship_on_collision_course,
                   [this](const NeighbourCall&) { return on_course ? 1u : 0u; });
    // With `faded_ship` at 0 no ship counts as faded, since no ship's record lies at address 0.
    fake_neighbour(GameFn::ship_is_faded_out, [this](const NeighbourCall& call) {
      return call.arguments[0] == faded_ship ? 1u : 0u;
    });
    // The steering writes these commands.
    fake_neighbour(GameFn::ship_steer_toward_point, [this](const NeighbourCall& call) {
      Vec3f(call.arguments[2]).set(steered);
      return 0u;
    });
  }

  // A computer-driven ship at the origin, size 10, with its target of size
  // 20 at `distance` along +y.
  std::array<ShipRecord, 2> ship_and_target(float distance, float speed = 20.0f) {
    const ShipRecord ship = flying_ship(5, speed, 10.0f);
    const ShipRecord target = flying_ship(6, 0.0f, 20.0f);
    target.position().set({0.0f, distance, 0.0f});
    ship.target().set(target.address());
    return {ship, target};
  }
  void step(const ShipRecord& ship) { game_call<GameFn::ship_combat_step>(ship.address()); }
  // Gives one flag per manoeuvre call, in the order of the calls, so comparing with a list of one
  // element also checks that the step was made exactly once.
  std::vector<std::uint32_t> manoeuvre_flags() const {
    std::vector<std::uint32_t> flags;
    for (const NeighbourCall& call : calls_of(GameFn::ship_manoeuvre_step))
      flags.push_back(call.arguments[1]);
    return flags;
  }

  bool on_course = false;
  std::uint32_t faded_ship = 0;
  Vec3fValue steered{};
};

// One reason is enough for computer flight: a kind other than the player's, the ship's own
// `ai_on`, or the screen's `computer_control`.
TEST_F(CombatStepTest, OnlyTheComputerTouchesTheCommandsAndFliesWithFlagOne) {
  struct Case {
    std::uint8_t kind, ai_on, computer_control;
    std::uint32_t flag;
  };
  for (const Case& c : {Case{kPlayerShipKind, 0, 0, 0}, Case{kPlayerShipKind, 1, 0, 1},
                        Case{kPlayerShipKind, 0, 1, 1}, Case{5, 0, 0, 1}}) {
    SCOPED_TRACE(testing::Message() << int{c.kind} << int{c.ai_on} << int{c.computer_control});
    ship_list().count().set(0);
    clear_neighbour_calls();
    const auto [ship, target] = ship_and_target(500.0f);
    ship.kind().set(c.kind);
    ship.ai_on().set(c.ai_on);
    mode7_screen().computer_control().set(c.computer_control);
    // A destination, a finished evasion and a collision course are all in place, so a player's
    // ship that wrongly took a computer branch would show it; its command of 7 must come through
    // untouched.
    ship.has_camera_point().set(1);
    ShipMotion(ship).evasion_end().set(static_cast<std::int32_t>(kNow) - 1);
    on_course = true;
    ShipMotion(ship).command(0).set(7.0f);
    step(ship);
    EXPECT_EQ(manoeuvre_flags(), std::vector<std::uint32_t>{c.flag});
    const bool computer = c.flag != 0;
    EXPECT_EQ(calls_of(GameFn::ship_smooth_commands).size(), computer ? 1u : 0u);
    EXPECT_EQ(calls_of(GameFn::ship_on_collision_course).size(), computer ? 1u : 0u);
    if (!computer) {
      EXPECT_FLOAT_EQ(ShipMotion(ship).command(0).get(), 7.0f);
    }
  }
}

// Each command goes to the full 100 with its sign turned: 50 becomes -100, -30 becomes 100, and 0
// is treated as positive. The steering aims at the target's own position, so the reversed commands
// lead away from it.
TEST_F(CombatStepTest, BreakingAwayTurnsEveryAxisAwayAtFullCommandAndSetsTheTimers) {
  const auto [ship, target] = ship_and_target(500.0f);
  on_course = true;
  steered = {50.0f, -30.0f, 0.0f};
  step(ship);
  const ShipMotion motion(ship);
  EXPECT_FLOAT_EQ(motion.command(0).get(), -100.0f);
  EXPECT_FLOAT_EQ(motion.command(1).get(), 100.0f);
  EXPECT_FLOAT_EQ(motion.command(2).get(), -100.0f) << "a zero command turns as a positive one";
  const std::int32_t end = static_cast<std::int32_t>(kNow) + kEvasionTime;
  for (const GuestField<std::int32_t> timer :
       {motion.next_manoeuvre(), motion.ai_hold_off(), motion.next_ai_run(), motion.evasion_end()})
    EXPECT_EQ(timer.get(), end);
  const std::vector<NeighbourCall> steering = calls_of(GameFn::ship_steer_toward_point);
  ASSERT_EQ(steering.size(), 1u);
  EXPECT_EQ(steering[0].arguments[1], target.position().address());
  EXPECT_EQ(calls_of(GameFn::debug_printf).size(), 1u);
  EXPECT_TRUE(calls_of(GameFn::ship_take_hit).empty()) << "far apart: no ramming";
}

// At speed 4 and frame time 0.5 the ship gains 2 * 0.5 and reaches 5, while the commanded speed
// becomes 4 + 3 * 0.5 = 5.5 at full throttle. At 60 it drops to 58, commanded 57.5. A speed of
// exactly 10 is not below the limit and stays as it is.
TEST_F(CombatStepTest, BreakingAwaySpeedsUpASlowShipAndSlowsAFastOne) {
  struct Case {
    float speed, speed_after, commanded_after, throttle;
  };
  // Frame time 0.5.
  for (const Case& c : {Case{4.0f, 5.0f, 5.5f, 100.0f}, Case{30.0f, 30.0f, 30.0f, 0.0f},
                        Case{60.0f, 58.0f, 57.5f, 0.0f}, Case{10.0f, 10.0f, 10.0f, 0.0f}}) {
    SCOPED_TRACE(c.speed);
    ship_list().count().set(0);
    const auto [ship, target] = ship_and_target(500.0f, c.speed);
    on_course = true;
    step(ship);
    const ShipMotion motion(ship);
    EXPECT_FLOAT_EQ(motion.speed(0).get(), c.speed_after);
    EXPECT_FLOAT_EQ(motion.commanded_speed().get(), c.commanded_after);
    EXPECT_FLOAT_EQ(motion.command(ShipMotion::kThrottle).get(), c.throttle);
  }
}

// The scripted draws are used up in order. In the first case 150 gives the ship a hit of 200 + 150
// = 350 on side 3, then 20 gives the target 220 on side 1. For the faded target in a deep overlap
// the draw is out of 2000, and 1000 makes 3000. A deep overlap takes two more draws: 2 and 0 end
// with the ship destroyed, 1 and 5 do not.
TEST_F(CombatStepTest, RammingHitsBothShipsFromRandomSidesAndPostsInTheShipsPanel) {
  struct Case {
    const char* name;
    float distance;
    bool target_faded;
    std::vector<std::uint32_t> draws;
    std::vector<std::uint32_t> bounds;
    std::vector<std::vector<std::uint32_t>> hits;  // {set, side, amount}
    std::size_t effects, events;
  };
  // The same two ships serve all the cases. The smaller size is 10, so a distance of 8 is a
  // collision and 10 is not.
  const auto [ship, target] = ship_and_target(0.0f);
  const std::uint32_t ship_set = ship.systems().get();
  const std::uint32_t target_set = target.systems().get();
  const std::vector<Case> cases = {
      {"shallow overlap", 8.0f, false, {150, 3, 20, 1}, {200, 5, 200, 5},
       {{ship_set, 3, 350}, {target_set, 1, 220}}, 2, 0},
      {"deep overlap, the faded target harder", 5.0f, true, {150, 3, 1000, 4, 2, 0},
       {200, 5, 2000, 5, 5, 5}, {{ship_set, 3, 350}, {target_set, 4, 3000}}, 1, 1},
      {"deep overlap, effects only", 1.0f, false, {0, 0, 200, 5, 1, 5},
       {200, 5, 200, 5, 5, 5}, {{ship_set, 0, 200}, {target_set, 5, 400}}, 2, 0},
      {"at the smaller size: no collision", 10.0f, false, {}, {}, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_neighbour_calls();
    target.position().y().set(c.distance);
    faded_ship = c.target_faded ? target.address() : 0;
    on_course = true;
    script_random_draws(c.draws);
    step(ship);
    std::vector<std::uint32_t> bounds;
    for (const NeighbourCall& call : calls_of(GameFn::random_range))
      bounds.push_back(call.arguments[0]);
    EXPECT_EQ(bounds, c.bounds);
    std::vector<std::vector<std::uint32_t>> hits;
    for (const NeighbourCall& call : calls_of(GameFn::ship_take_hit))
      hits.push_back({call.arguments[0], call.arguments[1], call.arguments[2]});
    EXPECT_EQ(hits, c.hits);
    EXPECT_EQ(calls_of(GameFn::ship_spawn_effect_sprite).size(), c.effects);
    const std::vector<NeighbourCall> events = calls_of(GameFn::ship_destroy);
    ASSERT_EQ(events.size(), c.events);
    if (c.events != 0) {
      EXPECT_EQ(events[0].arguments[0], ship.address());
    }
    const std::vector<NeighbourCall> posts = calls_of(GameFn::N_dbg_msg);
    ASSERT_EQ(posts.size(), c.hits.empty() ? 0u : 1u);
    if (!posts.empty()) {
      EXPECT_EQ(posts[0].arguments[0], static_cast<std::uint32_t>(ship.scene_index().get()));
      EXPECT_EQ(posts[0].arguments[1], kRammingMessage);
    }
    // The manoeuvre step is made once in each case, even when the ramming destroyed the ship.
    EXPECT_EQ(manoeuvre_flags(), std::vector<std::uint32_t>{1});
  }
}

// The end of the evasion must lie before the current time; an end equal to it still holds the ship
// back. A collision course comes before the destination even when the evasion has passed.
TEST_F(CombatStepTest, TheDestinationIsSteeredToOnlyOnceTheEvasionHasPassed) {
  struct Case {
    std::int32_t evasion_end_from_now;
    std::uint8_t has_point;
    bool on_course;
    std::size_t steered_to_point;
  };
  for (const Case& c : {Case{-1, 1, false, 1}, Case{0, 1, false, 0}, Case{10, 1, false, 0},
                        Case{-1, 0, false, 0}, Case{-1, 1, true, 0}}) {
    SCOPED_TRACE(testing::Message() << c.evasion_end_from_now << int{c.has_point} << c.on_course);
    ship_list().count().set(0);
    clear_neighbour_calls();
    const auto [ship, target] = ship_and_target(500.0f);
    ship.has_camera_point().set(c.has_point);
    ship.camera_point().set({1.0f, 2.0f, 3.0f});
    ShipMotion(ship).evasion_end().set(static_cast<std::int32_t>(kNow) + c.evasion_end_from_now);
    on_course = c.on_course;
    step(ship);
    // Breaking away steers as well, but toward the target, so the calls are told apart by the
    // address of the point.
    std::size_t to_point = 0;
    for (const NeighbourCall& call : calls_of(GameFn::ship_steer_toward_point))
      to_point += call.arguments[1] == ship.camera_point().address() ? 1 : 0;
    EXPECT_EQ(to_point, c.steered_to_point);
    // Smoothing belongs to each of these computer-flown steps, whichever way the ship steers and
    // also when it does not steer.
    EXPECT_EQ(calls_of(GameFn::ship_smooth_commands).size(), 1u);
  }
  // Without a target the destination is steered to as well.
  ship_list().count().set(0);
  clear_neighbour_calls();
  const ShipRecord alone = flying_ship(5, 10.0f);
  alone.has_camera_point().set(1);
  ShipMotion(alone).evasion_end().set(static_cast<std::int32_t>(kNow) - 1);
  // With no target there is nothing to collide with, so the course test is not even called.
  step(alone);
  EXPECT_EQ(calls_of(GameFn::ship_steer_toward_point).size(), 1u);
  EXPECT_TRUE(calls_of(GameFn::ship_on_collision_course).empty());
}

}  // namespace
