#include "runtime/machine/timer.h"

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
  rt_log_printf("timer: %u Hz\n", static_cast<unsigned>(kPitInputHz / count));
}

double rt_timer_rate_hz() { return static_cast<double>(kPitInputHz) / static_cast<double>(g_timer_count); }

void run_timer_periods(std::uint64_t now) {
  if (g_timer.period == 0) rt_set_timer_divisor(0);
  if (g_timer.next_period == 0) g_timer.next_period = now + g_timer.period;
  // A handler may program the timer again: every turn reads the state anew.
  for (unsigned delivered = 0; delivered < kMostPeriodsAtOnce && now >= g_timer.next_period;
       ++delivered) {
    g_timer.next_period += g_timer.period;
    deliver_timer_period();
  }
  if (now > g_timer.next_period && now - g_timer.next_period > kMostPeriodsAtOnce * g_timer.period)
    g_timer.next_period = now + g_timer.period;
}

void reset_timer() { g_timer = TimerPeriods{}; }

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
