/*
 * Resolves the field an operand names in the running ship's system set and returns it as a handle
 * that callers can read or write in place. The checks run from the set to the index to the field
 * code; the first that fails prints its own line and yields no field. The trace function prints
 * the operand without making any of these checks.
 */
#include "game/space/ai/ai_system_fields.h"

#include "game/binding/game_function.h"
#include "game/space/ai/ai_comparisons.h"

namespace {

using SystemSetWords = GuestByValue<ShipSystemSet::kBytes / 4>;

}  // namespace

void ai_trace_system_field(const AiSystemFieldOperand& operand,
                           const AiSystemFieldFormats& formats) {
  game_call<GameFn::debug_printf>(formats.title);
  game_call<GameFn::debug_printf>(formats.index, operand.system_index().get());
  game_call<GameFn::debug_printf>(formats.set, SystemSetWords{});
  game_call<GameFn::debug_printf>(formats.code, ai_compare_operator_name(operand.compare().get()));
  game_call<GameFn::debug_printf>(formats.value, operand.value().get());
}

std::optional<GuestField<std::int32_t>> ai_system_field(const AiSystemFieldOperand& operand,
                                                        const AiSystemFieldFormats& formats) {
  const ShipSystemSet set(ai_running_ship().systems().get());
  if (set.address() == 0) {
    game_call<GameFn::debug_printf>(formats.no_set);
    return std::nullopt;
  }
  const std::int32_t index = operand.system_index().get();
  // With a count of 3, indices 0 to 2 pass; -1 and 3 do not. The test has to come before the
  // unsigned cast below, which would turn -1 into 4294967295.
  if (index < 0 || index >= set.count().get()) {
    game_call<GameFn::debug_printf>(formats.bad_index);
    return std::nullopt;
  }
  const ShipSystem system = set.system(static_cast<std::uint32_t>(index));
  switch (operand.system_field().get()) {
    case AiSystemFieldOperand::kLevelField: return system.level();
    case AiSystemFieldOperand::kSecondValueField: return system.value2();
    default: break;
  }
  game_call<GameFn::debug_printf>(formats.bad_field);
  return std::nullopt;
}
