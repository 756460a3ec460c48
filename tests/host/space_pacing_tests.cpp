// The frame flush's replacement: the space frame loop's frames wait for the
// game clock, which a timer handler of the test advances by 4 per timer
// interrupt as the game's does; the test's sleeper moves the host clock on by
// the milliseconds it sleeps.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/records/game_clock.h"
#include "runtime/host/hires_pass.h"
#include "runtime/host/host_options.h"
#include "runtime/host/space_frame_times.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/timer.h"
#include "tests/host/hires_pass_test.h"

namespace {

constexpr std::uint32_t kTimerHandler = 0x42B4C5;  // a registry slot lent to the handler

ManualClock* g_clock = nullptr;
int g_sleeps = 0;
std::uint64_t g_sleep_step = 1;  // milliseconds the host clock moves per sleep

void sleep_on_the_test_clock() {
  ++g_sleeps;
  g_clock->now_ms += g_sleep_step;
}

void advance_game_clock() { wr32(kGameClock, rd32(kGameClock) + 4); }

// The game clock whenever the game's own flush ran.
std::vector<std::uint32_t> g_flushed_at;
void record_flush() { g_flushed_at.push_back(rd32(kGameClock)); }

class SpacePacing : public HiresPassTest {
 protected:
  void SetUp() override {
    HiresPassTest::SetUp();
    g_clock = &clock_;
    g_sleeps = 0;
    g_sleep_step = 1;
    g_flushed_at.clear();
    set_pacing_sleeper(&sleep_on_the_test_clock);
    fakes_.install(GameFn::N_hr_flush, &game_function<&record_flush>);
    rt_set_timer_divisor(0x4000);  // four times the BIOS rate: 13 ms on this clock
    rt_set_space_fps(18);
  }

  void hook_timer_handler() {
    fakes_.install(GameFn::list_push, &game_function<&advance_game_clock, ReturnFrame::interrupt>);
    rt_set_pm_vector(kTimerVector, kTimerHandler);
  }
};

TEST_F(SpacePacing, EighteenFramesASecondKeepTheSpaceLoopsFlushesFourInterruptsApart) {
  hook_timer_handler();
  const std::uint64_t work_ms[] = {0, 5, 20, 40, 3, 0, 100, 1};
  for (const std::uint64_t work : work_ms) {
    clock_.now_ms += work;
    flush_from(kSpaceLoopEntry);
  }
  ASSERT_EQ(g_flushed_at.size(), std::size(work_ms));
  for (std::size_t i = 1; i < g_flushed_at.size(); ++i)
    EXPECT_GE(g_flushed_at[i] - g_flushed_at[i - 1], 16u) << "frame " << i;
  EXPECT_EQ(log_count("hires:"), 0u);

  // A frame that took longer than four interrupts does not wait at all.
  const int sleeps = g_sleeps;
  clock_.now_ms += 100;
  flush_from(kSpaceLoopEntry);
  EXPECT_EQ(g_sleeps, sleeps);
  EXPECT_GE(g_flushed_at.back() - g_flushed_at[g_flushed_at.size() - 2], 16u);
}

TEST_F(SpacePacing, NoRateNeverWaits) {
  hook_timer_handler();
  rt_set_space_fps(0);
  for (int i = 0; i < 3; ++i) flush_from(kSpaceLoopEntry);
  EXPECT_EQ(g_sleeps, 0);
  EXPECT_EQ(clock_.now_ms, 1000u);
  EXPECT_EQ(g_flushed_at, (std::vector<std::uint32_t>{0, 0, 0}));
}

TEST_F(SpacePacing, FlushesFromOtherCallersAreNotPaced) {
  hook_timer_handler();
  for (const std::uint32_t caller : {kAfterSpaceLoop, kBeforeSpaceLoop, 0x4BCD34u}) {
    flush_from(caller);
    EXPECT_EQ(g_sleeps, 0) << std::hex << caller;
  }
  EXPECT_EQ(g_flushed_at, (std::vector<std::uint32_t>{0, 0, 0}));
}

struct StuckClockCase {
  const char* name;
  std::uint64_t sleep_step;  // host milliseconds per sleep
  int sleeps;
  std::uint64_t waited_ms;
};

TEST_F(SpacePacing, AGameClockThatNeverAdvancesEndsTheWaitAfter200Ms) {
  const StuckClockCase cases[] = {
      {"host clock moving with the sleeps", 1, 200, 200},
      {"host clock standing still", 0, 200, 0},
      {"host clock jumping", 150, 2, 300},
  };
  for (const StuckClockCase& c : cases) {
    SCOPED_TRACE(c.name);
    g_sleeps = 0;
    g_sleep_step = c.sleep_step;
    const std::uint64_t start = clock_.now_ms;
    flush_from(kSpaceLoopEntry);  // no timer handler: the game clock stays
    EXPECT_EQ(g_sleeps, c.sleeps);
    EXPECT_EQ(clock_.now_ms - start, c.waited_ms);
  }
  EXPECT_EQ(g_flushed_at.size(), std::size(cases));
}

TEST_F(SpacePacing, AForgottenPassIsLoggedAndClosedByTheNextFlush) {
  set_up_scene({0, 0, 64, 48});
  begin_from(kSpaceLoopEntry);
  ASSERT_NE(rt_hires_row_table(), 0u);
  flush_from(kAfterSpaceLoop);
  EXPECT_EQ(rt_hires_row_table(), 0u);
  EXPECT_EQ(rd32(hires::kWindowWidth), 64u);
  EXPECT_EQ(log_count("hires: pass not closed before the flush\n"), 1u);
  EXPECT_EQ(g_flushed_at.size(), 1u);

  flush_from(kAfterSpaceLoop);
  EXPECT_EQ(log_count("hires: pass not closed"), 1u);
}

// One frame of the space frame loop: its 3D pass, `work_ms` of the host
// clock, the pass's end and the flush.
void run_space_frame(ManualClock& clock, std::uint64_t work_ms) {
  begin_from(kSpaceLoopEntry);
  clock.now_ms += work_ms;
  end_from(kSpaceLoopEntry);
  flush_from(kSpaceLoopEntry);
}

TEST_F(SpacePacing, TheFramesAndTheSlowestAtEachPassScaleAreLoggedWhenAsked) {
  rt_set_space_fps(0);
  set_up_scene({0, 0, 64, 48});
  const auto run_frames = [this] {
    reset_space_frame_times();
    g_host_options.render_scale = 4;
    // Two view passes of the loop, the second begun by the fourth frame.
    space_view_pass_started();
    for (const std::uint64_t work : {5, 20, 11}) run_space_frame(clock_, work);
    g_host_options.render_scale = 1;
    space_view_pass_started();
    for (const std::uint64_t work : {3, 9}) run_space_frame(clock_, work);
    // A flush outside the loop, after a long while, times nothing.
    begin_from(kSpaceLoopEntry);
    clock_.now_ms += 500;
    flush_from(kAfterSpaceLoop);
    log_space_frame_times();
  };

  run_frames();
  EXPECT_EQ(log_count("space frames"), 0u) << "timed without the variable";

  set_env("MX_PACE_REPORT", "1");
  run_frames();
  EXPECT_EQ(log_count("pace: 5 space frames, 2 of them the first of a view pass (a time step of "
                      "one clock unit)\n"),
            1u);
  EXPECT_EQ(log_count("space frames at"), 2u);
  EXPECT_EQ(log_count("pace: slowest of 2 space frames at 1x took 9.000 ms, 16.2% of the 55.6 ms "
                      "space frame period\n"),
            1u);
  EXPECT_EQ(log_count("pace: slowest of 3 space frames at 4x took 20.000 ms, 36.0% of the 55.6 ms "
                      "space frame period\n"),
            1u);
  reset_space_frame_times();
}

}  // namespace
