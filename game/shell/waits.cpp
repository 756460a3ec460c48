/*
 * Busy-waits on the game clock, serving the interrupt poll on every turn.
 */
#include "game/shell/waits.h"

#include "game/records/game_clock.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"

namespace {

constexpr std::int32_t kUnitsPerSecond = 291;
constexpr std::int32_t kTenthsPerSecond = 10;


}  // namespace

void wait_ticks(std::int32_t n) {
  const auto deadline = static_cast<std::int32_t>(game_clock() + static_cast<std::uint32_t>(n));
  if (n <= 0) return;
  while (deadline > static_cast<std::int32_t>(game_clock())) rt_poll_while_waiting();
}

void wait_tenths(std::int16_t n) {
  // The division drops the remainder: n = 1 gives 291 / 10 = 29 units, and the loop ends when 30
  // have passed.
  const auto units = static_cast<std::uint32_t>(n * kUnitsPerSecond / kTenthsPerSecond);
  const std::uint32_t start = game_clock();
  while (game_clock() - start <= units) rt_poll_while_waiting();
}
