// The frame flush of the game: a pass left open is closed, and the space
// frame loop's frames are timed and paced by the SpaceFps option on the game
// clock.
#include <chrono>
#include <thread>

#include "game/records/game_clock.h"
#include "runtime/host/hires_pass.h"
#include "runtime/host/hires_pass_state.h"
#include "runtime/host/host_options.h"
#include "runtime/host/space_frame_times.h"
#include "runtime/host/named_entry.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/log.h"
#include "runtime/platform/host_clock.h"

namespace {

// A frame never waits longer than this for the clock, however the clock and
// the host's time behave: the wait counts its sleeps as well as the time.
constexpr std::uint64_t kLongestWaitMs = 200;

void sleep_one_millisecond() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

void (*g_sleeper)() = &sleep_one_millisecond;

// Waits until the game clock has advanced by the frame's units since the
// last paced frame; the poll delivers the timer interrupts that advance it.
void pace_space_frame() {
  const int ticks = rt_space_pacing_ticks();
  if (ticks <= 0) return;
  const std::uint32_t target = kGameClockUnitsPerInterrupt * static_cast<std::uint32_t>(ticks);
  const auto clock_short = [&] { return rd32(kGameClock) - g_hires_pass.last_paced_clock < target; };
  const std::uint64_t start = host_clock().milliseconds();
  for (std::uint64_t slept = 0; clock_short() && slept < kLongestWaitMs; ++slept) {
    if (host_clock().milliseconds() - start >= kLongestWaitMs) break;
    rt_poll_timer_and_input();
    if (clock_short()) g_sleeper();
  }
  g_hires_pass.last_paced_clock = rd32(kGameClock);
}

}  // namespace

void rt_hook_hr_flush() {
  if (g_hires_pass.open) {
    rt_log_printf("hires: pass not closed before the flush\n");
    rt_close_hires_pass();
  }
  if (hires::in_space_frame_loop(replacement_return_address())) {
    space_frame_flushed();
    pace_space_frame();
  }
  continue_into_game_function("N_hr_flush");
}

void set_pacing_sleeper(void (*sleeper)()) {
  g_sleeper = sleeper != nullptr ? sleeper : &sleep_one_millisecond;
}

void rt_pacing_sleep() { g_sleeper(); }
