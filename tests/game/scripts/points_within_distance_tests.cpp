// The distance test of two points, in the guest's wrapping 32-bit arithmetic,
// answered in al alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "game/binding/game_function.h"
#include "runtime/machine/cpu_state.h"
#include "tests/support/guest_machine_test.h"

namespace {

struct DistanceCase {
  std::string name;
  std::int32_t radius, x1, y1, x2, y2;
  // Merged into the low byte of the expected eax, so it must be exactly 0 or 1.
  std::uint8_t within;
  friend void PrintTo(const DistanceCase& c, std::ostream* out) { *out << c.name; }
};

class PointsWithinDistance : public GuestMachineTest,
                             public ::testing::WithParamInterface<DistanceCase> {};

TEST_P(PointsWithinDistance, AnswersInAlAlone) {
  const DistanceCase& c = GetParam();
  // A recognisable pattern in every byte, so that a write to more than al shows up in the result.
  g_cpu.eax = 0xA1B2C3D4;
  const std::uint32_t eax =
      game_call<GameFn::points_within_distance>(c.radius, c.x1, c.y1, c.x2, c.y2);
  // The upper 24 bits must come back untouched: a hit gives 0xA1B2C301 and a miss 0xA1B2C300, so
  // callers may rely on al only.
  EXPECT_EQ(eax, 0xA1B2C300u | c.within);
}

// The limit is inclusive and compares squares: from (10,10) to (13,14) is 9 + 16 = 25, equal to 5
// squared and within, while (14,14) gives 32 and is not. With radius 65536 the limit becomes 0, so
// even a sum of 1 lies outside.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointsWithinDistance,
    ::testing::Values(DistanceCase{"AtTheRadius", 5, 0, 0, 5, 0, 1},
                      DistanceCase{"OneBeyondTheRadius", 5, 0, 0, 6, 0, 0},
                      DistanceCase{"DiagonalAtTheRadius", 5, 10, 10, 13, 14, 1},
                      DistanceCase{"DiagonalBeyond", 5, 10, 10, 14, 14, 0},
                      DistanceCase{"TheSamePointWithRadiusZero", 0, -7, 3, -7, 3, 1},
                      DistanceCase{"ANegativeRadiusCountsItsSquare", -5, 0, 0, 0, 5, 1},
                      // 0x7FFFFFFF - INT32_MIN wraps to -1: the points are neighbours.
                      DistanceCase{"ADifferenceThatWrapsAround", 1, 0x7FFFFFFF, 0, INT32_MIN, 0, 1},
                      // 46341 squared passes 2^31 and compares as negative.
                      DistanceCase{"ASumOfSquaresThatTurnsNegative", 1, 0, 0, 46341, 0, 1},
                      // 65536 squared wraps to 0.
                      DistanceCase{"ARadiusWhoseSquareWrapsToZero", 65536, 0, 0, 1, 0, 0}),
    [](const auto& test) { return test.param.name; });

}  // namespace
