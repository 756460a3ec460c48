#include "runtime/machine/timer.h"

#include <atomic>

#include "runtime/machine/bios_data.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/log.h"
#include "runtime/platform/host_clock.h"

namespace {

constexpr std::uint64_t kPitInputHz = 1193182;
constexpr std::uint64_t kFullCount = 65536;
constexpr unsigned kMostPeriodsAtOnce = 8;
constexpr std::uint8_t kAccessLowThenHigh = 0x30;

struct TimerPeriods {
  std::uint64_t period = 0;       // host counter ticks; 0 until set
  std::uint64_t next_period = 0;  // host counter value; 0 until the first poll
};

enum class CountWrite { idle, low_byte, high_byte };

struct PitProgramming {
  CountWrite expected = CountWrite::idle;
  std::uint8_t low_byte = 0;
};

TimerPeriods g_timer;
PitProgramming g_pit;
std::uint64_t g_timer_count = kFullCount;

// The periods as the host timer's thread reads them: written by the game's
// thread after every change, each word on its own (a boundary read across a
// change is off by at most one period, and the next wake sets it right).
struct SharedPeriods {
  std::atomic<std::uint64_t> period{0};
  std::atomic<std::uint64_t> next_period{0};
};
SharedPeriods g_shared;

void share_periods() {
  g_shared.period.store(g_timer.period, std::memory_order_relaxed);
  g_shared.next_period.store(g_timer.next_period, std::memory_order_relaxed);
}

void deliver_timer_period() {
  if (is_vector_hooked(kTimerVector))
    rt_deliver_interrupt(rt_get_pm_vector(kTimerVector));
  else
    rt_bios_timer_tick();
}

}  // namespace

void rt_set_timer_divisor(std::uint16_t divisor) {
  const std::uint64_t count = divisor == 0 ? kFullCount : divisor;
  g_timer_count = count;
  g_timer.period = host_clock().counter_frequency() * count / kPitInputHz;
  share_periods();
  rt_log_printf("timer: %u Hz\n", static_cast<unsigned>(kPitInputHz / count));
}

double rt_timer_rate_hz() { return static_cast<double>(kPitInputHz) / static_cast<double>(g_timer_count); }

unsigned run_timer_periods(std::uint64_t now) {
  if (g_timer.period == 0) rt_set_timer_divisor(0);
  if (g_timer.next_period == 0) g_timer.next_period = now + g_timer.period;
  // A handler may program the timer again: every turn reads the state anew.
  unsigned delivered = 0;
  for (; delivered < kMostPeriodsAtOnce && now >= g_timer.next_period; ++delivered) {
    g_timer.next_period += g_timer.period;
    deliver_timer_period();
  }
  if (now > g_timer.next_period && now - g_timer.next_period > kMostPeriodsAtOnce * g_timer.period)
    g_timer.next_period = now + g_timer.period;
  share_periods();
  return delivered;
}

std::uint64_t counter_ticks_to_next_period(std::uint64_t now) {
  if (g_timer.next_period == 0 || now >= g_timer.next_period) return 0;
  return g_timer.next_period - now;
}

std::optional<std::uint64_t> counter_ticks_to_next_boundary(std::uint64_t now) {
  const std::uint64_t period = g_shared.period.load(std::memory_order_relaxed);
  const std::uint64_t next = g_shared.next_period.load(std::memory_order_relaxed);
  if (period == 0 || next == 0) return std::nullopt;
  if (now < next) return next - now;
  return period - (now - next) % period;
}

void reset_timer() {
  g_timer = TimerPeriods{};
  share_periods();
}

void pit_write_mode(std::uint8_t value) {
  g_pit.expected = (value & kAccessLowThenHigh) == kAccessLowThenHigh ? CountWrite::low_byte
                                                                      : CountWrite::idle;
}

void pit_write_channel0(std::uint8_t value) {
  switch (g_pit.expected) {
    case CountWrite::idle:
      return;
    case CountWrite::low_byte:
      g_pit.low_byte = value;
      g_pit.expected = CountWrite::high_byte;
      return;
    case CountWrite::high_byte:
      g_pit.expected = CountWrite::low_byte;
      rt_set_timer_divisor(static_cast<std::uint16_t>(value << 8 | g_pit.low_byte));
      return;
  }
}
