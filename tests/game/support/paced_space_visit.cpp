/*
 * Drives the game's space screens on a fake host clock and cuts off runs that take too long. The
 * constructor resets the shared counters, hooks the flush and installs the game's timer and mouse.
 * After that each pacing sleep moves the host clock and asks for a poll, and each flush is counted
 * and passed on.
 */
#include "tests/game/support/paced_space_visit.h"

#include <gtest/gtest.h>

#include "game/records/game_clock.h"
#include "runtime/host/hires_pass.h"
#include "runtime/host/host_options.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/poll.h"
#include "runtime/platform/host_clock.h"

namespace {

// The space frame loop's own flush call lies between these bytes.
constexpr std::uint32_t kFrameLoopFirstByte = 0x4827C4, kFrameLoopLastByte = 0x482CA0;
constexpr std::uint32_t kFourTimesTheBiosRate = 0x4000;
constexpr int kSpaceFramesPerSecond = 18;

}  // namespace

PacedSpaceVisit::PacedSpaceVisit(const PacedVisitBudget& budget) {
  g_budget = budget;
  g_flushes = 0;
  g_loop_flush_clocks.clear();
  // Taken before the hook goes in; afterwards the table entry would be `note_flush` itself, which
  // would then call itself without end.
  g_own_flush = game_function_entry(GameFn::N_hr_flush);
  noted_flush_.emplace(GameFn::N_hr_flush, &note_flush);
  game_call<GameFn::install_timer>();
  game_call<GameFn::set_timer_rate>(kFourTimesTheBiosRate);
  EXPECT_EQ(game_call<GameFn::init_mouse>(), 0u);
  rt_set_space_fps(kSpaceFramesPerSecond);
  set_pacing_sleeper(&sleep_a_host_millisecond);
}

PacedSpaceVisit::~PacedSpaceVisit() {
  rt_close_hires_pass();  // one that a cut-short run left open
  set_pacing_sleeper(nullptr);
  set_host_clock(nullptr);
}

void PacedSpaceVisit::report_spent_budget() {
  ADD_FAILURE() << "the visit was still going after " << g_budget.frames << " flushes or "
                << g_budget.host_milliseconds << " ms";
}

// The host's poll timer asks for a poll every millisecond.
void PacedSpaceVisit::sleep_a_host_millisecond() {
  // The throw unwinds through the game's code to `run`, which turns it into a test failure and an
  // empty result.
  if (++g_clock.milliseconds_ > g_budget.host_milliseconds) throw BudgetSpent{};
  g_clock.counter_ += FakeHostClock::kFrequency / 1000;
  request_poll();
}

void PacedSpaceVisit::note_flush(GameFn self) {
  const std::uint32_t caller = rd32(g_cpu.esp);
  if (caller >= kFrameLoopFirstByte && caller <= kFrameLoopLastByte)
    g_loop_flush_clocks.push_back(game_clock());
  // With a budget of 200 frames the 201st flush throws here and isn't passed on.
  if (++g_flushes > g_budget.frames) throw BudgetSpent{};
  g_own_flush(self);
}
