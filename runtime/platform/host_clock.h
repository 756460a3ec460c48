// The host's clocks: a high-resolution counter with its frequency, and the
// milliseconds since SDL started. Tests put a clock of their own in place.
#pragma once

#include <cstdint>
#include <optional>

class HostClock {
 public:
  virtual ~HostClock() = default;
  virtual std::uint64_t counter() const = 0;
  virtual std::uint64_t counter_frequency() const = 0;  // counter ticks per second
  virtual std::uint64_t milliseconds() const = 0;
};

// The clock in use: the real one unless a test installed another.
const HostClock& host_clock();

// Installs `clock` (not owned) in place of the real one; null restores it.
void set_host_clock(const HostClock* clock);

// Processor time that every thread of the process has used so far, in
// seconds.
double process_processor_seconds();

// Time the calling thread has spent ready to run while every core ran other
// work, in seconds, as the kernel's scheduler statistics count it; none where
// the kernel keeps no such count.
std::optional<double> thread_waiting_for_core_seconds();
