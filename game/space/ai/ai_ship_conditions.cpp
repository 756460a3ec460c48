#include "game/space/ai/ai_ship_conditions.h"

#include <optional>

#include "game/binding/game_function.h"
#include "game/space/ai/ai_comparisons.h"
#include "game/space/ai/ai_program_walk.h"

namespace {

// Texts of the game's data.
constexpr std::uint32_t kShipFlagTraceFormat = 0x4FAB20;
constexpr std::uint32_t kUnsupportedConditionFormat = 0x4FAB39;
constexpr std::uint32_t kNeverNotedTraceFormat = 0x4FAB71;
constexpr std::uint32_t kSystemFieldTraceFormat = 0x4FAB85;
constexpr std::uint32_t kSystemIndexTraceFormat = 0x4FAB9A;
constexpr std::uint32_t kSystemSetTraceFormat = 0x4FABB1;
constexpr std::uint32_t kSystemOperatorTraceFormat = 0x4FABC8;
constexpr std::uint32_t kSystemValueTraceFormat = 0x4FABDF;
constexpr std::uint32_t kNoSystemSetFormat = 0x4FABF6;
constexpr std::uint32_t kSystemIndexFormat = 0x4FAC2B;
constexpr std::uint32_t kUnknownSystemFieldFormat = 0x4FAC5F;
constexpr std::uint32_t kSystemOperatorFormat = 0x4FAC85;

// The trace passes a whole system set by value; the game copies it from
// memory it has not set yet, and it is shown zeroed here.
using SystemSetWords = GuestByValue<ShipSystemSet::kBytes / 4>;

void trace_system_field_operand(const AiSystemFieldOperand& operand) {
  game_call<GameFn::debug_printf>(kSystemFieldTraceFormat);
  game_call<GameFn::debug_printf>(kSystemIndexTraceFormat, operand.system_index().get());
  game_call<GameFn::debug_printf>(kSystemSetTraceFormat, SystemSetWords{});
  game_call<GameFn::debug_printf>(kSystemOperatorTraceFormat,
                                  ai_compare_operator_name(operand.compare().get()));
  game_call<GameFn::debug_printf>(kSystemValueTraceFormat, operand.value().get());
}

// The field the operand names; none, after its debug line, when the ship has
// no system set, the index lies outside it or the field is unknown.
std::optional<std::int32_t> selected_system_field(const AiSystemFieldOperand& operand) {
  const ShipSystemSet set(ai_running_ship().systems().get());
  if (set.address() == 0) {
    game_call<GameFn::debug_printf>(kNoSystemSetFormat);
    return std::nullopt;
  }
  const std::int32_t index = operand.system_index().get();
  if (index < 0 || index >= set.count().get()) {
    game_call<GameFn::debug_printf>(kSystemIndexFormat);
    return std::nullopt;
  }
  const ShipSystem system = set.system(static_cast<std::uint32_t>(index));
  switch (operand.system_field().get()) {
    case AiSystemFieldOperand::kLevelField: return system.level().get();
    case AiSystemFieldOperand::kSecondValueField: return system.value2().get();
    default: break;
  }
  game_call<GameFn::debug_printf>(kUnknownSystemFieldFormat);
  return std::nullopt;
}

}  // namespace

std::uint32_t ai_test_ship_flag(std::uint32_t) {
  if (ai_tracing()) game_call<GameFn::debug_printf>(kShipFlagTraceFormat);
  return (ai_running_ship().flag_byte(0).get() & 1u) != 0 ? 1 : 0;
}

std::uint32_t ai_unsupported_condition(std::uint32_t) {
  game_call<GameFn::debug_printf>(kUnsupportedConditionFormat);
  return 0;
}

std::uint32_t ai_never_noted(std::uint32_t) {
  if (ai_tracing()) game_call<GameFn::debug_printf>(kNeverNotedTraceFormat);
  return 0;
}

std::uint32_t ai_compare_system_field(std::uint32_t operand_address) {
  const AiSystemFieldOperand operand(operand_address);
  if (ai_tracing()) trace_system_field_operand(operand);
  const std::optional<std::int32_t> field = selected_system_field(operand);
  const auto op = ai_compare_operator(operand.compare().get(), CompareOperator::not_equal,
                                      kSystemOperatorFormat);
  return op && field && ai_compares(*field, *op, operand.value().get()) ? 1 : 0;
}
