#include "runtime/host/space_frame_times.h"

#include <array>
#include <cstdint>
#include <optional>

#include "runtime/host/hires_pass_state.h"
#include "runtime/machine/log.h"
#include "runtime/platform/environment.h"
#include "runtime/platform/host_clock.h"

namespace {

constexpr int kSpaceFramesPerSecond = 18;
constexpr double kPercentPerMsOfAFrame = kSpaceFramesPerSecond * 100.0 / 1000.0;

struct SlowestFrame {
  int frames = 0;
  std::uint64_t ms = 0;
};

struct SpaceFrameTimes {
  std::optional<bool> enabled;  // read from the environment at first use
  std::optional<std::uint64_t> started_ms;
  int scale = 1;
  std::array<SlowestFrame, hires::kMaxScale + 1> slowest{};
};

SpaceFrameTimes g_times;

bool timing() {
  if (!g_times.enabled) g_times.enabled = env_is_set("MX_SPACE_FRAME_TIMES");
  return *g_times.enabled;
}

}  // namespace

void space_frame_started(int scale) {
  if (!timing()) return;
  g_times.started_ms = host_clock().milliseconds();
  g_times.scale = scale >= 1 && scale <= hires::kMaxScale ? scale : 1;
}

void space_frame_flushed() {
  if (!timing() || !g_times.started_ms) return;
  const std::uint64_t took = host_clock().milliseconds() - *g_times.started_ms;
  g_times.started_ms.reset();
  SlowestFrame& slowest = g_times.slowest[static_cast<std::size_t>(g_times.scale)];
  ++slowest.frames;
  if (took > slowest.ms) slowest.ms = took;
}

void log_space_frame_times() {
  if (!timing()) return;
  for (int scale = 1; scale <= hires::kMaxScale; ++scale) {
    const SlowestFrame& slowest = g_times.slowest[static_cast<std::size_t>(scale)];
    if (slowest.frames == 0) continue;
    rt_log_printf("space frames at %dx: the slowest of %d took %llu ms, %.0f%% of the 1/%d s period\n",
                  scale, slowest.frames, static_cast<unsigned long long>(slowest.ms),
                  static_cast<double>(slowest.ms) * kPercentPerMsOfAFrame, kSpaceFramesPerSecond);
  }
}

void reset_space_frame_times() { g_times = SpaceFrameTimes{}; }
