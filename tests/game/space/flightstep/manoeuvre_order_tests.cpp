/*
 * Runs the game's ship order functions on prepared ship records and checks what they choose, write
 * and call. Two pickers select the weakest and strongest system of a set, and the attack-point and
 * evasion tests vary those system values to steer the resulting point or offsets. The fixture
 * supplies ships, fake neighbour functions and recorded prints; each test runs an order, then
 * reads the ship's fields and the recorded calls. Loops that count neighbour calls first empty the
 * ship list and the call records, so a count belongs to a single case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/space/motion/ship_motion_fields.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/flightstep/flight_step_test.h"

namespace {

// Guest addresses where SetUp places the trace formats. A recorded print starts with the address
// of its format, so the tests compare these numbers and not the text.
constexpr std::uint32_t kWeakestFormat = 0x4F8F93;
constexpr std::uint32_t kStrongestFormat = 0x4F8FB3;
constexpr std::int32_t kNoSystem = -1;

class ManoeuvreOrders : public FlightStepTest {
 protected:
  void SetUp() override {
    FlightStepTest::SetUp();
    poke_text(kWeakestFormat, "%x %x");
    poke_text(kStrongestFormat, "%x %x");
  }
  // Fills the set from index 0 and leaves its count alone, so the set must already have room for
  // as many systems as there are values.
  static void set_values(const ShipSystemSet& set, const std::vector<std::int32_t>& values) {
    for (std::uint32_t i = 0; i < values.size(); ++i) set.system(i).value().set(values[i]);
  }
  // For index -1 the unsigned arithmetic wraps and yields the address one record before the array.
  // The weakest picker's trace carries exactly that address when it finds nothing.
  static std::uint32_t system_address(const ShipSystemSet& set, std::int32_t index) {
    return set.systems().get() + ShipSystem::kBytes * static_cast<std::uint32_t>(index);
  }
};

TEST_F(ManoeuvreOrders, ThePickersLookAtTheFirstSystemsOfASet) {
  struct Case {
    bool player_set;
    std::vector<std::int32_t> values;
    std::int32_t weakest, strongest;
  };
  // The first two systems count in an ordinary set and the first eight in the player's; the values
  // behind them are bait, such as the -5 in the first row. Values of 9999 and above are passed
  // over as weakest, yet 12000 still wins as strongest. Ties go to the lower index, so {7, 7}
  // gives 0 from both pickers.
  const Case cases[] = {
      {false, {9999, 12000, -5}, kNoSystem, 1},
      {false, {0, -3, 400}, 1, 0},
      {false, {7, 7}, 0, 0},
      {false, {50, 20, 1, 90}, 1, 0},
      {true, {50, 50, 50, 50, 50, 50, 50, 10, 1}, 7, 0},
      {true, {5, 6, 7, 8, 9, 10, 11, 12, 500}, 0, 7},
      {true, {0, 0, 0, 0, 0, 0, 0, 0, 100}, 0, 0},
      {true, {9999, 9999, 9999, 9999, 9999, 9999, 9999, 9999, 1}, kNoSystem, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.player_set << " " << testing::PrintToString(c.values));
    const ShipSystemSet set = c.player_set ? player_systems() : make_system_set(5, 20);
    set_values(set, c.values);
    g_service_fakes.prints.clear();
    EXPECT_EQ(static_cast<std::int32_t>(
                  game_call<GameFn::ship_weakest_system_index>(set.address())),
              c.weakest);
    EXPECT_EQ(g_service_fakes.prints,
              (std::vector<std::vector<std::uint32_t>>{
                  {kWeakestFormat, set.address(), system_address(set, c.weakest)}}))
        << "traced even without a system";
    g_service_fakes.prints.clear();
    EXPECT_EQ(static_cast<std::int32_t>(
                  game_call<GameFn::ship_strongest_system_index>(set.address())),
              c.strongest);
    // The strongest picker traces its choice when the value is above zero: {0, -3, 400} returns
    // index 0 without a print.
    const bool found = c.values[static_cast<std::uint32_t>(c.strongest)] > 0;
    EXPECT_EQ(g_service_fakes.prints.size(), found ? 1u : 0u);
  }
  // A null set address must give "no system" from both pickers.
  for (const GameFn picker :
       {GameFn::ship_weakest_system_index, GameFn::ship_strongest_system_index})
    EXPECT_EQ(static_cast<std::int32_t>(game_call_entry(picker, 0u)), kNoSystem);
}

TEST_F(ManoeuvreOrders, TheAttackPointLiesBesideTheTargetsWeakestSide) {
  struct Case {
    std::vector<std::int32_t> values;
    Vec3fValue goal;
  };
  // An unturned target at (100, 200, 300): an offset (x, y, z) of its own
  // frame lies at (x, z, -y) in the world.
  const Case cases[] = {
      {{9999, 9999}, {150, 250, 250}},
      {{1, 2}, {50, 150, 350}},
      {{2, 1}, {150, 150, 350}},
  };
  // With no weakest system the offset is (50, 50, 50), which lands at (100 + 50, 200 + 50, 300 -
  // 50). Weakest system 0 gives the offset (-50, -50, -50), and weakest system 1 gives (50, -50,
  // -50).
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.values));
    const ShipRecord ship = quiet_ship(5);
    const ShipRecord target = add_ship({.kind = 6, .position = {100, 200, 300}});
    ship.target().set(target.address());
    set_values(ShipSystemSet(target.systems().get()), c.values);
    game_call<GameFn::ship_set_attack_point>(ship.address(), 50);
    EXPECT_EQ(ship.camera_point().get(), c.goal);
    EXPECT_EQ(ship.has_camera_point().get(), 1);
  }
}

TEST_F(ManoeuvreOrders, TheAttackPointTurnsWithTheTarget) {
  const ShipRecord ship = quiet_ship(5);
  const ShipRecord target = add_ship({.kind = 6, .angles = {0x800, 0, 0}});
  ship.target().set(target.address());
  set_values(ShipSystemSet(target.systems().get()), {9999, 9999});
  game_call<GameFn::ship_set_attack_point>(ship.address(), 50);
  // An eighth turn of heading swings the level part (50, 50) of the offset
  // onto one world axis.
  const Vec3fValue goal = ship.camera_point().get();
  EXPECT_NEAR(std::hypot(goal[0], goal[1]), 70.71f, 0.05f);
  // The turn keeps the length sqrt(50² + 50²) = 70.71, so one level component takes all of it and
  // the other vanishes. Taking the smaller of the two leaves open which axis and which sign
  // result.
  EXPECT_NEAR(std::min(std::abs(goal[0]), std::abs(goal[1])), 0.0f, 0.05f);
  EXPECT_FLOAT_EQ(goal[2], -50.0f);
}

TEST_F(ManoeuvreOrders, OrdersWithoutATargetInActionDoNothing) {
  enum class Target { none, removed, destroyed, faded };
  fake_neighbour(GameFn::ship_reference_points);
  for (const Target kind : {Target::none, Target::removed, Target::destroyed, Target::faded}) {
    SCOPED_TRACE(static_cast<int>(kind));
    // Each target state starts with an empty list, so ships of the previous round cannot influence
    // this one.
    ship_list().count().set(0);
    clear_neighbour_calls();
    const ShipRecord ship = quiet_ship(kPlayerShipKind);
    const ShipRecord target = target_ahead(ship, 50.0f);
    if (kind == Target::none) ship.target().set(0);
    if (kind == Target::removed) target.removed().set(1);
    if (kind == Target::destroyed) target.flags().set(kShipDestroyed);
    if (kind == Target::faded) {
      target.flags().set(kShipCanFade);
      target.fade_level().set(kShipFullyFaded);
    }
    // The attack point is the strictest order: all four target states leave the ship without a
    // point.
    game_call<GameFn::ship_set_attack_point>(ship.address(), 50);
    EXPECT_EQ(ship.has_camera_point().get(), 0);
    game_call<GameFn::ship_set_evasion_offsets>(ship.address());
    EXPECT_EQ(calls_of(GameFn::ship_reference_points).size(), kind == Target::faded ? 1u : 0u)
        << "a faded target is still evaded";
    // For warping and closing in, just a missing or removed target counts as gone. A destroyed or
    // faded one still leads to a warp call and to a shot.
    const bool gone = kind == Target::none || kind == Target::removed;
    game_call<GameFn::ship_warp_away>(ship.address());
    EXPECT_EQ(calls_of(GameFn::N_dbg_warp).size(), gone ? 0u : 1u);
    game_call<GameFn::ship_close_in_and_fire>(ship.address());
    EXPECT_EQ(calls_of(GameFn::ship_fire_projectile).empty(), gone);
  }
}

TEST_F(ManoeuvreOrders, EvasionOffsetsComeFromTheStrongestSystemAndTheFacingPoints) {
  struct Case {
    std::vector<std::int32_t> values;
    std::uint32_t facing;
    Vec3fValue offsets;  // +352, +356, +360
  };
  // The values belong to the evading ship, not to its target. With facing 0, strongest system 1
  // gives a middle offset of 75, while strongest system 0 gives none. Facing 1 cancels that middle
  // offset, and facing 6 or 7 sets the first and third offsets to 75 whichever system is
  // strongest.
  const Case cases[] = {
      {{0, 0}, 0, {0, 0, 0}},
      {{0, 5}, 0, {0, 75, 0}},
      {{0, 5}, 1, {0, 0, 0}},
      {{0, 0}, 6, {75, 0, 75}},
      {{0, 5}, 7, {75, 0, 75}},
  };
  // The fake captures this variable by reference, so a case sets its answer by assigning here
  // before the order runs.
  std::uint32_t facing = 0;
  fake_neighbour(GameFn::ship_reference_points, [&facing](const NeighbourCall&) { return facing; });
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << testing::PrintToString(c.values) << " " << c.facing);
    ship_list().count().set(0);
    clear_neighbour_calls();
    const ShipRecord ship = quiet_ship(5);
    const ShipRecord target = target_ahead(ship, 50.0f);
    set_values(ShipSystemSet(ship.systems().get()), c.values);
    facing = c.facing;
    game_call<GameFn::ship_set_evasion_offsets>(ship.address());
    const ShipMotion motion(ship);
    EXPECT_EQ((Vec3fValue{motion.command(0).get(), motion.command(1).get(),
                          motion.command(2).get()}),
              c.offsets);
    // The order must ask once, passing the address of the target's position field and not that of
    // the target record.
    EXPECT_EQ(calls_with(GameFn::ship_reference_points, 2),
              (std::vector<NeighbourCall>{{GameFn::ship_reference_points,
                                           {ship.address(), target.position().address()}}}));
  }
}

TEST_F(ManoeuvreOrders, ClosingInStopsAtTheCloseRangeAndFiresEverythingThere) {
  struct Case {
    float distance;
    std::uint32_t target_flags;
    float approach;
    std::size_t projectiles, beams;
  };
  // The close range itself counts as close: the ship stops and adds beams to its projectile. Half
  // a unit further out it approaches at 500 and fires the projectile alone. A bystander is spared
  // at close range, but from further out it is shot at like any other target.
  const Case cases[] = {
      {kCloseRange, 0, 0.0f, 1, 1},
      {kCloseRange, kShipBystander, 0.0f, 0, 0},
      {kCloseRange + 0.5f, 0, 500.0f, 1, 0},
      {kCloseRange + 0.5f, kShipBystander, 500.0f, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.distance << " " << c.target_flags);
    ship_list().count().set(0);
    clear_neighbour_calls();
    g_service_fakes.prints.clear();
    const ShipRecord ship = quiet_ship(5);
    const ShipRecord target = target_ahead(ship, c.distance);
    target.flags().set(c.target_flags);
    game_call<GameFn::ship_close_in_and_fire>(ship.address());
    EXPECT_EQ(ship.camera_point().get(), target.position().get());
    EXPECT_EQ(ship.has_camera_point().get(), 1);
    EXPECT_EQ(ShipMotion(ship).commanded_speed().get(), c.approach);
    const std::vector<NeighbourCall> shots = calls_with(GameFn::ship_fire_projectile, 3);
    // The parentheses select the constructor taking a count and a value, so zero projectiles means
    // an empty list of calls.
    EXPECT_EQ(shots, std::vector<NeighbourCall>(
                         c.projectiles, {GameFn::ship_fire_projectile, {ship.address(), 1, 0}}));
    EXPECT_EQ(calls_of(GameFn::ship_fire_beams).size(), c.beams);
    // The trace appears once per order, even in the bystander case where nothing is fired.
    EXPECT_EQ(g_service_fakes.prints,
              (std::vector<std::vector<std::uint32_t>>{{kCloseInFormat, ship.address()}}));
  }
}

TEST_F(ManoeuvreOrders, WarpingAwayGoesThroughTheRuntimesDebugWarp) {
  const ShipRecord ship = quiet_ship(kPlayerShipKind);
  target_ahead(ship, 50.0f);
  // The log may already hold such lines, so the test compares the growth and not the total.
  const std::size_t logged = log_count("warp1 ");
  game_call<GameFn::ship_warp_away>(ship.address());
  EXPECT_EQ(calls_with(GameFn::N_dbg_warp, 1),
            (std::vector<NeighbourCall>{{GameFn::N_dbg_warp, {ship.address()}}}));
  EXPECT_EQ(log_count("warp1 "), logged + 1) << "the runtime's replacement saw it";
}

}  // namespace
