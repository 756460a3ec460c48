#include "game/space/ai/ai_timer_conditions.h"

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/space/ai/ai_condition_records.h"
#include "game/space/ai/ai_program_walk.h"

namespace {

// Texts of the game's data.
constexpr std::uint32_t kTimerTraceFormat = 0x4FB022;
constexpr std::uint32_t kTimerPeriodTraceFormat = 0x4FB036;
constexpr std::uint32_t kNeverNoted2TraceFormat = 0x4FAF01;

// The draw of `random_range` that makes a chance hold.
constexpr std::uint32_t kLuckyDraw = 1;

}  // namespace

std::uint32_t ai_timer_elapsed(std::uint32_t operand_address) {
  const AiOperand layout(operand_address, AiTimerOperand::kBytes);
  const AiTimerOperand timer(layout.address());
  if (ai_tracing()) {
    game_call<GameFn::debug_printf>(kTimerTraceFormat);
    game_call<GameFn::debug_printf>(kTimerPeriodTraceFormat, timer.period().get());
  }
  if (timer.deadline().get() == AiTimerOperand::kNotArmed)
    timer.deadline().set(game_clock_after(timer.period().get()));
  // By the signed difference, so that a deadline across the clock's
  // wrap waits its period out as any other.
  if (game_clock_until(timer.deadline().get()) > 0) return 0;
  timer.deadline().set(AiTimerOperand::kNotArmed);
  return 1;
}

std::uint32_t ai_chance(std::uint32_t operand_address) {
  const AiOperand layout(operand_address, AiChanceOperand::kBytes);
  const AiChanceOperand chance(layout.address());
  const auto n = static_cast<std::uint32_t>(chance.n().get());
  return game_call<GameFn::random_range>(n) == kLuckyDraw ? 1 : 0;
}

std::uint32_t ai_never_noted_2(std::uint32_t) {
  if (ai_tracing()) game_call<GameFn::debug_printf>(kNeverNoted2TraceFormat);
  return 0;
}
