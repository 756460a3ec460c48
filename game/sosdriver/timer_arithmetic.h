// The arithmetic of the library's timer events: PIT divisors of event rates
// and the 16.16 increments by which each event's accumulator advances on a
// timer interrupt. All of it is unsigned 32-bit with truncating divisions.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kSosPitClock = 1193180;  // PIT input counts per second
// The rate that stands for the BIOS tick (18.2 per second), and its divisor.
inline constexpr std::uint32_t kSosBiosRate = 0xFF00;
inline constexpr std::uint32_t kSosBiosDivisor = 0xFFFF;
// An increment of one call on every interrupt.
inline constexpr std::uint32_t kSosOneCallPerInterrupt = 0x10000;

// A rate whose divisor is not 0: from 1 to the PIT clock (0xFF00 among them).
constexpr bool sos_timer_rate_is_valid(std::uint32_t rate) {
  return rate != 0 && rate <= kSosPitClock;
}

// A divisor that gives at least one interrupt a second.
constexpr bool sos_timer_divisor_is_valid(std::uint32_t divisor) {
  return divisor != 0 && divisor <= kSosPitClock;
}

// The divisor of a valid rate.
constexpr std::uint32_t sos_timer_divisor_of(std::uint32_t rate) {
  return rate == kSosBiosRate ? kSosBiosDivisor : kSosPitClock / rate;
}

// The increment of an event at `rate` while the PIT runs at `divisor`. At a
// divisor that gives no interrupt at all the event is never called (0).
std::uint32_t sos_timer_increment(std::uint32_t rate, std::uint32_t divisor);

// The factor by which accumulators are rescaled when the divisor falls to
// `divisor` (a valid one): 65536 for divisors up to 0xFFFF.
constexpr std::uint32_t sos_timer_rescale_factor(std::uint32_t divisor) {
  return (divisor << 16) / divisor;
}

// An accumulator rescaled by `factor`, in two 16-bit halves of the factor.
constexpr std::uint32_t sos_timer_rescaled(std::uint32_t accumulator, std::uint32_t factor) {
  return ((factor & 0xFFFF) * accumulator) / 0x10000 + ((factor >> 16) * accumulator) / 0x10000;
}
