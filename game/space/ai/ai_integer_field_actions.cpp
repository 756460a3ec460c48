/*
 * Reads an operand, picks one of the arithmetic operations by its code and applies it to a whole
 * number of the running ship. Both actions go the same way: trace the operand if tracing is on,
 * find the number to change, let the case table choose the operation, then store the result. They
 * differ at the end, since the evasion offset is a float that is chopped and clamped, while the
 * system field is stored as it comes out.
 */
#include "game/space/ai/ai_integer_field_actions.h"

#include <algorithm>
#include <optional>

#include "game/binding/game_function.h"
#include "game/space/ai/ai_arithmetic.h"
#include "game/space/ai/ai_comparisons.h"
#include "game/space/ai/ai_program_walk.h"
#include "game/space/ai/ai_system_fields.h"

namespace {

// Texts of the game's data.
constexpr std::uint32_t kEvasionTraceFormat = 0x4FA5DC;
constexpr std::uint32_t kEvasionCodeTraceFormat = 0x4FA5F5;
constexpr std::uint32_t kEvasionAxisTraceFormat = 0x4FA60D;
constexpr std::uint32_t kEvasionSourceTraceFormat = 0x4FA625;
constexpr std::uint32_t kEvasionImmediateTraceFormat = 0x4FA63D;
constexpr std::uint32_t kEvasionSourceFormat = 0x4FA655;
constexpr std::uint32_t kEvasionAxisFormat = 0x4FA685;
constexpr std::uint32_t kEvasionCodeFormat = 0x4FA6B2;

constexpr AiSystemFieldFormats kSystemFieldActionFormats{
    .title = 0x4FA6E5,
    .index = 0x4FA6F9,
    .set = 0x4FA710,
    .code = 0x4FA727,
    .value = 0x4FA73E,
    .no_set = 0x4FA755,
    .bad_index = 0x4FA78A,
    .bad_field = 0x4FA7BE,
};
constexpr std::uint32_t kSystemFieldCodeFormat = 0x4FA7E4;

constexpr AiArithmeticTable<7> kEvasionCases{
    0x47F234, {0x47F1D4, 0x47F1DF, 0x47F1EA, 0x47F1F5, 0x47F201, 0x47F212, 0x47F21A}};
constexpr AiArithmeticTable<5> kSystemFieldCases{
    0x47F490, {0x47F421, 0x47F431, 0x47F441, 0x47F451, 0x47F463}};

constexpr std::int32_t kEvasionLimit = 100;

}  // namespace

// With an offset of 95.7 and an operation that adds 10, the float is chopped to 95, the sum is 105
// and 100 is stored.
void ai_adjust_evasion_offset(std::uint32_t operand_address) {
  AiOperand layout(operand_address, AiAngleOperand::kBytes);
  const AiAngleOperand operand(layout.address());
  if (ai_tracing()) {
    game_call<GameFn::debug_printf>(kEvasionTraceFormat);
    game_call<GameFn::debug_printf>(kEvasionCodeTraceFormat, operand.operation().get());
    game_call<GameFn::debug_printf>(kEvasionAxisTraceFormat, operand.axis().get());
    game_call<GameFn::debug_printf>(kEvasionSourceTraceFormat, operand.source().get());
    game_call<GameFn::debug_printf>(kEvasionImmediateTraceFormat, operand.immediate().get());
  }
  const AiSourceChoice source = ai_choose_source(operand.source().get());
  // An unknown source is only reported; the action goes on, and the value falls back to 0 below.
  if (source.kind == AiSourceChoice::Kind::unknown)
    game_call<GameFn::debug_printf>(kEvasionSourceFormat);
  const std::int32_t axis = operand.axis().get();
  if (axis < AiAngleOperand::kFirstAxis || axis > AiAngleOperand::kLastAxis) {
    game_call<GameFn::debug_printf>(kEvasionAxisFormat);
    return;
  }
  // Axis 11, 12 or 13 becomes word 0, 1 or 2, which indexes both the angles of a source ship and
  // the offsets of the running ship.
  const auto word = static_cast<std::uint32_t>(axis - AiAngleOperand::kFirstAxis);
  const std::int32_t value =
      ai_source_value(source, operand.immediate().get(), [word](const ShipRecord& ship) {
        return static_cast<std::int32_t>(ship.angles().angle(word).get());
      }).value_or(0);
  const GuestField<float> offset = ai_running_ship().flight_control(word);
  // The fraction is lost before the operation, not after it: -7.9 counts as -7.
  std::int32_t current = x87_truncate<std::int32_t>(offset.get());
  const AiArithmeticChoice choice =
      ai_choose_arithmetic(kEvasionCases, operand.operation().get(), layout);
  switch (choice.kind) {
    case AiArithmeticChoice::Kind::operation:
      current = ai_integer_arithmetic(choice.operation, current, value, kEvasionDivideSite);
      break;
    case AiArithmeticChoice::Kind::bad_code:
      game_call<GameFn::debug_printf>(kEvasionCodeFormat);
      break;
    // Leaves before the store, so here the offset keeps its fraction, unlike after a bad code.
    case AiArithmeticChoice::Kind::left: return;
  }
  offset.set(static_cast<float>(std::clamp(current, -kEvasionLimit, kEvasionLimit)));
}

// The field is looked up before the operation is chosen, so an operand that names no field ends
// the action whatever its code is.
void ai_adjust_system_field(std::uint32_t operand_address) {
  AiOperand layout(operand_address, AiSystemFieldOperand::kBytes);
  const AiSystemFieldOperand operand(layout.address());
  if (ai_tracing()) ai_trace_system_field(operand, kSystemFieldActionFormats);
  const std::optional<GuestField<std::int32_t>> field =
      ai_system_field(operand, kSystemFieldActionFormats);
  if (!field) return;
  const AiArithmeticChoice choice =
      ai_choose_arithmetic(kSystemFieldCases, operand.operation().get(), layout);
  switch (choice.kind) {
    case AiArithmeticChoice::Kind::operation:
      field->set(ai_integer_arithmetic(choice.operation, field->get(), operand.value().get(),
                                       kSystemFieldDivideSite));
      return;
    // A bad code leaves the field untouched, as there is no chopping or clamping to store.
    case AiArithmeticChoice::Kind::bad_code:
      game_call<GameFn::debug_printf>(kSystemFieldCodeFormat);
      return;
    case AiArithmeticChoice::Kind::left: return;
  }
}
