/*
 * Measures each space frame between its start and its flush and keeps count and slowest time per
 * scale in one shared state. A pass start only leaves a mark, which the next frame start picks up
 * and the flush counts. So the calls must come in the order pass, frame, flush, with the log at
 * the end of the run.
 */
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
  int frames = 0;
  int pass_first_frames = 0;
  bool pass_started = false;  // since the last frame started
  bool frame_begins_pass = false;
  // Indexed by the scale itself, so slot 0 stays unused.
  std::array<SlowestFrame, hires::kMaxScale + 1> slowest{};
};

SpaceFrameTimes g_times;

// The environment is asked once; later calls use the stored answer until a reset empties it.
bool timing() {
  if (!g_times.enabled) g_times.enabled = env_is_set("MX_PACE_REPORT");
  return *g_times.enabled;
}

}  // namespace

void space_view_pass_started() {
  if (timing()) g_times.pass_started = true;
}

void space_frame_started(int scale) {
  if (!timing()) return;
  // The mark moves to this frame and is cleared, so that only the first frame after a pass start
  // carries it.
  g_times.frame_begins_pass = g_times.pass_started;
  g_times.pass_started = false;
  g_times.started_ms = host_clock().milliseconds();
  // A scale outside 1 to kMaxScale is counted as 1, which keeps the index inside the array.
  g_times.scale = scale >= 1 && scale <= hires::kMaxScale ? scale : 1;
}

void space_frame_flushed() {
  if (!timing() || !g_times.started_ms) return;
  const std::uint64_t took = host_clock().milliseconds() - *g_times.started_ms;
  // Emptying the start time makes a second flush without a new frame count for nothing.
  g_times.started_ms.reset();
  ++g_times.frames;
  if (g_times.frame_begins_pass) ++g_times.pass_first_frames;
  SlowestFrame& slowest = g_times.slowest[static_cast<std::size_t>(g_times.scale)];
  ++slowest.frames;
  slowest.call.take(static_cast<double>(took), kSpaceFrameMilliseconds);
}

void log_space_frame_times() {
  if (!timing() || g_times.frames == 0) return;
  rt_log_printf("pace: %d space frames, %d of them the first of a view pass (a time step of one "
                "clock unit)\n",
                g_times.frames, g_times.pass_first_frames);
  for (int scale = 1; scale <= hires::kMaxScale; ++scale) {
    const SlowestFrame& slowest = g_times.slowest[static_cast<std::size_t>(scale)];
    if (slowest.frames == 0) continue;
    const std::string what = "slowest of " + std::to_string(slowest.frames) +
                             " space frames at " + std::to_string(scale) + "x";
    rt_log_printf("pace: %s\n", pace_line(what, "space frame period", slowest.call).c_str());
  }
}

void reset_space_frame_times() { g_times = SpaceFrameTimes{}; }
