// Host clocks for tests: one that the test moves by hand, for the timer
// periods and the poll's diagnostics, and one that moves on by itself each
// time it is read, for game code that waits for the timer.
#pragma once

#include <cstdint>

#include "runtime/platform/host_clock.h"

class FakeHostClock final : public HostClock {
 public:
  // A PIT count of n lasts exactly 1000 n counter ticks.
  static constexpr std::uint64_t kFrequency = 1193182000;

  std::uint64_t counter() const override { return counter_; }
  std::uint64_t counter_frequency() const override { return kFrequency; }
  std::uint64_t milliseconds() const override { return milliseconds_; }

  std::uint64_t counter_ = 0;
  std::uint64_t milliseconds_ = 0;
};

// A host counter that moves on by one timer period (at the BIOS rate) each
// time the poll looks at it, so that every poll after the first delivers
// exactly one timer interrupt; the milliseconds move on by one at each read,
// so that every poll pumps the host's events and plays the scripted input.
class OnePeriodPerLook final : public HostClock {
 public:
  static constexpr std::uint64_t kFrequency = 1193182;  // one tick per PIT count
  static constexpr std::uint64_t kPeriod = 65536;

  std::uint64_t counter() const override { return counter_ += kPeriod; }
  std::uint64_t counter_frequency() const override { return kFrequency; }
  std::uint64_t milliseconds() const override { return ++milliseconds_; }

 private:
  mutable std::uint64_t counter_ = 0;
  mutable std::uint64_t milliseconds_ = 0;
};
