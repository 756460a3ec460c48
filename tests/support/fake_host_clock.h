// Host clocks for tests: ones that the test moves by hand, for the timer
// periods, the poll's diagnostics and the presenter's timing, and ones that
// move on by themselves each time they are read, for code that waits.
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

// A millisecond clock that stands where the test sets it; its counter counts
// the same milliseconds.
class ManualClock final : public HostClock {
 public:
  std::uint64_t counter() const override { return now_ms; }
  std::uint64_t counter_frequency() const override { return 1000; }
  std::uint64_t milliseconds() const override { return now_ms; }

  std::uint64_t now_ms = 1000;
};

// A millisecond clock that moves on by `step` each time its milliseconds are
// read; its counter stands still, so no timer period passes.
class SteppingClock final : public HostClock {
 public:
  explicit SteppingClock(std::uint64_t step) : step_(step) {}

  std::uint64_t counter() const override { return 0; }
  std::uint64_t counter_frequency() const override { return 1000; }
  std::uint64_t milliseconds() const override { return now_ms_ += step_; }
  std::uint64_t now() const { return now_ms_; }

 private:
  std::uint64_t step_;
  mutable std::uint64_t now_ms_ = 0;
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
