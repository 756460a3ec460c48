#include "runtime/host/pace_report.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/host/presenter.h"
#include "runtime/host/video_state.h"
#include "runtime/machine/dac_palette.h"
#include "runtime/machine/function_table.h"
#include "runtime/machine/guest_memory.h"
#include "tests/host/presenter_test.h"

namespace {

using PaceReportOfTheWindow = PresenterTest;

// The game's clock moves 4 units at every timer interrupt: at the game's
// 72.8 Hz, 19 units (a degree of the map view's turn) last 65.3 ms and a
// movie's 19.4 units 66.7 ms.
TEST(PaceReport, GameClockUnitsLastTheirShareOfTheTimersRate) {
  EXPECT_NEAR(game_clock_milliseconds(19, 1193182.0 / 16384), 65.2, 0.1);
  EXPECT_NEAR(game_clock_milliseconds(291.0 / 15, 1193182.0 / 16384), 66.6, 0.1);
  EXPECT_NEAR(game_clock_milliseconds(4, 18.2), 54.9, 0.1);
}

TEST(PaceReport, TheSlowestCallIsToldAsAShareOfItsPeriodAtThatMoment) {
  SlowestCall call;
  EXPECT_EQ(pace_line("slowest frame", "of a frame", call), "no slowest frame");
  call.take(2.0, 50.0);
  call.take(6.5, 65.0);
  call.take(3.0, 10.0);
  EXPECT_EQ(pace_line("slowest frame", "of a frame", call),
            "slowest frame took 6.500 ms, 10.0% of the 65.0 ms of a frame");
}

TEST(PaceReport, TheFadesAreToldByTheirPresentsLeavingOutThoseThatDrewNothing) {
  FadePresents fades;
  EXPECT_EQ(fades.line(), "the fades: not seen");
  fades.fade(0.25, {15, 120});
  fades.fade(0.5, {0, 0});  // the sound's alone
  EXPECT_EQ(fades.line(), "the fades: 60.0 presents a second over 0.25 s, 15 to 15 presents a "
                          "fade (1 fade), a present 8.0 ms");
  fades.fade(0.24, {13, 130});
  EXPECT_EQ(fades.line(), "the fades: 57.1 presents a second over 0.49 s, 13 to 15 presents a "
                          "fade (2 fades), a present 8.9 ms");
}

ManualClock* g_fade_clock = nullptr;
bool g_fade_over_black = false;

// A fade as the game's runs, on the test's clock: the palette a step darker
// 16 ms after the last step's present, each step presented when due. The game's own waits on the
// game clock's timer periods, which the test does not run.
void seventeen_step_fade(GameFn) {
  for (std::uint8_t level = 17; level-- > 0;) {
    const std::uint8_t value = g_fade_over_black ? 0 : level;
    rt_set_palette_entry(0, value, value, value);
    g_fade_clock->now_ms += 16;
    rt_present_frame(false);
  }
}

// The presents of a fade are counted from its start to its end, palette
// steps over a still frame included; presents between fades are not.
TEST_F(PaceReportOfTheWindow, CountsThePresentsOfEachFadeThatChangedOnlyThePalette) {
  set_env("MX_PACE_REPORT", "1");
  g_fade_clock = &clock_;
  g_fade_over_black = false;
  render_ms_ = 4;
  const ScopedGameFunction fade(GameFn::fade_sound_and_palette, &seventeen_step_fade);
  rt_set_video_mode(320, 200, 8);
  rt_start_pace_report();
  enter_game_function(GameFn::fade_sound_and_palette);
  wr8(kVgaWindow, 1);
  present_after(100);
  g_fade_over_black = true;
  enter_game_function(GameFn::fade_sound_and_palette);  // nothing drawn
  rt_end_pace_report();
  EXPECT_EQ(log_count("pace: the fades: 50.0 presents a second over 0.34 s, 17 to 17 presents a "
                      "fade (1 fade), a present 4.0 ms\n"),
            1u)
      << log_text();
}

}  // namespace
