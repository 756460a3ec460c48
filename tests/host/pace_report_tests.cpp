#include <gtest/gtest.h>

#include <string>

#include "runtime/host/pace_report.h"

namespace {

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

}  // namespace
