/*
 * Decides whether the running ship's distance to its goal point or to its target satisfies an
 * operator and a float from the operand. The goal condition computes the three axis distances and
 * the straight line together, picks one by the operand's measure, and applies tolerance bands to
 * equal and not equal. The target condition asks the game's own distance function and compares the
 * result exactly. They check in different orders, which decides whether a bad operator is reported
 * when there is nothing to measure.
 */
#include "game/space/ai/ai_distance_conditions.h"

#include <array>
#include <optional>

#include "game/binding/game_function.h"
#include "game/space/ai/ai_comparisons.h"
#include "game/space/ai/ai_program_walk.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

// Texts of the game's data.
constexpr std::uint32_t kGoalDistanceTraceFormat = 0x4FAD75;
constexpr std::uint32_t kGoalOperatorTraceFormat = 0x4FAD87;
constexpr std::uint32_t kGoalShownTraceFormat = 0x4FAD9A;
constexpr std::uint32_t kGoalMeasureTraceFormat = 0x4FADAD;
constexpr std::uint32_t kGoalValueTraceFormat = 0x4FADC0;
constexpr std::uint32_t kGoalOperatorFormat = 0x4FADF3;

constexpr std::uint32_t kTargetDistanceTraceFormat = 0x4FAFA9;
constexpr std::uint32_t kTargetOperatorTraceFormat = 0x4FAFBC;
constexpr std::uint32_t kTargetValueTraceFormat = 0x4FAFD5;
constexpr std::uint32_t kTargetOperatorFormat = 0x4FAFEE;

// Doubles of the game's data added to the value: equal holds strictly
// between value + low and value + high, not equal at or outside value +
// low and value + high of its own band.
constexpr std::uint32_t kEqualBandLow = 0x4FADD3;
constexpr std::uint32_t kEqualBandHigh = 0x4FADDB;
constexpr std::uint32_t kUnequalBandLow = 0x4FADE3;
constexpr std::uint32_t kUnequalBandHigh = 0x4FADEB;

// The way from the running ship to its goal point, each as the game stores
// it in an f32.
struct GoalDistances {
  // Magnitudes in the order x, y, z; the sign of the difference is dropped.
  std::array<float, 3> axis;
  float straight_line;
};

GoalDistances goal_distances(const ShipRecord& ship) {
  GoalDistances distances{};
  for (std::uint32_t i = 0; i < 3; ++i) {
    // Subtracted in extended precision and rounded to f32 only when stored, so the order of
    // widening and narrowing affects the last bits of the result.
    const long double d = static_cast<long double>(ship.position().component(i).get()) -
                          ship.camera_point().component(i).get();
    distances.axis[i] = static_cast<float>(d > 0 ? d : -d);
  }
  // From the stored axis distances, not from the differences.
  const auto square = [](float value) { return static_cast<long double>(value) * value; };
  const long double sum =
      square(distances.axis[0]) + square(distances.axis[1]) + square(distances.axis[2]);
  // The sum is narrowed to a double for the game's sqrt and the root to an f32. Axis distances 3,
  // 4 and 12 give 169 and then 13.
  distances.straight_line =
      static_cast<float>(game_call_x87<GameFn::sqrt>(static_cast<double>(sum)));
  return distances;
}

// `a` when it compares to `b` by `op`, else `b`.
float goal_axis_winner(float a, CompareOperator op, float b) {
  // A tie returns `b`, which has the same value. With a NaN on either side less counts as true and
  // keeps `a`, while greater fails and gives `b`.
  return ai_compares(a, op, b) ? a : b;
}

std::optional<float> measured_goal_distance(std::int32_t measure, const GoalDistances& distances) {
  const auto [x, y, z] = distances.axis;
  switch (static_cast<DistanceMeasure>(measure)) {
    case DistanceMeasure::x: return x;
    case DistanceMeasure::y: return y;
    case DistanceMeasure::z: return z;
    case DistanceMeasure::smallest_axis:
      // Two rounds, x against y and the winner against z: for 3, 4 and 12 the smallest is 3, and
      // the largest below goes from 4 to 12.
      return goal_axis_winner(goal_axis_winner(x, CompareOperator::less, y), CompareOperator::less,
                              z);
    case DistanceMeasure::largest_axis:
      return goal_axis_winner(goal_axis_winner(x, CompareOperator::greater, y),
                              CompareOperator::greater, z);
    case DistanceMeasure::straight_line: return distances.straight_line;
  }
  // A measure outside 1 to 6 ends here without a debug line, and the condition answers 0.
  return std::nullopt;
}

bool goal_distance_holds(float distance, CompareOperator op, float value) {
  // The offsets are read from the game's data at each use and added in extended precision, so an
  // edge is not rounded to f32 before the comparison.
  const auto band_edge = [value](std::uint32_t offset) {
    return static_cast<long double>(value) + rdf64(offset);
  };
  switch (op) {
    case CompareOperator::equal:
      return ai_compares(distance, CompareOperator::greater, band_edge(kEqualBandLow)) &&
             ai_compares(distance, CompareOperator::less, band_edge(kEqualBandHigh));
    // A NaN distance satisfies this, because unordered counts as less or equal. A plain not-equal
    // comparison through `ai_compares` would answer false for it.
    case CompareOperator::not_equal:
      return ai_compares(distance, CompareOperator::less_or_equal, band_edge(kUnequalBandLow)) ||
             ai_compares(distance, CompareOperator::greater_or_equal, band_edge(kUnequalBandHigh));
    default: break;
  }
  // The four ordering operators use the operand's value itself, without a band.
  return ai_compares(distance, op, value);
}

}  // namespace

std::uint32_t ai_compare_goal_distance(std::uint32_t operand_address) {
  const AiOperand layout(operand_address, AiGoalDistanceOperand::kBytes);
  const AiGoalDistanceOperand operand(layout.address());
  if (ai_tracing()) {
    game_call<GameFn::debug_printf>(kGoalDistanceTraceFormat);
    game_call<GameFn::debug_printf>(kGoalOperatorTraceFormat,
                                    ai_compare_operator_name(operand.compare().get()));
    game_call<GameFn::debug_printf>(kGoalShownTraceFormat, operand.shown().get());
    // As with operator names, the address is built from the unchecked code: measure 4 gives
    // 0x5661E4 + 96 = 0x566244.
    game_call<GameFn::debug_printf>(
        kGoalMeasureTraceFormat,
        kDistanceMeasureNames + 24 * static_cast<std::uint32_t>(operand.measure().get()));
    game_call<GameFn::debug_printf>(kGoalValueTraceFormat,
                                    static_cast<double>(operand.value().get()));
  }
  const ShipRecord ship = ai_running_ship();
  // Without a goal point the operator is not looked at, so a bad code writes no debug line in this
  // case.
  if (ship.has_camera_point().get() == 0) return 0;
  // All the distances are computed before the measure picks one, so the game's sqrt is called even
  // for a single axis.
  const std::optional<float> distance =
      measured_goal_distance(operand.measure().get(), goal_distances(ship));
  const auto op =
      ai_compare_operator(operand.compare().get(), CompareOperator::not_equal, kGoalOperatorFormat);
  return op && distance && goal_distance_holds(*distance, *op, operand.value().get()) ? 1 : 0;
}

std::uint32_t ai_compare_target_distance(std::uint32_t operand_address) {
  const AiOperand layout(operand_address, AiTargetDistanceOperand::kBytes);
  const AiTargetDistanceOperand operand(layout.address());
  if (ai_tracing()) {
    game_call<GameFn::debug_printf>(kTargetDistanceTraceFormat);
    game_call<GameFn::debug_printf>(kTargetOperatorTraceFormat,
                                    ai_compare_operator_name(operand.compare().get()));
    game_call<GameFn::debug_printf>(kTargetValueTraceFormat,
                                    static_cast<double>(operand.value().get()));
  }
  // Checked before the target, so a bad operator is reported even when the ship has no target.
  // Code 6 counts as bad here.
  const auto op = ai_compare_operator(operand.compare().get(), CompareOperator::less_or_equal,
                                      kTargetOperatorFormat);
  if (!op) return 0;
  const std::uint32_t target = ai_running_target();
  // Has to come before the distance call, which would otherwise be given a position based on
  // address 0.
  if (target == 0) return 0;
  const float distance = float_from_result(game_call<GameFn::vec3_distance>(
      ai_running_ship().position().address(), ShipRecord(target).position().address()));
  return ai_compares(distance, *op, operand.value().get()) ? 1 : 0;
}
