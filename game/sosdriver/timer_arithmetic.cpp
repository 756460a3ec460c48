/*
 * Derives how far an event's accumulator advances on each timer interrupt.
 */
#include "game/sosdriver/timer_arithmetic.h"

namespace {

// 18.2 calls a second in 16.16 fixed point.
constexpr std::uint32_t kSosBiosCallsFixed = 1192755;

}  // namespace

std::uint32_t sos_timer_increment(std::uint32_t rate, std::uint32_t divisor) {
  const std::uint32_t interrupts = divisor == 0 ? 0 : kSosPitClock / divisor;
  if (interrupts == 0) return 0;
  // Rate 25 at divisor 11931: 100 interrupts a second, 1638400 / 100 = 16384, a call on every
  // fourth.
  if (rate != kSosBiosRate) return (rate << 16) / interrupts;
  if (divisor == kSosBiosDivisor) return kSosOneCallPerInterrupt;
  return kSosBiosCallsFixed / interrupts;
}
