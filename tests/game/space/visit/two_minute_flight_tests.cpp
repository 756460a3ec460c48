// Two minutes of game clock on a started scene, every ship's systems run by
// their frame step with the real power economy, damage check, destruction
// and space sound queues: the opponent, whose systems are all gone, counts
// down to its destruction and leaves; the player's hull, worn down to 0 from
// the first minute on, ends the space flight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "game/binding/game_function.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/power/power_test.h"
#include "tests/game/space/visit/visit_test.h"

namespace {

constexpr std::uint32_t kSceneStart = 50000;
constexpr std::uint32_t kTwoMinutes = 2 * 60 * 291;
constexpr std::int32_t kSelfDestructLength = 5820;
constexpr std::uint32_t kHullLossDelay = 5820;
constexpr std::int32_t kPlayerLostMode = 510;

class TwoMinuteFlight : public SpaceVisitTest {
 protected:
  void SetUp() override {
    SpaceVisitTest::SetUp();
    step_systems = true;
    PowerTest::plant_power_constants();
    PowerTest::plant_systems_step_data();

    start_duel();
    PowerTest::set_up_player_flight(kSceneStart);
    player_ = ShipRecord(ship_list().player().get());
    opponent_ = ShipRecord(ship_list().ship(1).get());
    PowerTest::wreck_systems(ShipSystemSet(opponent_.systems().get()));
  }

  ShipRecord player_{0}, opponent_{0};
};

TEST_F(TwoMinuteFlight, TheOpponentCountsDownToItsEndAndTheHullLossEndsTheFlight) {
  std::int32_t countdown_end = 0;
  std::uint32_t destroyed_at = 0, removed_at = 0, hull_gone_at = 0, left_at = 0;
  std::size_t longest_wait = 0;
  for (std::uint32_t clock = kSceneStart; clock < kSceneStart + kTwoMinutes; clock += kFrameTicks) {
    const ShipSystem hull = player_systems().system(kPlayerHullSystem);
    // Worn down by one unit a frame from the first minute on.
    if (clock >= kSceneStart + kTwoMinutes / 2 && hull.value().get() > 0) {
      hull.value().set(hull.value().get() - 1);
      if (hull.value().get() == 0) hull_gone_at = clock;
    }
    const bool opponent_listed = ship_list().count().get() == 2;
    if (opponent_listed && countdown_end == 0) countdown_end = opponent_.timed_conditions().get();
    run_frame(clock);
    if (opponent_listed && destroyed_at == 0 && (opponent_.flags().get() & kShipDestroyed) != 0)
      destroyed_at = clock;
    if (opponent_listed && ship_list().count().get() == 1) removed_at = clock;
    if (left_at == 0 && SpaceFrameState::leave.get() != 0) left_at = clock;
    for (const std::int32_t channel : {0, 1, 2})
      longest_wait = std::max(longest_wait, waiting(channel).size());
  }

  ASSERT_NE(countdown_end, 0) << "the opponent's first damage check starts its countdown";
  EXPECT_LE(countdown_end, static_cast<std::int32_t>(kSceneStart + 1455) + kSelfDestructLength);
  EXPECT_GT(destroyed_at, static_cast<std::uint32_t>(countdown_end));
  EXPECT_LE(destroyed_at, static_cast<std::uint32_t>(countdown_end) + kFrameTicks);
  EXPECT_GT(removed_at, destroyed_at + kDebrisLife);
  EXPECT_LE(removed_at, destroyed_at + kDebrisLife + kFrameTicks);
  EXPECT_EQ(ship_list().count().get(), 1u);
  EXPECT_EQ(kDebrisList.get(), 0u);

  ASSERT_NE(hull_gone_at, 0u);
  EXPECT_GT(left_at, hull_gone_at + kHullLossDelay);
  EXPECT_LE(left_at, hull_gone_at + kHullLossDelay + kFrameTicks);
  EXPECT_EQ(kSpaceNextMode.get(), kPlayerLostMode);
  EXPECT_EQ(player_.flags().get() & kShipDestroyed, 0u) << "the hull's loss, not a destruction";
  EXPECT_LE(longest_wait, 4u);
  EXPECT_TRUE(g_service_fakes.fatals.empty());
  expect_no_use_after_release();
}

}  // namespace
