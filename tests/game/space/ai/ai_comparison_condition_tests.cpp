// The conditions that compare the running ship's position, angles,
// approach value and distances with a value.
#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/ai/ai_condition_test.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

// Guest addresses of the formats that the conditions print for a bad source, axis or operator. The
// tests compare the address that was printed, not the text behind it.
constexpr std::uint32_t kPositionSourceFormat = 0x4FAD16;
constexpr std::uint32_t kPositionOperatorFormat = 0x4FAD48;
constexpr std::uint32_t kAngleSourceFormat = 0x4FAE71;
constexpr std::uint32_t kAngleAxisFormat = 0x4FAEA1;
constexpr std::uint32_t kAngleOperatorFormat = 0x4FAECE;
constexpr std::uint32_t kShipValueSourceFormat = 0x4FAF44;
constexpr std::uint32_t kShipValueOperatorFormat = 0x4FAF73;
constexpr std::uint32_t kGoalOperatorFormat = 0x4FADF3;
constexpr std::uint32_t kTargetOperatorFormat = 0x4FAFEE;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

using Prints = std::vector<std::vector<std::uint32_t>>;

// The debug prints of one evaluation: none, or the one error line.
Prints error_line(std::uint32_t format) { return format == 0 ? Prints{} : Prints{{format}}; }

// Gives ship and target different values on most axes, so that a condition reading the wrong ship
// or the wrong axis changes some row's answer.
class AiComparisons : public AiConditionTest {
 protected:
  void SetUp() override {
    AiConditionTest::SetUp();
    ship_.position().set({0.0f, 2.5f, -3.0f});
    target_.position().set({1.0f, -1.0f, 7.0f});
    // The words are stored unsigned but compared signed: 0xFFFFFFFF counts as -1 and 0xFFFFFFF9 as
    // -7. Compared unsigned, the ship's first word would not lie below 0 and the first angle row
    // would fail.
    constexpr std::uint32_t kShipAngles[] = {0xFFFFFFFF, 100, 0x7FFFFFFF};
    constexpr std::uint32_t kTargetAngles[] = {5, 100, 0xFFFFFFF9};
    for (std::uint32_t i = 0; i < 3; ++i) {
      ship_.angles().angle(i).set(kShipAngles[i]);
      target_.angles().angle(i).set(kTargetAngles[i]);
    }
  }
};

// Operators 1 to 6 are greater, greater or equal, equal, less, less or equal, and not equal.
// Source 0 takes the immediate, 25 the ship's own coordinate, 24 and 26 the target's, and a minus
// sign negates the coordinate: axis 2 with source -25 asks whether 2.5 > -2.5.
TEST_F(AiComparisons, APositionComparesWithTheImmediateOrAShipsCoordinate) {
  struct Row {
    std::int32_t axis, source;
    float immediate;
    // A bad operator or source prints one line, while an axis outside 1 to 3 fails silently. The
    // bad-axis rows use 1e30 with less or equal, which an ordinary coordinate would satisfy, so a
    // false answer shows that nothing was compared.
    std::int32_t op;
    bool holds;
    std::uint32_t error;
  };
  // The ship stands at (0, 2.5, -3), its target at (1, -1, 7).
  const Row rows[] = {
      {1, 0, 0.0f, 3, true, 0},
      {1, 0, 0.0f, 1, false, 0},
      {2, 0, 1.0f, 1, true, 0},
      {3, 0, -3.0f, 6, false, 0},
      {3, 0, -2.0f, 6, true, 0},
      {3, 0, -2.0f, 5, true, 0},
      {3, 0, -2.0f, 2, false, 0},
      {2, -25, 0.0f, 1, true, 0},
      {3, -25, 0.0f, 1, false, 0},
      {1, -25, 0.0f, 3, true, 0},
      {2, -25, 0.0f, 3, false, 0},
      {2, 25, 9.0f, 3, true, 0},
      {2, 24, 0.0f, 1, true, 0},
      {2, 26, 0.0f, 1, true, 0},
      {3, 24, 0.0f, 4, true, 0},
      {3, 26, 0.0f, 4, true, 0},
      {1, -24, 0.0f, 1, true, 0},
      {1, -26, 0.0f, 3, false, 0},
      {1, 0, 0.0f, 0, false, kPositionOperatorFormat},
      {1, 0, 0.0f, 7, false, kPositionOperatorFormat},
      {1, 5, 0.0f, 5, false, kPositionSourceFormat},
      {1, -23, 0.0f, 5, false, kPositionSourceFormat},
      {1, INT_MIN, 0.0f, 5, false, kPositionSourceFormat},
      {0, 0, 1e30f, 5, false, 0},
      {4, 25, 1e30f, 5, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message()
                 << row.axis << " " << row.source << " " << row.immediate << " " << row.op);
    EXPECT_EQ(holds(GameFn::ai_compare_position,
                    {word(row.axis), word(row.source), word(row.immediate), word(row.op)}),
              row.holds);
    // The whole list is compared, so a row without an error also checks that nothing was printed.
    EXPECT_EQ(g_service_fakes.prints, error_line(row.error));
  }
}

// The operator comes first in this operand, and axes 11 to 13 pick angle words 0 to 2. In the row
// that asks whether INT_MAX > -7 the difference does not fit in 32 bits, so the comparison must
// not be made by looking at the sign of a subtraction.
TEST_F(AiComparisons, AnAngleWordComparesSignedAndHasNoNotEqual) {
  struct Row {
    std::int32_t op, axis, source, immediate;
    bool holds;
    std::uint32_t error;
  };
  // The ship's words are -1, 100 and INT_MAX, its target's 5, 100 and -7.
  const Row rows[] = {
      {4, 11, 0, 0, true, 0},
      {1, 11, 0, 0, false, 0},
      {3, 12, 0, 100, true, 0},
      {3, 12, 24, 0, true, 0},
      {3, 12, 26, 0, true, 0},
      {1, 13, 24, 0, true, 0},
      {5, 13, 25, 0, true, 0},
      {1, 11, -25, 0, false, 0},
      {4, 11, -25, 0, true, 0},
      {2, 11, -24, 0, true, 0},
      {4, 13, -26, 0, false, 0},
      {6, 11, 0, 5, false, kAngleOperatorFormat},
      {0, 11, 0, 5, false, kAngleOperatorFormat},
      {5, 10, 0, INT_MAX, false, kAngleAxisFormat},
      {5, 14, 0, INT_MAX, false, kAngleAxisFormat},
      {5, 11, 3, INT_MAX, false, kAngleSourceFormat},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message()
                 << row.op << " " << row.axis << " " << row.source << " " << row.immediate);
    EXPECT_EQ(holds(GameFn::ai_compare_angle,
                    {word(row.op), word(row.axis), word(row.source), word(row.immediate)}),
              row.holds);
    EXPECT_EQ(g_service_fakes.prints, error_line(row.error));
  }
}

// Only the compared side is chopped; the ship's own value keeps its fraction. With source 25 and
// an own value of 2.5 the question is 2.5 > 2, which holds, and -2.5 is less than its own chopped
// -2.
TEST_F(AiComparisons, TheApproachValueComparesWithAnIntegerChoppedTowardZero) {
  struct Row {
    float own, targets;
    std::int32_t immediate, source, op;
    bool holds;
    std::uint32_t error;
  };
  // A target value of 1e10 does not fit in 32 bits and turns into -2147483648, so -2e9 counts as
  // greater than it. Negating that integer gives the same integer again, hence the equal row with
  // source -24.
  const Row rows[] = {
      {2.5f, 0.0f, 0, 25, 1, true, 0},
      {2.5f, 0.0f, 0, 25, 3, false, 0},
      {-2.5f, 0.0f, 0, 25, 4, true, 0},
      {-2.5f, 0.0f, 0, 25, 1, false, 0},
      {2.0f, 0.0f, 0, 25, 3, true, 0},
      {2.5f, 0.0f, 0, -25, 1, true, 0},
      {-2.0f, 0.0f, 0, -25, 1, false, 0},
      {-2e9f, 1e10f, 0, 24, 1, true, 0},
      {-3e9f, 1e10f, 0, 26, 1, false, 0},
      {-2147483648.0f, 1e10f, 0, 24, 3, true, 0},
      {-2147483648.0f, 1e10f, 0, -24, 3, true, 0},
      {0.0f, 7.9f, 0, -24, 2, true, 0},
      {-7.0f, 7.9f, 0, -24, 3, true, 0},
      {2.0f, 0.0f, 2, 0, 3, true, 0},
      {2.0f, 0.0f, 2, 0, 5, true, 0},
      {2.0f, 0.0f, -2, 0, 2, true, 0},
      {2.0f, 0.0f, 2, 0, 6, false, kShipValueOperatorFormat},
      {2.0f, 0.0f, INT_MAX, 27, 5, false, kShipValueSourceFormat},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.own << " " << row.targets << " " << row.immediate
                                      << " " << row.source << " " << row.op);
    ship_.nearest_distance().set(row.own);
    target_.nearest_distance().set(row.targets);
    EXPECT_EQ(
        holds(GameFn::ai_compare_ship_value, {word(row.immediate), word(row.source), word(row.op)}),
        row.holds);
    EXPECT_EQ(g_service_fakes.prints, error_line(row.error));
  }
}

TEST_F(AiComparisons, AnUnorderedComparisonIsEqualAndLessAtOnce) {
  // Indexed by operator - 1. An x87 comparison with a NaN sets the flags for equal and for less
  // together, so equal, less, and less or equal hold, while greater, greater or equal, and not
  // equal fail. C++ comparisons answer differently and cannot stand in for this.
  const bool unordered[] = {false, false, true, true, true, false};
  for (std::int32_t op = 1; op <= 6; ++op) {
    SCOPED_TRACE(op);
    ship_.position().x().set(kNaN);
    EXPECT_EQ(holds(GameFn::ai_compare_position, {1, 0, word(0.0f), word(op)}), unordered[op - 1]);
    // The ship's side becomes an ordinary number again, so that the NaN now comes from the target
    // alone.
    ship_.position().x().set(0.0f);
    target_.position().x().set(kNaN);
    EXPECT_EQ(holds(GameFn::ai_compare_position, {1, 24, 0, word(op)}), unordered[op - 1]);
    target_.position().x().set(1.0f);
    ship_.nearest_distance().set(kNaN);
    // The approach condition has no operator 6, so there the answer is false because the operator
    // is refused.
    EXPECT_EQ(holds(GameFn::ai_compare_ship_value, {0, 0, word(op)}), op != 6 && unordered[op - 1]);
  }
}

// The ship's x is 0, so a target read as zeros would make less or equal hold. Operators 5 and 6
// both failing shows that the position is not compared at all.
TEST_F(AiComparisons, WithoutATargetTheTargetSourcesHoldForNothing) {
  set_target(0);
  for (const std::int32_t source : {24, 26, -24, -26}) {
    SCOPED_TRACE(source);
    EXPECT_FALSE(holds(GameFn::ai_compare_position, {1, word(source), 0, 5}));
    EXPECT_FALSE(holds(GameFn::ai_compare_position, {1, word(source), 0, 6}));
    EXPECT_FALSE(holds(GameFn::ai_compare_angle, {5, 11, word(source), 0}));
    EXPECT_FALSE(holds(GameFn::ai_compare_ship_value, {0, word(source), 5}));
    EXPECT_TRUE(g_service_fakes.prints.empty());
  }
  // Source 25 reads the ship itself and still works without a target.
  EXPECT_TRUE(holds(GameFn::ai_compare_position, {1, 25, 0, 3}));
  EXPECT_FALSE(holds(GameFn::ai_compare_target_distance, {5, word(1e30f)}));
}

// The default goal lies 3, 4 and 12 from the ship along the axes, a straight line of 13 since 9 +
// 16 + 144 = 169. The goal flag has to be set as well, because without it no operator holds.
class AiGoalDistance : public AiConditionTest {
 protected:
  void SetUp() override {
    AiConditionTest::SetUp();
    // Two pairs of double bounds, -0.5 and 0.5, which the condition reads from guest memory; they
    // give the bands around the value for equal and not equal.
    wrf64(0x4FADD3, -0.5);
    wrf64(0x4FADDB, 0.5);
    wrf64(0x4FADE3, -0.5);
    wrf64(0x4FADEB, 0.5);
    ship_.position().set({0.0f, 0.0f, 0.0f});
    ship_.camera_point().set({3.0f, -4.0f, 12.0f});
    ship_.has_camera_point().set(1);
  }

  bool distance_holds(std::int32_t measure, float value, std::int32_t op) {
    return holds(GameFn::ai_compare_goal_distance, {word(measure), 0, word(value), word(op)});
  }
};

// Measures 1 to 3 are the absolute distances along x, y and z, 4 the smallest of them, 5 the
// largest and 6 the straight line. The second goal swaps the ends, so that the smallest and the
// largest come from other axes.
TEST_F(AiGoalDistance, EachMeasureGivesItsDistance) {
  struct Goal {
    Vec3fValue point;
    float distances[6];
  };
  // The smallest and the largest axis distance on either side of the
  // pairwise comparison.
  for (const Goal& goal : {Goal{{3.0f, -4.0f, 12.0f}, {3.0f, 4.0f, 12.0f, 3.0f, 12.0f, 13.0f}},
                           Goal{{-12.0f, 4.0f, 3.0f}, {12.0f, 4.0f, 3.0f, 3.0f, 12.0f, 13.0f}}}) {
    ship_.camera_point().set(goal.point);
    for (std::int32_t measure = 1; measure <= 6; ++measure) {
      SCOPED_TRACE(::testing::Message() << goal.point[0] << " measure " << measure);
      const float distance = goal.distances[measure - 1];
      // At least and at most holding together, with greater and less both failing, pins the
      // distance to exactly this value; the half-unit bands do not apply to these four operators.
      EXPECT_TRUE(distance_holds(measure, distance, 2));
      EXPECT_TRUE(distance_holds(measure, distance, 5));
      EXPECT_FALSE(distance_holds(measure, distance, 1));
      EXPECT_FALSE(distance_holds(measure, distance, 4));
    }
  }
  // An unknown measure fails without a printed line, even against 1e30 with less or equal.
  for (const std::int32_t measure : {0, 7, -1}) {
    EXPECT_FALSE(distance_holds(measure, 1e30f, 5));
    EXPECT_TRUE(g_service_fakes.prints.empty());
  }
  // The loop left the goal at x -12, so the distance along x is now 20.
  ship_.position().set({8.0f, -4.0f, 12.0f});
  EXPECT_TRUE(distance_holds(1, 4.0f, 1));
}

// At a value of 13.5 the difference is 13 - 13.5 = -0.5, right on the edge: it is no longer equal
// and already not equal. Each value thus satisfies exactly one of the two operators.
TEST_F(AiGoalDistance, EqualExcludesItsBandEdgesAndNotEqualIncludesThem) {
  struct Row {
    float value;
    bool equal, not_equal;
  };
  // The straight-line distance is 13; both bands reach half a unit around
  // the value.
  for (const Row row : {Row{13.0f, true, false}, Row{13.25f, true, false}, Row{13.5f, false, true},
                        Row{12.5f, false, true}, Row{14.0f, false, true}}) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(distance_holds(6, row.value, 3), row.equal);
    EXPECT_EQ(distance_holds(6, row.value, 6), row.not_equal);
  }
  EXPECT_FALSE(distance_holds(6, 13.0f, 7));
  EXPECT_EQ(g_service_fakes.prints, error_line(kGoalOperatorFormat));
}

TEST_F(AiGoalDistance, WithoutAGoalPointNoOperatorHoldsAndNothingIsTraced) {
  ship_.has_camera_point().set(0);
  // Operators 0 and 7 are bad ones and would print a line if they were looked at; the missing goal
  // is noticed first.
  for (std::int32_t op = 0; op <= 7; ++op) {
    SCOPED_TRACE(op);
    EXPECT_FALSE(distance_holds(6, 13.0f, op));
    EXPECT_TRUE(g_service_fakes.prints.empty());
  }
}

TEST_F(AiGoalDistance, TheStraightLineIsTakenFromTheAxisDistancesAsStored) {
  // 3 - 2^-25 is stored as the f32 3: the root is asked of 9 + 16 exactly.
  ship_.position().set({3.0f, 4.0f, 0.0f});
  // Neighbouring f32 values around 3 lie 2^-22 apart, so 3 - 2^-25 rounds back to 3. Squared
  // without that rounding, the sum would fall just short of 25, which a double can still tell
  // apart.
  ship_.camera_point().set({std::ldexp(1.0f, -25), 0.0f, 0.0f});
  // The root is handed back on the x87 stack, so the fake has to push it there; the 0 it returns
  // is not the result.
  fake_neighbour(GameFn::sqrt, [](const RecordedCall&) {
    x87_push(5.0L);
    return 0u;
  });
  EXPECT_TRUE(distance_holds(6, 5.0f, 3));
  // Once by the one-rule program, once through the map.
  const auto calls = calls_of(GameFn::sqrt);
  ASSERT_EQ(calls.size(), 2u);
  const auto& root_of = calls.back().arguments;
  // The double arrives as two 32-bit argument words, the low one first.
  EXPECT_EQ(std::bit_cast<double>(std::uint64_t{root_of[1]} << 32 | root_of[0]), 25.0);
}

// Unlike the goal distance, equal has no band here: the f32 values next to 5 on either side
// already fail.
TEST_F(AiComparisons, TheTargetDistanceComparesExactlyAndHasNoNotEqual) {
  // The fake distance is fixed at 5, returned as the bits of an f32, so the rows do not depend on
  // where the ships stand.
  fake_neighbour(GameFn::vec3_distance, [](const RecordedCall&) { return word(5.0f); });
  struct Row {
    std::int32_t op;
    float value;
    bool holds;
    std::uint32_t error;
  };
  const Row rows[] = {
      {3, 5.0f, true, 0},
      {3, std::nextafter(5.0f, 6.0f), false, 0},
      {3, std::nextafter(5.0f, 4.0f), false, 0},
      {1, 4.9f, true, 0},
      {1, 5.0f, false, 0},
      {2, 5.0f, true, 0},
      {4, 5.0f, false, 0},
      {4, 5.5f, true, 0},
      {5, 5.0f, true, 0},
      {6, 4.0f, false, kTargetOperatorFormat},
      {0, 4.0f, false, kTargetOperatorFormat},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.op << " " << row.value);
    // Forgets the calls of the row before, as the count below is for one row.
    clear_neighbour_calls();
    EXPECT_EQ(holds(GameFn::ai_compare_target_distance, {word(row.op), word(row.value)}),
              row.holds);
    EXPECT_EQ(g_service_fakes.prints, error_line(row.error));
    // Once by the one-rule program, once through the map; never for a bad
    // operator.
    const auto calls = calls_of(GameFn::vec3_distance);
    // A bad operator leaves no distance call, so it must be refused before the distance is
    // measured.
    ASSERT_EQ(calls.size(), row.error == 0 ? 2u : 0u);
    for (const RecordedCall& call : calls) {
      // The distance routine is given the addresses of the two positions, the ship's first, and
      // not their coordinates.
      EXPECT_EQ(call.arguments[0], ship_.position().address());
      EXPECT_EQ(call.arguments[1], target_.position().address());
    }
  }
}

}  // namespace
