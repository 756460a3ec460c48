// The space scene of SpaceTest for ship motion: the data of motion_data.h
// poked, the clock set, and ships made ready to fly.
#pragma once

#include <cstdint>

#include "game/space/motion/ship_motion_fields.h"
#include "tests/game/space/motion/motion_data.h"
#include "tests/game/support/space_test.h"

class MotionTest : public SpaceTest {
 protected:
  void SetUp() override;

  static constexpr std::uint32_t kNow = 600000;
  static constexpr std::int32_t kTimeUnit = kMotionTimeUnit;
  static constexpr std::int32_t kLongestStep = 582;


  // A ship that flies steadily at `speed` (its speed history, commanded and
  // available speeds), its last step at the clock.
  ShipRecord flying_ship(std::uint8_t kind, float speed, float size = 20.0f);
};
