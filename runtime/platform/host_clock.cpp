/*
 * Supplies time from SDL through a replaceable HostClock, and processor and scheduler times
 * straight from the kernel. The last two do not go through g_clock, so an installed clock leaves
 * them unchanged.
 */
#include "runtime/platform/host_clock.h"

#include <SDL.h>
#include <time.h>

#include <cstdio>

namespace {

class SdlClock final : public HostClock {
 public:
  std::uint64_t counter() const override { return SDL_GetPerformanceCounter(); }
  std::uint64_t counter_frequency() const override { return SDL_GetPerformanceFrequency(); }
  std::uint64_t milliseconds() const override { return SDL_GetTicks64(); }
};

const SdlClock g_sdl_clock;
const HostClock* g_clock = &g_sdl_clock;

}  // namespace

const HostClock& host_clock() { return *g_clock; }

// Only the pointer is kept, so the clock must outlive its use; references already taken from
// host_clock still name the earlier one.
void set_host_clock(const HostClock* clock) { g_clock = clock != nullptr ? clock : &g_sdl_clock; }

double process_processor_seconds() {
  timespec used{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
}

std::optional<double> thread_waiting_for_core_seconds() {
  // The thread's schedstat: nanoseconds on a core, nanoseconds waiting for
  // one, time slices.
  std::FILE* file = std::fopen("/proc/thread-self/schedstat", "r");
  if (file == nullptr) return std::nullopt;
  // Only the second number is used: 2500000000 waiting nanoseconds give 2.5 seconds.
  unsigned long long running = 0, waiting = 0;
  const bool read = std::fscanf(file, "%llu %llu", &running, &waiting) == 2;
  std::fclose(file);
  if (!read) return std::nullopt;
  return static_cast<double>(waiting) * 1e-9;
}
