/*
 * Answers conditions on the running ship with 1 or 0: from bit 0 of its first flag byte, or by
 * comparing a field of one of its systems with the operand's integer. The system comparison traces
 * its operand first when tracing is on, then resolves field and operator, and is false unless both
 * exist. The remaining two conditions write at most a debug line and answer 0.
 */
#include "game/space/ai/ai_ship_conditions.h"

#include <optional>

#include "game/binding/game_function.h"
#include "game/space/ai/ai_comparisons.h"
#include "game/space/ai/ai_program_walk.h"
#include "game/space/ai/ai_system_fields.h"

namespace {

// Texts of the game's data.
constexpr std::uint32_t kShipFlagTraceFormat = 0x4FAB20;
constexpr std::uint32_t kUnsupportedConditionFormat = 0x4FAB39;
constexpr std::uint32_t kNeverNotedTraceFormat = 0x4FAB71;
constexpr AiSystemFieldFormats kSystemFieldConditionFormats{
    .title = 0x4FAB85,
    .index = 0x4FAB9A,
    .set = 0x4FABB1,
    .code = 0x4FABC8,
    .value = 0x4FABDF,
    .no_set = 0x4FABF6,
    .bad_index = 0x4FAC2B,
    .bad_field = 0x4FAC5F,
};
constexpr std::uint32_t kSystemOperatorFormat = 0x4FAC85;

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
  const AiOperand layout(operand_address, AiSystemFieldOperand::kBytes);
  const AiSystemFieldOperand operand(layout.address());
  if (ai_tracing()) ai_trace_system_field(operand, kSystemFieldConditionFormats);
  const auto field = ai_system_field(operand, kSystemFieldConditionFormats);
  // The operator is resolved even when no field was found; the result is tested for both only
  // afterwards.
  const auto op = ai_compare_operator(operand.compare().get(), CompareOperator::not_equal,
                                      kSystemOperatorFormat);
  // A missing operator or field ends the test before field->get(), so an empty optional is not
  // read.
  return op && field && ai_compares(field->get(), *op, operand.value().get()) ? 1 : 0;
}
