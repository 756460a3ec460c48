/*
 * Supplies the shared steps of the AI's conditions and actions: validating an operator code,
 * judging an x87 comparison result, and turning a source word into an immediate, a ship or
 * nothing. The choice made here is only a description; `ai_source_value` later reads and negates
 * the value. The running ship and target are fetched from the interpreter's state on each call and
 * not cached.
 */
#include "game/space/ai/ai_comparisons.h"

#include <cstdlib>

#include "game/binding/game_function.h"
#include "game/records/ai_program_records.h"

std::optional<CompareOperator> ai_compare_operator(std::int32_t code, CompareOperator last,
                                                   std::uint32_t bad_operator_format) {
  if (code >= static_cast<std::int32_t>(CompareOperator::greater) &&
      code <= static_cast<std::int32_t>(last))
    return static_cast<CompareOperator>(code);
  game_call<GameFn::debug_printf>(bad_operator_format);
  return std::nullopt;
}

bool ai_order_satisfies(X87Order order, CompareOperator op) {
  const auto bits = static_cast<std::uint16_t>(order);
  // Comparing 2.0 with 3.0 sets only the less bit, so less, less or equal and not equal hold.
  const bool below = (bits & static_cast<std::uint16_t>(X87Order::less)) != 0;
  const bool same = (bits & static_cast<std::uint16_t>(X87Order::equal)) != 0;
  switch (op) {
    case CompareOperator::greater: return !below && !same;
    case CompareOperator::greater_or_equal: return !below;
    case CompareOperator::equal: return same;
    case CompareOperator::less: return below;
    case CompareOperator::less_or_equal: return below || same;
    case CompareOperator::not_equal: break;
  }
  // A NaN has the equal bit set, so not equal fails for it.
  return !same;
}

ShipRecord ai_running_ship() { return ShipRecord(AiInterpreterState::ship.get()); }

std::uint32_t ai_running_target() { return AiInterpreterState::target.get(); }

AiSourceChoice ai_choose_source(std::int32_t source) {
  // The sign is split off first: -24 becomes code 24 with `negated` set. Code 0 has no negative
  // form, so an immediate is used as it stands.
  const bool negated = source < 0;
  // Widened: the most negative word selects nothing, without overflow.
  const std::int64_t code = std::llabs(std::int64_t{source});
  switch (code) {
    case static_cast<std::int64_t>(AiValueSource::immediate):
      return {AiSourceChoice::Kind::immediate, 0, negated};
    case static_cast<std::int64_t>(AiValueSource::running_ship):
      // `names_target` stays false here, even if the running ship is its own target.
      return {AiSourceChoice::Kind::ship, ai_running_ship().address(), negated};
    case static_cast<std::int64_t>(AiValueSource::target):
    case static_cast<std::int64_t>(AiValueSource::target_too): {
      const std::uint32_t target = ai_running_target();
      if (target == 0) return {AiSourceChoice::Kind::no_target, 0, negated, true};
      return {AiSourceChoice::Kind::ship, target, negated, true};
    }
    default: return {AiSourceChoice::Kind::unknown, 0, negated};
  }
}
