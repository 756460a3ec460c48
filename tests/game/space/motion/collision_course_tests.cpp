/*
 * Checks the test for a coming collision between two ships, and the distance test for two points,
 * on records built in guest memory. The collision test turns away a target that is removed,
 * excluded by a flag, out of reach or, when both ships are slow, further off than the two sizes
 * together. A pair that gets past this is on course if one of three distance tests holds: the
 * distance now, the distance one step ahead, or the distance against the closing speed.
 */
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/motion/motion_test.h"
#include "tests/game/support/binding_checks.h"

namespace {

using CollisionCourseTest = MotionTest;

// At rest the limit is 0 / 2 + 10, so 9.5 passes and 10 does not. At speed 80 it is 50: 100 apart
// is too far, but one step ahead leaves 20. Velocities of 100 and -100 close at 200, which takes
// in 150 but not 250.
TEST_F(CollisionCourseTest, RejectionsComeFirstThenTheThreeProximityTests) {
  struct Case {
    const char* name;
    Vec3fValue target_at;
    Vec3fValue ship_velocity, target_velocity;
    float ship_speed, target_speed;
    std::int32_t removed = 0;
    std::uint8_t flags = 0;
    std::uint8_t on_course;
  };
  // The ship at the origin, size 4; the target of size 10. Limits: the
  // faster velocity over 2 plus 10; the closing speed times 1.
  const std::vector<Case> cases = {
      {"removed, however close", {0, 5, 0}, {}, {}, 0, 0, 1, 0, 0},
      {"excluded, however close", {0, 5, 0}, {}, {}, 0, 0, 0, 0x80, 0},
      {"other flags do not exclude", {0, 5, 0}, {}, {}, 0, 0, 0, 0x7F, 1},
      {"beyond the reach", {0, 1001, 0}, {}, {0, -2000, 0}, 0, 10, 0, 0, 0},
      {"at the reach", {0, 1000, 0}, {}, {0, -2000, 0}, 0, 10, 0, 0, 1},
      {"slow, apart by more than the sizes", {0, 14.5f, 0}, {}, {0, -30, 0}, 0.5f, -0.5f, 0, 0,
       0},
      {"slow, exactly the sizes apart", {0, 14, 0}, {}, {0, -30, 0}, 0.5f, -0.5f, 0, 0, 1},
      {"one fast ship skips the size test", {0, 14.5f, 0}, {}, {0, -30, 0}, 0.5f, -1.0f, 0, 0,
       1},
      {"at rest, inside the larger size", {0, 9.5f, 0}, {}, {}, 0, 0, 0, 0, 1},
      {"at rest, at the larger size", {0, 10, 0}, {}, {}, 0, 0, 0, 0, 0},
      {"close one step ahead", {100, 0, 0}, {80, 0, 0}, {}, 80, 0, 0, 0, 1},
      {"apart one step ahead", {100, 0, 0}, {-80, 0, 0}, {}, 80, 0, 0, 0, 0},
      {"closing fast sideways", {0, 150, 0}, {100, 0, 0}, {-100, 0, 0}, 100, 100, 0, 0, 1},
      {"closing slowly sideways", {0, 250, 0}, {100, 0, 0}, {-100, 0, 0}, 100, 100, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ship_list().count().set(0);
    const ShipRecord ship = add_ship({.kind = 5});
    const ShipRecord target = add_ship({.kind = 5, .position = c.target_at});
    ship.size().set(4.0f);
    target.size().set(10.0f);
    ship.motion().set(c.ship_velocity);
    target.motion().set(c.target_velocity);
    ShipMotion(ship).speed(0).set(c.ship_speed);
    ShipMotion(target).speed(0).set(c.target_speed);
    target.removed().set(c.removed);
    target.flag_byte(0).set(c.flags);
    // The answer is in the low byte, so the bits above it are masked off.
    EXPECT_EQ(game_call<GameFn::ship_on_collision_course>(ship.address(), target.address()) & 0xFF,
              c.on_course);
    EXPECT_EQ(ship.size().get(), 4.0f) << "the test changes nothing";
  }
}

// The points lie 5 apart, and a limit of exactly 5 is not enough. A NaN limit gives "not closer".
TEST_F(CollisionCourseTest, PointsAreCloserOnlyStrictlyBelowTheLimit) {
  const Vec3f p(allocate(Vec3f::kBytes));
  const Vec3f q(allocate(Vec3f::kBytes));
  q.set({3.0f, 4.0f, 0.0f});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const auto& [limit, closer] : {std::pair{5.0f, 0u}, std::pair{5.000001f, 1u},
                                      std::pair{4.0f, 0u}, std::pair{nan, 0u},
                                      std::pair{std::numeric_limits<float>::infinity(), 1u}}) {
    for (const CallRoute route : kCallRoutes) {
      // The call by address takes plain 32-bit words, so the limit is passed as the float's bit
      // pattern.
      const std::uint32_t result =
          route == CallRoute::direct
              ? game_call<GameFn::points_closer_than>(p.address(), q.address(), limit)
              : game_call_address(guest_address_of(GameFn::points_closer_than), p.address(),
                                  q.address(), std::bit_cast<std::uint32_t>(limit));
      EXPECT_EQ(result & 0xFF, closer) << limit << " " << call_route_name(route);
    }
  }
}

}  // namespace
