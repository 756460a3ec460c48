/*
 * Runs a computer-driven ship for 200 frames and checks that it steers itself toward a goal. Each
 * frame advances the clock before the step, because motion is worked out from the time since the
 * last step. The positions noted after each frame are then compared with the trail that the ship
 * keeps.
 */
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/motion/motion_test.h"

namespace {

using FlightEndToEndTest = MotionTest;

// How far the ship's heading is off the direction to `goal`, in 14-bit
// units, -8192 to 8192.
double heading_error(const ShipRecord& ship, const Vec3fValue& goal) {
  const Vec3fValue at = ship.position().get();
  // With x before y, 0 lies along +y and angles grow to the right: from the origin, (-300, 500) is
  // at about -1409, so heading 0 has an error of +1409.
  const double toward = std::atan2(goal[0] - at[0], goal[1] - at[1]) * 8192.0 / std::numbers::pi;
  double error = static_cast<double>(ship.angles().angle(0).get()) - toward;
  while (error > 8192.0) error -= 16384.0;
  while (error < -8192.0) error += 16384.0;
  return error;
}

double distance(const ShipRecord& ship, const Vec3fValue& goal) {
  const Vec3fValue at = ship.position().get();
  return std::hypot(goal[0] - at[0], goal[1] - at[1], goal[2] - at[2]);
}

TEST_F(FlightEndToEndTest, AComputerDrivenShipTurnsTowardItsGoalAheadAndToTheLeft) {
  constexpr std::uint32_t kFrames = 200;
  constexpr std::uint32_t kFrameTicks = 29;
  const Vec3fValue goal = {-300.0f, 500.0f, 0.0f};
  const ShipRecord ship = flying_ship(5, 10.0f);
  ship.has_camera_point().set(1);
  ship.camera_point().set(goal);

  const double first_error = heading_error(ship, goal);
  const double first_distance = distance(ship, goal);
  std::vector<Vec3fValue> positions;
  for (std::uint32_t frame = 0; frame < kFrames; ++frame) {
    set_game_clock(game_clock() + kFrameTicks);
    game_call<GameFn::ship_combat_step>(ship.address());
    positions.push_back(ship.position().get());
  }

  EXPECT_GT(first_error, 1000.0) << "the goal starts well to the left";
  EXPECT_LT(std::fabs(heading_error(ship, goal)), std::fabs(first_error) / 4);
  // 200 x 29 ticks is about 19.9 time units, or 199 units of path at speed 10; asking for 100
  // leaves room for the turn.
  EXPECT_LT(distance(ship, goal), first_distance - 100.0);
  // Entry i holds the position from i frames before the last, so entry 1 is positions[198].
  for (std::uint32_t i = 0; i < ShipRecord::kTrailEntries; ++i)
    EXPECT_EQ(ship.trail(i).position().get(), positions[kFrames - 1 - i]) << i;
  for (std::uint32_t axis = 0; axis < 3; ++axis)
    EXPECT_LT(ship.angles().angle(axis).get(), 16384u);
}

}  // namespace
