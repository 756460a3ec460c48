#include "runtime/host/space_frame_times.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "runtime/host/hires_pass_state.h"
#include "runtime/host/pace_report.h"
#include "runtime/machine/log.h"
#include "runtime/platform/environment.h"
#include "runtime/platform/host_clock.h"

namespace {

constexpr int kSpaceFramesPerSecond = 18;
constexpr double kSpaceFrameMilliseconds = 1000.0 / kSpaceFramesPerSecond;

struct SlowestFrame {
  int frames = 0;
  SlowestCall call;
};

struct SpaceFrameTimes {
  std::optional<bool> enabled;  // read from the environment at first use
  std::optional<std::uint64_t> started_ms;
  int scale = 1;
  std::array<SlowestFrame, hires::kMaxScale + 1> slowest{};
};

SpaceFrameTimes g_times;

bool timing() {
  if (!g_times.enabled) g_times.enabled = env_is_set("MX_PACE_REPORT");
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
  slowest.call.take(static_cast<double>(took), kSpaceFrameMilliseconds);
}

void log_space_frame_times() {
  if (!timing()) return;
  for (int scale = 1; scale <= hires::kMaxScale; ++scale) {
    const SlowestFrame& slowest = g_times.slowest[static_cast<std::size_t>(scale)];
    if (slowest.frames == 0) continue;
    const std::string what = "slowest of " + std::to_string(slowest.frames) +
                             " space frames at " + std::to_string(scale) + "x";
    rt_log_printf("pace: %s\n", pace_line(what, "space frame period", slowest.call).c_str());
  }
}

void reset_space_frame_times() { g_times = SpaceFrameTimes{}; }
