// Two minutes of game clock of a scene with the player's ship and an
// opponent whose systems are all gone, each set run by its frame step with
// the real power economy, percentage getters, damage check and space sound
// queues (over the faked sound layer); the player's hull is worn down to 0
// halfway through.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/power/power_test.h"
#include "tests/game/space/sound/space_sound_test.h"

namespace {

constexpr std::uint32_t kSceneStart = 50000;
constexpr std::uint32_t kTwoMinutes = 2 * 60 * 291;
constexpr std::uint32_t kFrameTicks = 18;
constexpr std::uint8_t kOpponentKind = 5;

class SystemsEndToEnd : public SpaceSoundTest {
 protected:
  void SetUp() override {
    SpaceSoundTest::SetUp();
    PowerTest::plant_power_constants();
    PowerTest::plant_systems_step_data();
    fake_neighbour(GameFn::N_dbg_msg);
    fake_neighbour(GameFn::ship_destroy);
    kCurrentSpaceScreen.set(kMode7SpaceScreen);
    PowerTest::set_up_player_flight(kSceneStart);
    opponent_ = add_ship({.kind = kOpponentKind});
    PowerTest::wreck_systems(ShipSystemSet(opponent_.systems().get()));
  }

  ShipRecord opponent_{0};
};

TEST_F(SystemsEndToEnd, TheOpponentStartsItsSelfDestructAndTheHullLossEndsTheFlight) {
  std::uint32_t hull_gone_at = 0, left_at = 0;
  for (std::uint32_t clock = kSceneStart; clock < kSceneStart + kTwoMinutes; clock += kFrameTicks) {
    set_game_clock(clock);
    const ShipSystem hull = player_systems().system(kPlayerHullSystem);
    // Worn down by one unit a frame from the first minute on.
    if (clock >= kSceneStart + kTwoMinutes / 2 && hull.value().get() > 0) {
      hull.value().set(hull.value().get() - 1);
      if (hull.value().get() == 0) hull_gone_at = clock;
    }
    for (std::uint32_t ship = 0; ship < 2; ++ship)
      game_call<GameFn::ship_systems_step>(
          ShipRecord(ship_list().ship(ship).get()).systems().get());
    game_call<GameFn::sound_service_queues>();
    if (left_at == 0 && SpaceFrameState::leave.get() != 0) left_at = clock;
  }

  EXPECT_EQ(opponent_.overall_condition().get(), 0);
  EXPECT_EQ(opponent_.flag_byte(2).get() & 0x70, 0x70);
  EXPECT_NE(opponent_.timed_conditions().get(), 0);
  EXPECT_EQ(calls_of(GameFn::N_dbg_msg).size(), 1u);
  EXPECT_TRUE(calls_of(GameFn::ship_destroy).empty());

  ASSERT_NE(hull_gone_at, 0u);
  EXPECT_GT(left_at, hull_gone_at + 5820);
  EXPECT_LE(left_at, hull_gone_at + 5820 + kFrameTicks);
  EXPECT_EQ(kSpaceNextMode.get(), 510);
  for (const std::int32_t channel : {0, 1, 2}) EXPECT_LE(waiting(channel).size(), 4u);
}

}  // namespace
