// A ship made by the real `ship_create` (its model, picture and sound
// loaders faked) takes a series of hits from one side through the real
// `random_range` over a seeded `rand`, the real hit lists, critical hits,
// flash, space sound queues and message panels; the player's ship hears
// its hits through the same queues.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/random_numbers.h"
#include "game/pictures/cache_records.h"
#include "game/pictures/model_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/hits/hit_test.h"
#include "tests/game/space/sound/space_sound_test.h"

namespace {

constexpr std::int32_t kBenchKind = 5;
// The ship's scene index is set to this number, so its hit messages land in this panel.
constexpr std::int32_t kPanel = 1;
// Guest address where SetUp lays out the systems of other ships, which has to happen before
// ship_create runs.
constexpr std::uint32_t kOtherTemplate = 0x563F7C;

// SetUp fills guest memory with the texts, clock, panels, seed and ship data, and replaces the
// loaders, the camera, the reaction and the destruction of ships. The tests then call
// ship_take_hit and judge it by its results: system values and levels, panel lines and the names
// of opened sound files. Which systems a hit reaches depends on the seeded draws, so the checks on
// them are mostly ranges and memberships.
class HitEndToEnd : public SpaceSoundTest {
 protected:
  void SetUp() override {
    SpaceSoundTest::SetUp();
    poke_hit_texts();
    // A curve that never lets a holding shield bleed through: -2x - 10.
    wrf64(0x4F800E, 0.0);
    set_game_clock(600000);
    // At 29 elapsed ticks the frame rate counts as 10, at which the gate of critical hits lets any
    // draw pass.
    SpaceFrameState::elapsed_ticks.set(29);
    kCurrentSpaceScreen.set(kMode7SpaceScreen);
    game_call<GameFn::message_panels_alloc>();
    crt_srand(20261215);
    // A critical hit can call for the ship's destruction; with that faked, the ship stays in place
    // for the checks after the hits.
    for (const GameFn neighbour : {GameFn::camera_request_shot, GameFn::ship_react_by_condition,
                                   GameFn::ship_destroy})
      fake_neighbour(neighbour);

    lay_out_other_systems(kOtherTemplate);
    poke_text(0x4F0100, "probe");
    ship_kind_base_name(kBenchKind).set(0x4F0100);
    fake_neighbour(GameFn::model_load, [](const RecordedCall&) {
      const Model model(allocate(Model::kBytes));
      for (std::uint32_t axis = 0; axis < 3; ++axis) model.extent(axis).set(4.0f);
      return model.address();
    });
    fake_neighbour(GameFn::model_find_textured, [](const RecordedCall&) {
      return allocate(TextureTable::kBytes);
    });
    fake_neighbour(GameFn::space_create_picture_object,
                   [](const RecordedCall&) { return make_picture_object().address(); });
    for (const GameFn loader :
         {GameFn::model_load_textured, GameFn::ship_load_hit_sprites,
          GameFn::ship_create_projectile_graphics, GameFn::ship_setup_beam_mounts,
          GameFn::ship_load_model_data, GameFn::ai_load_ship_program, GameFn::sound_load})
      fake_neighbour(loader);
  }

  // Panels lie one after another in a single block. Lines are read from 0 up to the write index,
  // so they come out in posting order as long as the index has only counted up.
  std::vector<std::string> panel_lines(std::int32_t panel) const {
    const MessagePanel lines(kMessagePanelBlock.get() +
                             MessagePanel::kBytes * static_cast<std::uint32_t>(panel));
    std::vector<std::string> out;
    for (std::int32_t line = 0; line < lines.write_index().get(); ++line)
      out.push_back(peek_text(lines.line(line)));
    return out;
  }
  static bool behind_first_shield(std::uint32_t id) {
    const auto* const end = std::end(kSystemsBehindFirstShield);
    return std::find(std::begin(kSystemsBehindFirstShield), end, id) != end;
  }
};

TEST_F(HitEndToEnd, TheShieldFallsFirstThenTheSystemsBehindItAreKnockedOut) {
  const ShipRecord ship(game_call<GameFn::ship_create>(kBenchKind, 0u, 0u, 0));
  ASSERT_NE(ship.address(), 0u);
  ship.scene_index().set(kPanel);
  const ShipSystemSet set(ship.systems().get());
  // The hits rely on these lists, and ship_create is what has to build them.
  ASSERT_NE(set.hit_list(0).get(), 0u) << "the real hit lists";

  // 60 holds 45 and keeps 15, which breaks under the next 45.
  std::uint32_t clock = 600000;
  hit_message_time(kPanel).set(static_cast<std::int32_t>(clock));
  int hits_after_the_shield_fell = 0;
  for (int hit = 0; hit < 3; ++hit) {
    SCOPED_TRACE(hit);
    clock += 1000;
    set_game_clock(clock);
    game_call<GameFn::ship_take_hit>(set.address(), 0, 45);
    const bool shield_held = set.system(0).value().get() > 0;
    // The test looks at the shield after the hit, so the hit that breaks it counts too: 60 to 15,
    // then 0, then a third hit on a fallen shield, which makes two.
    if (!shield_held) ++hits_after_the_shield_fell;
    for (std::uint32_t id = 0; id < ShipSystemSet::kOtherSystems; ++id) {
      const ShipSystem system = set.system(id);
      // While the shield holds, no system may be damaged; once it is down, just those behind it
      // may be.
      if (shield_held || !behind_first_shield(id)) {
        EXPECT_EQ(system.level().get(), 0) << id;
      }
      // An "all systems" critical hit would zero these values as well, so this check also rests on
      // the draws the seed gives. A new seed can make it fail.
      if (id > 0 && id < 6) {
        EXPECT_EQ(system.value().get(), 60) << "other sides' shields";
      }
    }
    // Serving the queues after each hit gives a wrongly queued sound the chance to open its file,
    // which the last check would then catch.
    game_call<GameFn::sound_service_queues>();
  }

  EXPECT_EQ(set.system(0).value().get(), 0);
  EXPECT_EQ(hits_after_the_shield_fell, 2);
  int knocked_out = 0;
  for (const std::uint32_t id : kSystemsBehindFirstShield)
    knocked_out += set.system(id).level().get() > 0;
  EXPECT_GT(knocked_out, 1);

  const std::vector<std::string> lines = panel_lines(kPanel);
  ASSERT_GE(lines.size(), 3u);
  // The text shows the 15 that the shield keeps as 1.5.
  EXPECT_EQ(lines[0], "system 0 holds 1.5");
  EXPECT_EQ(lines[1], "system 0 broken");
  // What follows the shield's fall depends on the draws, so any damage, broken or critical-hit
  // message is accepted.
  for (std::size_t i = 2; i < lines.size(); ++i) {
    EXPECT_TRUE(lines[i].ends_with(" damaged") || lines[i].ends_with(" broken") ||
                lines[i] == "shields down" || lines[i] == "weapons down" ||
                lines[i] == "all systems" || lines[i] == "last system" ||
                lines[i] == "next to last")
        << lines[i];
  }
  EXPECT_TRUE(opened_names().empty()) << "another ship's hits sound nothing";
}

TEST_F(HitEndToEnd, ThePlayersHitsSoundThroughTheSpaceSoundQueues) {
  streamed_effect(19, 3);
  streamed_effect(126, 4);
  streamed_effect(49, 5);
  const ShipSystemSet set = player_systems();
  const ShipSystem shield = set.system(0);
  shield.category().set(7);
  shield.value().set(100);
  // This set does not come from ship_create, so its setup is called directly, once the shield has
  // its category and value.
  game_call<GameFn::ship_setup_systems>(set.address());

  set_game_clock(700000);
  game_call<GameFn::ship_take_hit>(set.address(), 0, 20);
  EXPECT_EQ(shield.value().get(), 80);
  // The three files open in this order during ship_take_hit itself; the test does not serve the
  // queues in between.
  EXPECT_EQ(opened_names(), (std::vector<std::string>{"E19.S2R", "E126.S2R", "E49.S2R"}));
}

}  // namespace
