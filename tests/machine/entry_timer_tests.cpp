#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/machine/entry_timer.h"
#include "runtime/machine/function_table.h"
#include "runtime/machine/game_moments.h"
#include "tests/support/fake_host_clock.h"
#include "tests/support/guest_machine_test.h"

namespace {

class EntryTimer : public GuestMachineTest {
 protected:
  void SetUp() override {
    GuestMachineTest::SetUp();
    set_host_clock(&clock_);
  }
  void TearDown() override {
    set_host_clock(nullptr);
    GuestMachineTest::TearDown();
  }

  static FakeHostClock clock_;
};

FakeHostClock EntryTimer::clock_;

// The entry runs behind the timer at every call, each call's beginning and
// own time are told (a call made from within the call goes untimed, and its
// time counts in the outer one), a moments' watch of the same entry runs
// beside it, and the entry is the game's again once both are gone.
TEST_F(EntryTimer, TimesEachCallOfItsEntryBesideAWatchAndLeavesTheEntryAfter) {
  static int runs = 0;
  runs = 0;
  const ScopedGameFunction slow(GameFn::movie_output_frame, [](GameFn) {
    clock_.counter_ += 100;
    if (++runs == 2) enter_game_function(GameFn::movie_output_frame);
  });
  clock_.counter_ = 1000;
  std::vector<std::uint64_t> begun, starts, times;
  std::optional<GameEntryTimer> timer;
  timer.emplace(
      GameFn::movie_output_frame,
      [&](std::uint64_t start, std::uint64_t ticks) {
        starts.push_back(start);
        times.push_back(ticks);
      },
      [&] { begun.push_back(clock_.counter_); });
  int moments = 0;
  const GameMomentWatch watch({{GameFn::movie_output_frame, 2}},
                              [&moments](const GameMoment&) { ++moments; });
  for (int call = 0; call < 3; ++call) enter_game_function(GameFn::movie_output_frame);

  EXPECT_EQ(runs, 4);
  EXPECT_EQ(begun, (std::vector<std::uint64_t>{1000, 1100, 1300}));
  EXPECT_EQ(starts, begun);
  EXPECT_EQ(times, (std::vector<std::uint64_t>{100, 200, 100}));
  EXPECT_EQ(moments, 1);
  timer.reset();
  EXPECT_EQ(game_function_entry(GameFn::movie_output_frame), slow.replacement());
}

TEST_F(EntryTimer, ASecondTimerOfOneEntryIsRefused) {
  const auto ignore = [](std::uint64_t, std::uint64_t) {};
  const GameEntryTimer first(GameFn::movie_output_frame, ignore);
  EXPECT_THROW(GameEntryTimer(GameFn::movie_output_frame, ignore), std::logic_error);
}

}  // namespace
