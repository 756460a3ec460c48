// The proximity routine's distance test: the mover's offset from the point,
// squared per axis and summed in 32-bit arithmetic that wraps, compared as a
// signed number with the sign-extended radius squared.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/scripts/event_test.h"

namespace {

constexpr std::int32_t kMover = 0x5F0100;

struct ProximityOffsetCase {
  std::string name;
  std::int32_t x, y, z;    // the mover's place
  std::int16_t point_x;    // the point's x; its y and z are 0
  std::int16_t radius;
  bool inside;
};

using ProximityDistance = EventTest;

TEST_F(ProximityDistance, IsTheWrappedSquareSumComparedSignedWithTheRadiusSquared) {
  const ProximityOffsetCase cases[] = {
      {"on the sphere along a diagonal", 60, 80, 0, 0, 100, true},
      {"just past it along a diagonal", 60, 81, 0, 0, 100, false},
      {"on the far side of the point", 0, 0, 0, 150, 100, false},
      {"a negative radius counts by its square", 50, 0, 0, 0, -100, true},
      {"a sum past 2^31 is negative and counts as inside", 30000, 30000, 30000, 0, 1, true},
      {"a square past 2^32 keeps only its low bits: just outside", 65537, 0, 0, 0, 362, false},
      {"a square past 2^32 keeps only its low bits: just inside", 65537, 0, 0, 0, 363, true},
      {"an offset past 2^31 wraps before it is squared", 0x7FFFFFF0, 0, 0, -16, 1, true},
  };
  for (const ProximityOffsetCase& test : cases) {
    for (const std::uint8_t due_inside : {1, 0}) {
      SCOPED_TRACE(test.name + (due_inside != 0 ? ", due inside" : ", due outside"));
      make_event_object(kMover, test.x, test.y, test.z);
      FieldBytes header = event_header(2, 1);
      header.set(18, 2, test.point_x).set(24, 2, test.radius).set(28, 4, kMover)
          .set(32, 4, -1).set(36, 1, due_inside);
      const std::uint32_t record = create_event(header, Bytes(1, 0));
      const bool due = (game_call<GameFn::event_test_proximity>(record) & 0xFF) != 0;
      EXPECT_EQ(due, test.inside == (due_inside != 0));
      game_call<GameFn::event_discard>(record);
    }
  }
}

}  // namespace
