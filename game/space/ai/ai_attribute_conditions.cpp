/*
 * Answers three yes-or-no questions of a ship's AI program by comparing a coordinate, an angle
 * word or the approach value of the running ship with a value its operand selects. Each handler
 * lays out the operand, traces it if tracing is on, resolves the source, reads both sides as
 * optionals, checks the operator and compares. A step that fails leaves its optional empty instead
 * of returning, so the later steps still write their debug lines before the answer comes out as 0.
 * The running ship and its target are read from the interpreter's state, which has to be set
 * before a call.
 */
#include "game/space/ai/ai_attribute_conditions.h"

#include <optional>

#include "game/binding/game_function.h"
#include "game/space/ai/ai_comparisons.h"
#include "game/space/ai/ai_program_walk.h"

namespace {

// Texts of the game's data.
constexpr std::uint32_t kPositionTraceFormat = 0x4FACB3;
constexpr std::uint32_t kPositionOperatorTraceFormat = 0x4FACCA;
constexpr std::uint32_t kPositionSourceTraceFormat = 0x4FACDD;
constexpr std::uint32_t kPositionAxisTraceFormat = 0x4FACF0;
constexpr std::uint32_t kPositionImmediateTraceFormat = 0x4FAD03;
constexpr std::uint32_t kPositionSourceFormat = 0x4FAD16;
constexpr std::uint32_t kPositionOperatorFormat = 0x4FAD48;

constexpr std::uint32_t kAngleTraceFormat = 0x4FAE1E;
constexpr std::uint32_t kAngleSourceTraceFormat = 0x4FAE38;
constexpr std::uint32_t kAngleAxisTraceFormat = 0x4FAE4B;
constexpr std::uint32_t kAngleImmediateTraceFormat = 0x4FAE5E;
constexpr std::uint32_t kAngleSourceFormat = 0x4FAE71;
constexpr std::uint32_t kAngleAxisFormat = 0x4FAEA1;
constexpr std::uint32_t kAngleOperatorFormat = 0x4FAECE;

constexpr std::uint32_t kShipValueTraceFormat = 0x4FAF1B;
constexpr std::uint32_t kShipValueOperatorTraceFormat = 0x4FAF2F;
constexpr std::uint32_t kShipValueSourceFormat = 0x4FAF44;
constexpr std::uint32_t kShipValueOperatorFormat = 0x4FAF73;

}  // namespace

std::uint32_t ai_compare_position(std::uint32_t operand_address) {
  // The operand view reads through the address that `layout` supplies, so `layout` has to stay
  // alive until the last field is read.
  const AiOperand layout(operand_address, AiPositionOperand::kBytes);
  const AiPositionOperand operand(layout.address());
  if (ai_tracing()) {
    game_call<GameFn::debug_printf>(kPositionTraceFormat);
    // The name's address comes from the raw code, before the operator is checked: code 2 gives
    // 0x565FA4 + 48 = 0x565FD4.
    game_call<GameFn::debug_printf>(kPositionOperatorTraceFormat,
                                    ai_compare_operator_name(operand.compare().get()));
    game_call<GameFn::debug_printf>(kPositionSourceTraceFormat, operand.source().get());
    game_call<GameFn::debug_printf>(kPositionAxisTraceFormat, operand.axis().get());
    game_call<GameFn::debug_printf>(kPositionImmediateTraceFormat,
                                    static_cast<double>(operand.immediate().get()));
  }
  // An unknown source is reported whatever the trace flag. It leaves `right` empty, which makes
  // the answer 0.
  const AiSourceChoice source = ai_choose_source(operand.source().get());
  if (source.kind == AiSourceChoice::Kind::unknown)
    game_call<GameFn::debug_printf>(kPositionSourceFormat, operand.source().get());
  const std::int32_t axis = operand.axis().get();
  std::optional<float> left, right;
  // Axis codes 1 to 3 become components 0 to 2. Another code leaves both sides empty and writes no
  // line of its own, unlike the angle condition below.
  if (axis >= AiPositionOperand::kFirstAxis && axis <= AiPositionOperand::kLastAxis) {
    const auto component = static_cast<std::uint32_t>(axis - AiPositionOperand::kFirstAxis);
    const auto coordinate = [component](const ShipRecord& ship) {
      return ship.position().component(component).get();
    };
    left = coordinate(ai_running_ship());
    // The same reader serves both sides, so they are the same component. With source -24 and a
    // target at x = 5.0, axis 1 compares the running ship's x with -5.0.
    right = ai_source_value(source, operand.immediate().get(), coordinate);
  }
  // Checked even when a side is already missing, because a bad operator code has to write its
  // debug line in that case too.
  const auto op = ai_compare_operator(operand.compare().get(), CompareOperator::not_equal,
                                      kPositionOperatorFormat);
  return op && left && right && ai_compares(*left, *op, *right) ? 1 : 0;
}

std::uint32_t ai_compare_angle(std::uint32_t operand_address) {
  const AiOperand layout(operand_address, AiAngleOperand::kBytes);
  const AiAngleOperand operand(layout.address());
  if (ai_tracing()) {
    game_call<GameFn::debug_printf>(kAngleTraceFormat);
    game_call<GameFn::debug_printf>(kAngleSourceTraceFormat, operand.source().get());
    game_call<GameFn::debug_printf>(kAngleAxisTraceFormat, operand.axis().get());
    game_call<GameFn::debug_printf>(kAngleImmediateTraceFormat, operand.immediate().get());
  }
  const AiSourceChoice source = ai_choose_source(operand.source().get());
  if (source.kind == AiSourceChoice::Kind::unknown)
    game_call<GameFn::debug_printf>(kAngleSourceFormat);
  const std::int32_t axis = operand.axis().get();
  std::optional<std::int32_t> left, right;
  // Codes 11 to 13 become angle words 0 to 2, so axis 12 reads word 1.
  if (axis >= AiAngleOperand::kFirstAxis && axis <= AiAngleOperand::kLastAxis) {
    const auto word = static_cast<std::uint32_t>(axis - AiAngleOperand::kFirstAxis);
    const auto angle = [word](const ShipRecord& ship) {
      // Widened to 32 bits before `ai_source_value` negates it: a word of -32768 becomes 32768
      // instead of wrapping back to itself.
      return static_cast<std::int32_t>(ship.angles().angle(word).get());
    };
    left = angle(ai_running_ship());
    right = ai_source_value(source, operand.immediate().get(), angle);
  } else {
    game_call<GameFn::debug_printf>(kAngleAxisFormat);
  }
  // Code 6, not equal, is out of range here: it writes the debug line and the answer is 0.
  const auto op = ai_compare_operator(operand.compare().get(), CompareOperator::less_or_equal,
                                      kAngleOperatorFormat);
  return op && left && right && ai_compares(*left, *op, *right) ? 1 : 0;
}

std::uint32_t ai_compare_ship_value(std::uint32_t operand_address) {
  const AiOperand layout(operand_address, AiShipValueOperand::kBytes);
  const AiShipValueOperand operand(layout.address());
  if (ai_tracing()) {
    game_call<GameFn::debug_printf>(kShipValueTraceFormat);
    game_call<GameFn::debug_printf>(kShipValueOperatorTraceFormat,
                                    ai_compare_operator_name(operand.compare().get()),
                                    operand.immediate().get());
  }
  const AiSourceChoice source = ai_choose_source(operand.source().get());
  if (source.kind == AiSourceChoice::Kind::unknown)
    game_call<GameFn::debug_printf>(kShipValueSourceFormat);
  // The approach value: the ship AI's distance to its nearest ship.
  const std::optional<float> left = ai_running_ship().nearest_distance().get();
  // Only the right side is truncated, and before it is negated. A ship at 7.9 compared with itself
  // (source 25) tests 7.9 against 7, so greater holds and equal does not; source -25 gives -7.
  const std::optional<std::int32_t> right =
      ai_source_value(source, operand.immediate().get(), [](const ShipRecord& ship) {
        return x87_truncate<std::int32_t>(ship.nearest_distance().get());
      });
  const auto op = ai_compare_operator(operand.compare().get(), CompareOperator::less_or_equal,
                                      kShipValueOperatorFormat);
  // `left` is filled unconditionally above, so what can force a 0 without a comparison is a bad
  // operator or a source that yields no value.
  return op && left && right && ai_compares(*left, *op, *right) ? 1 : 0;
}
