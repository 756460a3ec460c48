// The warning chains of a lost generator level: by level band, then by
// measure band, in that order, and the end of the space screens at level 1.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/space/scene/space_scene_records.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/space_test.h"

namespace {

// A measure in no band and a level in no band.
constexpr std::int32_t kQuietMeasure = 30;
// Holding one argument at its quiet value shows the chain of the other alone: 30 lies between the
// measure bands tested at 23 to 27 and 48 to 52, and 0 lies below the level band at 1.
constexpr std::uint32_t kQuietLevel = 0;

// Both sound functions are replaced by recording fakes, so a warning is judged by the ordered list
// of calls it makes.
class PowerWarnings : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    fake_neighbour(GameFn::sound_play_effect);
    fake_neighbour(GameFn::sound_queue_effect);
  }

  // The sound calls of one warning, as (function, effect, flag).
  std::vector<NeighbourCall> warn(std::uint32_t generator, std::int32_t measure,
                                  std::uint32_t level, CallRoute route = CallRoute::direct) {
    // Tests call this in loops; without the clearing, the calls of earlier warnings would be
    // counted again.
    clear_neighbour_calls();
    call_by<GameFn::power_warning_sounds>(route, generator, measure, level);
    std::vector<NeighbourCall> calls = neighbour_calls();
    // Cuts longer argument lists and pads shorter ones with 0, so that whole calls can be compared
    // with those built by play() and queue().
    for (NeighbourCall& call : calls) call.arguments.resize(2);
    return calls;
  }

  static NeighbourCall play(std::uint32_t effect, std::uint32_t flag = 0) {
    return {GameFn::sound_play_effect, {effect, flag}};
  }
  static NeighbourCall queue(std::uint32_t effect) {
    return {GameFn::sound_queue_effect, {effect, 0}};
  }
};

TEST_F(PowerWarnings, EachLevelBandPlaysItsChainAndTheGapsPlayNothing) {
  using Calls = std::vector<NeighbourCall>;
  struct Band {
    std::vector<std::uint32_t> levels;
    Calls generator_a, generator_b;
  };
  const Calls none;
  // Where a band spans several levels its edges are listed, and the last row holds the levels just
  // outside. The two generators differ only at 29 to 31, where B queues 74 as well. The two huge
  // levels check that a set top bit does not lead into a band, not even with 1 in the low bits.
  const Band bands[] = {
      {{1}, {play(107), queue(71), queue(78)}, {play(107), queue(71), queue(78)}},
      {{3}, {play(71), queue(77)}, {play(71), queue(77)}},
      {{5, 6}, {play(107), queue(71), queue(76)}, {play(107), queue(71), queue(76)}},
      {{9, 11}, {play(107), queue(71), queue(72)}, {play(107), queue(71), queue(72)}},
      {{14, 16}, {play(107), queue(71), queue(75)}, {play(107), queue(71), queue(75)}},
      {{19, 21}, {play(107), queue(71), queue(73)}, {play(107), queue(71), queue(73)}},
      {{29, 31}, {play(107), queue(71)}, {play(107), queue(71), queue(74)}},
      {{0, 2, 4, 7, 8, 12, 13, 17, 18, 22, 28, 32, 0x80000001u, 0xFFFFFFFFu}, none, none},
  };
  for (const Band& band : bands)
    for (const std::uint32_t level : band.levels)
      for (const CallRoute route : kCallRoutes) {
        SCOPED_TRACE(testing::Message() << "level " << level << ", " << call_route_name(route));
        EXPECT_EQ(warn(0, kQuietMeasure, level, route), band.generator_a);
        EXPECT_EQ(warn(1, kQuietMeasure, level, route), band.generator_b);
      }
}

TEST_F(PowerWarnings, EachMeasureBandPlaysTheAlarmAndTheGeneratorsMessageTakingOverAChannel) {
  struct Band {
    std::vector<std::int32_t> measures;
    std::uint32_t generator_a, generator_b;  // 0: nothing
  };
  // The lowest band has no lower end: 0 and everything tested below it, down to INT32_MIN, give
  // the same message, so the measure is compared as signed.
  const Band bands[] = {
      {{48, 52}, 103, 99},
      {{23, 27}, 104, 100},
      {{11, 13}, 105, 101},
      {{0, -1, INT32_MIN}, 106, 102},
      {{1, 10, 14, 22, 28, 47, 53, INT32_MAX}, 0, 0},
  };
  for (const Band& band : bands)
    for (const std::int32_t measure : band.measures) {
      SCOPED_TRACE(measure);
      for (const std::uint32_t generator : {0u, 1u}) {
        const std::uint32_t message = generator == 0 ? band.generator_a : band.generator_b;
        // Both sounds carry flag 1 and neither is queued, unlike the level chain, which plays its
        // first sound with flag 0 and queues the rest.
        const std::vector<NeighbourCall> expected =
            message == 0 ? std::vector<NeighbourCall>{}
                         : std::vector<NeighbourCall>{play(107, 1), play(message, 1)};
        EXPECT_EQ(warn(generator, measure, kQuietLevel), expected);
      }
    }
}

TEST_F(PowerWarnings, TheLevelChainComesBeforeTheMeasureChain) {
  // Effect 107 opens both chains, so only its flag tells the two plays apart: 0 for level 10, 1
  // for measure 50.
  EXPECT_EQ(warn(0, 50, 10), (std::vector<NeighbourCall>{play(107), queue(71), queue(72),
                                                         play(107, 1), play(103, 1)}));
}

TEST_F(PowerWarnings, OnlyLevelOneEndsTheSpaceScreens) {
  for (const std::uint32_t level : {0u, 2u, 3u, 30u}) {
    // Measure 0 is in the lowest band, which shows that even the worst measure does not end the
    // screens.
    warn(1, 0, level);
    EXPECT_EQ(kSpaceNextMode.get(), 0) << level;
    EXPECT_EQ(SpaceFrameState::leave.get(), 0) << level;
  }
  // Level 1 has to come last, because warn() clears only the recorded calls and the mode and leave
  // flag would stay set for later levels.
  warn(1, kQuietMeasure, 1);
  EXPECT_EQ(kSpaceNextMode.get(), 510);
  EXPECT_EQ(SpaceFrameState::leave.get(), 1);
}

}  // namespace
