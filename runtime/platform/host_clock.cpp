#include "runtime/platform/host_clock.h"

#include <SDL.h>
#include <time.h>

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

void set_host_clock(const HostClock* clock) { g_clock = clock != nullptr ? clock : &g_sdl_clock; }

double process_processor_seconds() {
  timespec used{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
  return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
}
