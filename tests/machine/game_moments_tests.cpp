/*
 * Tests the parsing of game moments, an entry name with a count, and the watches that report them.
 * A watch takes over the entry of a game function, counts the calls, passes each awaited one to
 * its callback and still lets the function run. It gives the entry back after its last moment or
 * when it is destroyed, whichever comes first.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/machine/function_table.h"
#include "runtime/machine/game_moments.h"
#include "tests/support/guest_machine_test.h"

namespace {

using GameMoments = GuestMachineTest;

struct MomentsCase {
  const char* text;
  // An empty list can stand for a refusal because no accepted text here yields zero moments.
  std::vector<std::pair<GameFn, int>> moments;  // empty: refused
};

// A name without a count means the first entry. Order and repeated names are kept as written. A
// count of 0, a missing or negative one, trailing characters and a trailing comma each refuse the
// whole text and must give a fault message.
TEST(GameMomentNames, NameRegistryEntriesWithTheEntryToWaitFor) {
  const MomentsCase cases[] = {
      {"play_intro_and_run", {{GameFn::play_intro_and_run, 1}}},
      {"movie_output_frame:2,play_intro_and_run:1,movie_output_frame:12",
       {{GameFn::movie_output_frame, 2},
        {GameFn::play_intro_and_run, 1},
        {GameFn::movie_output_frame, 12}}},
      {"no_such_entry", {}},
      {"movie_output_frame:0", {}},
      {"movie_output_frame:", {}},
      {"movie_output_frame:2x", {}},
      {"movie_output_frame:-1", {}},
      {"movie_output_frame,", {}},
  };
  for (const MomentsCase& c : cases) {
    std::string fault;
    const std::optional<std::vector<GameMoment>> parsed = parse_game_moments(c.text, fault);
    if (c.moments.empty()) {
      EXPECT_FALSE(parsed) << c.text;
      EXPECT_FALSE(fault.empty()) << c.text;
      continue;
    }
    ASSERT_TRUE(parsed) << c.text << ": " << fault;
    std::vector<std::pair<GameFn, int>> got;
    for (const GameMoment& moment : *parsed) got.emplace_back(moment.entry, moment.count);
    EXPECT_EQ(got, c.moments) << c.text;
  }
}

// Two watches of one entry, started at different entries, each count from
// their own start; the game's function runs at every entry, and the entry is
// left to it once neither awaits a moment.
TEST_F(GameMoments, OverlappingWatchesCountFromTheirStartAndLeaveTheEntryAfterTheirLast) {
  static int runs = 0;
  // The counter is static so that the lambda can reach it without a capture; it is reset because
  // it would outlive a repeated run of the test.
  runs = 0;
  const ScopedGameFunction counted(GameFn::movie_output_frame, [](GameFn) { ++runs; });
  std::vector<std::string> seen;
  const auto record = [&seen](const char* watch) {
    return [&seen, watch](const GameMoment& moment) {
      seen.push_back(std::string(watch) + ":" + std::to_string(moment.count));
    };
  };
  // Held in an optional so that the test can end this watch before the other one.
  std::optional<GameMomentWatch> first;
  first.emplace(
      std::vector<GameMoment>{{GameFn::movie_output_frame, 1}, {GameFn::movie_output_frame, 3}},
      record("first"));
  // Entry 1 comes before the second watch exists, so from here on that watch's count is one
  // behind.
  enter_game_function(GameFn::movie_output_frame);
  const GameMomentWatch second({{GameFn::movie_output_frame, 1}, {GameFn::movie_output_frame, 4}},
                               record("second"));
  // These are entries 2 to 6. Entry 2 is the second watch's 1, entry 3 the first watch's 3 and
  // entry 5 the second's 4; entry 6 meets no awaited moment but still runs the function.
  for (int i = 0; i < 5; ++i) enter_game_function(GameFn::movie_output_frame);

  EXPECT_EQ(runs, 6);
  EXPECT_EQ(seen, (std::vector<std::string>{"first:1", "second:1", "first:3", "second:4"}));
  // Both watches are still alive here, so the entry was given back by their last moments and not
  // by their destruction.
  EXPECT_EQ(game_function_entry(GameFn::movie_output_frame), counted.replacement());
  // Ending a finished watch must not touch the entry again.
  first.reset();
  EXPECT_EQ(game_function_entry(GameFn::movie_output_frame), counted.replacement());
}

// A watch that ends before its moments puts the entry back.
TEST_F(GameMoments, AWatchEndedEarlyLeavesTheEntry) {
  const ScopedGameFunction quiet(GameFn::movie_output_frame, [](GameFn) {});
  {
    // The function is never entered, so the awaited second entry cannot come and only the end of
    // the scope can release it.
    const GameMomentWatch watch({{GameFn::movie_output_frame, 2}}, [](const GameMoment&) {});
    EXPECT_NE(game_function_entry(GameFn::movie_output_frame), quiet.replacement());
  }
  EXPECT_EQ(game_function_entry(GameFn::movie_output_frame), quiet.replacement());
}

}  // namespace
