/*
 * Checks single frames of ship flight: a test sets a ship's clock, commands and speeds, runs the
 * step and reads back rates, position, speeds, trail or system loads. The expected numbers follow
 * from the round tables and constants that the fixture pokes, so changing those changes the
 * results here. flying_ship puts the last step at the current clock, so no time passes unless a
 * test moves last_step_time back. Loops that add ships empty the ship list first, which keeps the
 * cases apart.
 */
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/motion/motion_test.h"
#include "tests/game/support/binding_checks.h"

namespace {

class FlightModelTest : public MotionTest {
 protected:
  // With computer_driven at 1 the turn rates come from commands and speed; 0 takes the manual path
  // through the response curve and the throttle.
  static void step(const ShipRecord& ship, std::uint32_t computer_driven) {
    game_call<GameFn::ship_manoeuvre_step>(ship.address(), computer_driven);
  }
  static std::int32_t rate(const ShipRecord& ship, std::uint32_t axis) {
    return ship.motion_word(axis).get();
  }
};

TEST_F(FlightModelTest, AFrameMovesTheShipAlongItsHeadingForItsElapsedTimeUpToTheLongestStep) {
  struct Case {
    std::int32_t elapsed;
    float distance;
  };
  // The speed is 10 per time unit; heading 0 flies along +y.
  for (const Case& c : {Case{kTimeUnit, 10.0f}, Case{kLongestStep, 20.0f},
                        Case{kLongestStep + 1, 20.0f}, Case{5000, 20.0f},
                        Case{-kTimeUnit, -10.0f}}) {
    SCOPED_TRACE(c.elapsed);
    ship_list().count().set(0);
    const ShipRecord ship = flying_ship(5, 10.0f);
    // Distance is 10 x min(elapsed, 582) / 291, so 582 and 5000 both give 20. A clock that is 291
    // behind the last step gives -10, because negative time is not raised to 0.
    ShipMotion(ship).last_step_time().set(static_cast<std::int32_t>(kNow) - c.elapsed);
    step(ship, 1);
    EXPECT_NEAR(ship.position().y().get(), c.distance, 1e-3f);
    EXPECT_NEAR(ship.position().x().get(), 0.0f, 1e-3f);
    EXPECT_NEAR(ship.motion().y().get(), 10.0f, 1e-3f) << "the velocity is one time unit's motion";
    EXPECT_EQ(ShipMotion(ship).last_step_time().get(), static_cast<std::int32_t>(kNow));
    // The 3D object stands where the ship is, in view axes (x, -z, y).
    EXPECT_FLOAT_EQ(ship.object().position().z().get(), ship.position().y().get());
  }
}

// Speed 40 gives index 8 / 2 = 4 and factor 0.5 + 4 / 16 = 0.75, so 50 becomes 37.5, stored as 37.
// The cut to 1 applies to the small ship's factor: entry 10 keeps its 1.125 and turns 50 into 56.
TEST_F(FlightModelTest, TheComputerTurnsByItsCommandsTimesTheSpeedFactorNeverMoreThanTheCommand) {
  struct Case {
    float speed, size;
    std::int32_t heading_rate, pitch_rate;
  };
  // Speed 40 picks factor entry 4 (0.75); a small ship's factor of 3 is
  // cut to 1; a speed above the scale counts as the scale (entry 10,
  // 1.125); rates are truncated toward zero.
  for (const Case& c : {Case{40.0f, 20.0f, 37, -15}, Case{40.0f, 5.0f, 50, -20},
                        Case{500.0f, 20.0f, 56, -22}, Case{0.0f, 20.0f, 25, -10}}) {
    SCOPED_TRACE(testing::Message() << c.speed << " " << c.size);
    ship_list().count().set(0);
    const ShipRecord ship = flying_ship(5, c.speed, c.size);
    ShipMotion(ship).command(0).set(50.0f);
    ShipMotion(ship).command(1).set(-20.0f);
    // On the manual path this throttle would ask for speed 190.
    ShipMotion(ship).command(ShipMotion::kThrottle).set(100.0f);
    step(ship, 1);
    EXPECT_EQ(rate(ship, 0), c.heading_rate);
    EXPECT_EQ(rate(ship, 1), c.pitch_rate);
    EXPECT_FLOAT_EQ(ShipMotion(ship).commanded_speed().get(), c.speed)
        << "the computer's throttle is not read";
  }
}

// A throttle of 0 bypasses both throttle tables: the rate stays at the curve's 200, where turn
// entry 0 would halve it, and the commanded speed keeps its 42. Throttle 50 gives 200 x 1.1875 =
// 237.5, stored as 237. A request below the floor of -100 becomes -500 and is not clamped to -100.
TEST_F(FlightModelTest, ManualFlightFollowsTheThrottleOnlyWhileItIsNotZero) {
  struct Case {
    float throttle;
    float commanded_after;
    std::int32_t heading_rate;
  };
  // Command 64 is index 20 of the response curve: 200. Throttle 50 is
  // speed index 19 (95) and turn index 11 (factor 1.1875); throttle -100
  // is index -38, -190, below the floor, and turn index -23 (1.9375);
  // throttle -40 is -75, above the floor, and turn index -9 (1.0625).
  for (const Case& c : {Case{0.0f, 42.0f, 200}, Case{50.0f, 95.0f, 237},
                        Case{-100.0f, -500.0f, 387}, Case{-40.0f, -75.0f, 212}}) {
    SCOPED_TRACE(c.throttle);
    ship_list().count().set(0);
    const ShipRecord ship = flying_ship(kPlayerShipKind, 0.0f);
    const ShipMotion motion(ship);
    motion.commanded_speed().set(42.0f);
    motion.command(0).set(64.0f);
    motion.command(ShipMotion::kThrottle).set(c.throttle);
    step(ship, 0);
    EXPECT_FLOAT_EQ(motion.commanded_speed().get(), c.commanded_after);
    EXPECT_EQ(rate(ship, 0), c.heading_rate);
  }
}

// The asked speed is scaled by one plus or minus the elapsed share of a time unit: 95 x 1.5 =
// 142.5 after a commanded speed of 95 or 100, and 95 x 0.5 = 47.5 after 20.
TEST_F(FlightModelTest, TheTargetSpeedGrowsWithTimeTowardAndShrinksAwayFromTheLastCommandedSpeed) {
  // Throttle 50 asks 95; half a time unit passes. Asking as much as before
  // counts as toward.
  for (const auto& [previous, expected] : {std::pair{100.0f, 142.5f}, std::pair{95.0f, 142.5f},
                                           std::pair{20.0f, 47.5f}}) {
    ship_list().count().set(0);
    const ShipRecord ship = flying_ship(kPlayerShipKind, 0.0f);
    const ShipMotion motion(ship);
    motion.last_step_time().set(static_cast<std::int32_t>(kNow) - 145);
    // A time unit of 290 makes 145 ticks exactly half; with 291 the results would miss the
    // expected values.
    wrf64(0x4FC24F, 290.0);
    motion.commanded_speed().set(previous);
    motion.command(ShipMotion::kThrottle).set(50.0f);
    step(ship, 0);
    EXPECT_FLOAT_EQ(motion.commanded_speed().get(), expected) << previous;
  }
}

// The cut-off is tested after the decay and is exclusive: in mode 1 a throttle of 2 falls to 1 and
// stays, while 1.5 falls to 0.75 and is cleared. Clearing sets the mode to 0 as well, and modes 0
// and 3 do not decay.
TEST_F(FlightModelTest, AReleasedThrottleDecaysUntilBelowItsModesCutOff) {
  struct Case {
    std::int32_t mode;
    float throttle, throttle_after;
    std::int32_t mode_after;
  };
  // Half a time unit halves the throttle; cut-offs 1 (mode 1), 5 (mode 2).
  for (const Case& c : {Case{1, 8.0f, 4.0f, 1}, Case{2, 8.0f, 0.0f, 0}, Case{1, 1.5f, 0.0f, 0},
                        Case{1, 2.0f, 1.0f, 1},
                        Case{3, 8.0f, 8.0f, 3}, Case{0, 8.0f, 8.0f, 0}}) {
    SCOPED_TRACE(c.mode);
    ship_list().count().set(0);
    const ShipRecord ship = flying_ship(kPlayerShipKind, 0.0f);
    const ShipMotion motion(ship);
    motion.last_step_time().set(static_cast<std::int32_t>(kNow) - 145);
    wrf64(0x4FC24F, 290.0);
    motion.throttle_release().set(c.mode);
    motion.command(ShipMotion::kThrottle).set(c.throttle);
    step(ship, 0);
    EXPECT_FLOAT_EQ(motion.command(ShipMotion::kThrottle).get(), c.throttle_after);
    EXPECT_EQ(motion.throttle_release().get(), c.mode_after);
  }
}

// Command 1000 would be index 312 and is held at the last response entry; a negative command uses
// the same entry with its sign turned.
TEST_F(FlightModelTest, IndexesPastATableUseItsLastEntry) {
  const float huge = std::numeric_limits<float>::max();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float command, throttle;
    std::int32_t heading_rate;
    float commanded;
  };
  // The last entries: response 830, throttle speed 190, factor 1.9375;
  // an index too large for 32 bits is the integer indefinite.
  for (const Case& c : {Case{1000.0f, 0.0f, 830, 42.0f}, Case{-huge, 0.0f, -830, 42.0f},
                        Case{64.0f, 1.0e9f, 387, 190.0f}, Case{64.0f, -huge, 387, -500.0f}}) {
    SCOPED_TRACE(testing::Message() << c.command << " " << c.throttle);
    ship_list().count().set(0);
    const ShipRecord ship = flying_ship(kPlayerShipKind, 0.0f);
    const ShipMotion motion(ship);
    motion.commanded_speed().set(42.0f);
    motion.command(0).set(c.command);
    motion.command(ShipMotion::kThrottle).set(c.throttle);
    step(ship, 0);
    EXPECT_EQ(rate(ship, 0), c.heading_rate);
    EXPECT_FLOAT_EQ(motion.commanded_speed().get(), c.commanded);
  }
  // An undefined speed gives the computer the factor's last entry.
  const ShipRecord ship = flying_ship(5, nan);
  ShipMotion(ship).command(0).set(100.0f);
  step(ship, 1);
  // The speed scale stops defined speeds at entry 10, but a NaN gets past it to the table's end:
  // 100 x 1.9375 = 193.75, stored as 193.
  EXPECT_EQ(rate(ship, 0), 193);
}

TEST_F(FlightModelTest, AnglesAreKeptInFourteenBitsAfterEveryStep) {
  struct Case {
    std::uint32_t heading, pitch;
    float command;
  };
  for (const Case& c : {Case{20000, 0xFFFFFFFBu, 0.0f}, Case{16380, 16000, 100.0f},
                        Case{3, 5, -128.0f}}) {
    ship_list().count().set(0);
    const ShipRecord ship = flying_ship(5, 10.0f);
    ship.angles().angle(0).set(c.heading);
    ship.angles().angle(1).set(c.pitch);
    for (std::uint32_t axis = 0; axis < 3; ++axis) ShipMotion(ship).command(axis).set(c.command);
    step(ship, 1);
    for (std::uint32_t axis = 0; axis < 3; ++axis)
      EXPECT_LT(ship.angles().angle(axis).get(), 16384u) << c.heading << " axis " << axis;
    // Without a command nothing turns, so the angles are the starting ones modulo 16384: 20000
    // becomes 3616, and 0xFFFFFFFB, which is -5, becomes 16379.
    if (c.command == 0.0f) {
      EXPECT_EQ(ship.angles().angle(0).get(), 20000u & 0x3FFF);
      EXPECT_EQ(ship.angles().angle(1).get(), 16379u);
    }
  }
}

TEST_F(FlightModelTest, TheTrailKeepsThirtyOneEntriesNewestFirst) {
  const ShipRecord ship = flying_ship(5, 10.0f);
  // Entry i is seeded with i + 1, so after the shift it must read i, the value that entry i - 1
  // had.
  for (std::uint32_t i = 0; i < ShipRecord::kTrailEntries; ++i) {
    ship.trail(i).position().x().set(static_cast<float>(i + 1));
    ship.trail(i).angles().angle(2).set(i + 1);
  }
  ship.position().set({7.0f, 0.0f, 3.0f});
  ship.angles().angle(0).set(100);
  // Time must pass here, or entry 0 could not show whether the trail takes the position before or
  // after the move.
  ShipMotion(ship).last_step_time().set(static_cast<std::int32_t>(kNow) - kTimeUnit);
  step(ship, 1);
  EXPECT_NE(ship.position().get(), (Vec3fValue{7.0f, 0.0f, 3.0f}));
  EXPECT_EQ(ship.trail(0).position().get(), ship.position().get());
  EXPECT_EQ(ship.trail(0).angles().angle(0).get(), 100u);
  for (std::uint32_t i = 1; i < ShipRecord::kTrailEntries; ++i) {
    EXPECT_FLOAT_EQ(ship.trail(i).position().x().get(), static_cast<float>(i)) << i;
    EXPECT_EQ(ship.trail(i).angles().angle(2).get(), i);
  }
  // Nothing past the trail was written: the oldest entry is gone.
  EXPECT_EQ(rd32(ship.trail(ShipRecord::kTrailEntries).address()), 0u);
}

// The bound applies only on the side of the value's sign: history 50 with value -10 gives (150 -
// 20) / 5 = 26, which is kept although it exceeds 20. A value of 0 does not bring in the lower
// limit, so history -50 gives -30.
TEST_F(FlightModelTest, TheSpeedFilterLimitsOnTheCommandedSideOnly) {
  const std::uint32_t speeds = allocate(12);
  struct Case {
    float history, bound, value, speed;
    std::uint8_t changed;
  };
  // The average of the three speeds and the value twice, over 5.
  for (const Case& c : {Case{0.0f, 30.0f, 100.0f, 30.0f, 1}, Case{0.0f, 30.0f, -100.0f, -30.0f, 1},
                        Case{50.0f, 20.0f, -10.0f, 26.0f, 1}, Case{-50.0f, 20.0f, 0.0f, -30.0f, 1},
                        Case{10.0f, 20.0f, 10.2f, 10.08f, 0}}) {
    for (const CallRoute route : kCallRoutes) {
      SCOPED_TRACE(testing::Message() << c.value << " " << call_route_name(route));
      Vec3f(speeds).set({c.history, c.history, c.history});
      // The second route enters by guest address with raw argument words, so the floats travel as
      // bit patterns; both routes must agree.
      const std::uint32_t changed =
          route == CallRoute::direct
              ? game_call<GameFn::ship_filter_speed>(speeds, c.bound, c.value)
              : game_call_address(guest_address_of(GameFn::ship_filter_speed), speeds,
                                  std::bit_cast<std::uint32_t>(c.bound),
                                  std::bit_cast<std::uint32_t>(c.value));
      // Only the low byte is the flag, so the rest of the returned word is masked off.
      EXPECT_EQ(changed & 0xFF, c.changed);
      EXPECT_FLOAT_EQ(rdf32(speeds), c.speed);
      EXPECT_FLOAT_EQ(rdf32(speeds + 4), c.history);
      EXPECT_FLOAT_EQ(rdf32(speeds + 8), c.history);
    }
  }
  // An undefined value is no noticeable change.
  Vec3f(speeds).set({1.0f, 1.0f, 1.0f});
  const std::uint32_t nan_bits = 0x7FC00000;
  EXPECT_EQ(game_call_address(guest_address_of(GameFn::ship_filter_speed), speeds,
                              std::bit_cast<std::uint32_t>(5.0f), nan_bits) & 0xFF, 0u);
  EXPECT_FLOAT_EQ(rdf32(speeds + 4), 1.0f);
}

TEST_F(FlightModelTest, ANoticeableSpeedChangeSetsTheDriveLoadOfTheShipsDriveSystems) {
  const ShipRecord ship = flying_ship(5, 500.0f);
  const ShipMotion motion(ship);
  const ShipSystem drive = ShipSystemSet(ship.systems().get()).system(16);
  drive.maximum().set(10);
  step(ship, 1);
  // A renewed load would read 500 / 1000 x 10 x 50 = 250.
  EXPECT_EQ(drive.standby_drain().get(), 0) << "a steady speed leaves the load";

  // From rest toward 1000: 400 of a nominal 1000, times 10 x 50.
  for (std::uint32_t i = 0; i < 3; ++i) motion.speed(i).set(0.0f);
  motion.commanded_speed().set(1000.0f);
  // The filter gives (3 x 0 + 2 x 1000) / 5 = 400, and this filtered speed sets the load; the
  // commanded 1000 would give 500.
  step(ship, 1);
  EXPECT_FLOAT_EQ(motion.speed(0).get(), 400.0f);
  EXPECT_EQ(drive.standby_drain().get(), 200);

  // The player's ship loads its three drive systems at its own factor.
  const ShipRecord player = flying_ship(kPlayerShipKind, 500.0f);
  const ShipSystemSet player_set(player.systems().get());
  for (const std::uint32_t id : {29u, 30u, 31u}) player_set.system(id).maximum().set(100);
  // Called directly, because a step at a steady speed would leave the load alone. Each system gets
  // 500 / 1000 x 100 x 100 = 5000, the last 100 being the player's factor.
  game_call<GameFn::ship_update_drive_load>(player.address());
  for (const std::uint32_t id : {29u, 30u, 31u})
    EXPECT_EQ(player_set.system(id).standby_drain().get(), 5000) << id;
  EXPECT_EQ(player_set.system(16).standby_drain().get(), 0);
}

// Distinct coordinates and angles make a swapped axis or a lost sign visible: ship z 3 must arrive
// as object y -3.
TEST_F(FlightModelTest, SyncingTheObjectPlacesItAtTheShipsPositionAndAngles) {
  const ShipRecord ship = flying_ship(5, 10.0f);
  ship.position().set({1.0f, 2.0f, 3.0f});
  for (std::uint32_t axis = 0; axis < 3; ++axis) ship.angles().angle(axis).set(100 * (axis + 1));
  game_call<GameFn::ship_sync_object>(ship.address());
  EXPECT_EQ(ship.object().position().get(), (Vec3fValue{1.0f, -3.0f, 2.0f}));
  EXPECT_EQ(ship.object().heading().get(), 100);
  EXPECT_EQ(ship.object().pitch().get(), 200);
  EXPECT_EQ(ship.object().roll().get(), 300);
  EXPECT_FLOAT_EQ(ship.position().x().get(), 1.0f) << "the ship stays where it is";
}

}  // namespace
