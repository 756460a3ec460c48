/*
 * Sets the clock and flight constants on top of the space scene, and builds ships already in
 * steady flight.
 */
#include "tests/game/space/motion/motion_test.h"

void MotionTest::SetUp() {
  SpaceTest::SetUp();
  set_game_clock(kNow);
  poke_motion_data();
}

ShipRecord MotionTest::flying_ship(std::uint8_t kind, float speed, float size) {
  const ShipRecord ship = add_ship({.kind = kind});
  const ShipMotion motion(ship);
  ship.size().set(size);
  // Equal speeds filter to themselves: (3 x 10 + 2 x 10) / 5 = 10.
  for (std::uint32_t i = 0; i < 3; ++i) motion.speed(i).set(speed);
  motion.commanded_speed().set(speed);
  ship.performance().set(1000.0f);
  ship.base_performance().set(1000.0f);
  motion.last_step_time().set(static_cast<std::int32_t>(kNow));
  return ship;
}
