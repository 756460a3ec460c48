// The player character's entry points over a faked refresh: what each
// stores, reads and asks the refresh for, and the handler's answer.
#include <gtest/gtest.h>

#include "game/binding/game_function.h"
#include "game/binding/registry.h"
#include "game/interface/ui_control.h"
#include "game/locations/location_screen_state.h"
#include "tests/game/support/script_test.h"

namespace {

class PlayerCharacterTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // The refresh sees the id already stored when it is asked to keep it.
    fake_neighbour(GameFn::refresh_location_objects, [this](const RecordedCall&) {
      seen_by_refresh_ = kLocationPlayerCharacter.get();
      return 0u;
    });
  }
  std::int32_t seen_by_refresh_ = 0;
};

TEST_F(PlayerCharacterTest, SettingStoresTheIdBeforeARefreshThatKeepsIt) {
  kLocationPlayerCharacter.set(3);
  game_call<GameFn::set_player_character>(17);
  EXPECT_EQ(kLocationPlayerCharacter.get(), 17);
  EXPECT_EQ(seen_by_refresh_, 17);
  const auto refreshes = calls_of(GameFn::refresh_location_objects);
  ASSERT_EQ(refreshes.size(), 1u);
  EXPECT_EQ(refreshes[0].arguments[0], 0u);
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::get_player_character>()), 17);
  EXPECT_EQ(calls_of(GameFn::refresh_location_objects).size(), 1u);
}

TEST_F(PlayerCharacterTest, ThePanelHandlerAdvancesAndConsumesTheEvent) {
  kLocationPlayerCharacter.set(-1);
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::get_player_character>()), -1);
  EXPECT_EQ(static_cast<std::int32_t>(
                game_call<GameFn::next_player_character>(0xDEAD0000u, 0xBEEF0000u, 0xF00D0000u)),
            kEventConsumed);
  const auto refreshes = calls_of(GameFn::refresh_location_objects);
  ASSERT_EQ(refreshes.size(), 1u);
  EXPECT_EQ(refreshes[0].arguments[0], 1u);
  EXPECT_EQ(kLocationPlayerCharacter.get(), -1);
}

}  // namespace
