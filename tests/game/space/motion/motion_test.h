// The space scene of SpaceTest for ship motion: the flight tables, the
// reference vectors and the constants of the flight model, the performance
// values, the steering, the collision-course test and the combat step
// poked with small round values, and ships made ready to fly.
#pragma once

#include <cstdint>

#include "game/space/motion/ship_motion_fields.h"
#include "tests/game/support/space_test.h"

class MotionTest : public SpaceTest {
 protected:
  void SetUp() override;

  static constexpr std::uint32_t kNow = 600000;
  // One time unit of the flight model, in clock units.
  static constexpr std::int32_t kTimeUnit = 291;
  static constexpr std::int32_t kLongestStep = 582;

  // The poked tables: turn response 10 x i, throttle speed 5 x i,
  // manoeuvre factor 0.5 + i / 16 (exact in binary).
  static constexpr float manoeuvre_factor_at(std::uint32_t i) {
    return 0.5f + 0.0625f * static_cast<float>(i);
  }
  // Command index: chop(command / 128 x 40); throttle speed index:
  // chop(throttle / 100 x 38); throttle turn index: chop(throttle / 100 x
  // 23); computer index: chop(min(speed, 100) / 100 x 20) / 2.
  static constexpr float kSmallShipSize = 10.0f;
  static constexpr double kSmallShipFactor = 4.0;
  static constexpr float kLowestCommandedSpeed = -100.0f;

  // A ship that flies steadily at `speed` (its speed history, commanded and
  // available speeds), its last step at the clock.
  ShipRecord flying_ship(std::uint8_t kind, float speed, float size = 20.0f);
};
