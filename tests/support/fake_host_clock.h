// A host clock that the test moves by hand, for the timer periods and the
// poll's diagnostics.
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
