// A guided volley from one ship at another ahead of it, fired and flown
// frame by frame with the real 3D maths, ship queries and random draws; the
// hit on the target's systems is faked as its routine promises: a side's
// shield of 20 or more loses 25.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/screen/game_clock.h"
#include "game/space/weapons/shot_table.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/weapons/weapon_test.h"

namespace {

constexpr std::int32_t kShieldCategory = 7;
constexpr std::int32_t kShieldValue = 100;
constexpr std::uint32_t kShields = 8;

class WeaponEndToEnd : public WeaponTest {
 protected:
  void SetUp() override {
    WeaponTest::SetUp();
    set_game_clock(1000);
    SpaceFrameState::frame_time.set(0.25F);
    kSpacePanelsLocked.set(1);
    kCurrentSpaceScreen.set(kMode7SpaceScreen);
    wrf32(0x4FBC73, 100.0F);
    for (const std::uint32_t addend : {0x4FBCA0u, 0x4FBCAEu, 0x4FBCB9u, 0x4FBCC8u})
      wrf32(addend, 600.0F);
    for (const std::uint32_t threshold : {0x4FBCA4u, 0x4FBCBDu}) wrf32(threshold, 100.0F);
    wrf64(0x4FBCCC, 0.5);
    wrf32(0x4FBCE4, 2.0F);

    for (const GameFn neighbour :
         {GameFn::sound_play_effect, GameFn::sound_schedule_effect,
          GameFn::sound_play_effect_kind, GameFn::camera_request_shot,
          GameFn::ship_fire_event_script, GameFn::sprite_instance_draw, GameFn::draw_object_3d,
          GameFn::ship_spawn_effect_sprite, GameFn::ship_show_hit_effect})
      fake_neighbour(neighbour);
    fake_neighbour(GameFn::ship_take_projectile_hit, [](const RecordedCall& call) {
      const ShipSystemSet set(call.arguments[0]);
      std::uint32_t seen = 0;
      for (std::uint32_t id = 0; id < static_cast<std::uint32_t>(set.count().get()); ++id) {
        const ShipSystem system = set.system(id);
        if (system.category().get() != kShieldCategory || seen++ != call.arguments[1]) continue;
        if (system.value().get() >= 20) system.value().set(system.value().get() - 25);
        break;
      }
      return 0u;
    });

    attacker_ = armed_ship({.kind = 5});
    target_ = add_ship({.kind = 4, .position = {40, 3000, -25}});
    target_.size().set(50.0F);
    attacker_.target().set(target_.address());
    const ShipSystemSet attacker_systems(attacker_.systems().get());
    attacker_systems.regulators().store_setting(0).set(10);
    for (const std::uint32_t launcher : {10u, 11u})
      attacker_systems.system(launcher).value().set(1);
    const ShipSystemSet target_systems(target_.systems().get());
    for (std::uint32_t id = 0; id < kShields; ++id) {
      target_systems.system(id).category().set(kShieldCategory);
      target_systems.system(id).value().set(kShieldValue);
    }
  }

  std::int32_t shield_total() const {
    const ShipSystemSet systems(target_.systems().get());
    std::int32_t total = 0;
    for (std::uint32_t id = 0; id < kShields; ++id) total += systems.system(id).value().get();
    return total;
  }

  ShipRecord attacker_{0}, target_{0};
};

TEST_F(WeaponEndToEnd, AGuidedVolleyFliesUntilEveryShotHasHitOrExpired) {
  game_call<GameFn::ship_fire_projectile>(attacker_.address(), 1, 910);
  const std::int32_t fired = in_flight();
  ASSERT_EQ(fired, 2) << "option 0: a volley of two";
  for (std::uint32_t index = 0; index < 2; ++index)
    EXPECT_NE(space_shot(index).kind().get(), kUnguidedShot);

  std::uint32_t frames = 0;
  while (in_flight() > 0 && frames < 4000) {
    game_call<GameFn::space_shots_update>();
    set_game_clock(game_clock() + 4);
    ++frames;
  }

  EXPECT_EQ(in_flight(), 0) << "after " << frames << " frames";
  EXPECT_EQ(in_use_bytes(), std::vector<std::uint8_t>(SpaceShot::kTableEntries, 0));
  EXPECT_LT(shield_total(), kShieldValue * static_cast<std::int32_t>(kShields));
  const auto hits = static_cast<std::int32_t>(calls_of(GameFn::ship_take_projectile_hit).size());
  EXPECT_EQ(hits, fired) << frames;
  EXPECT_EQ(shield_total(), kShieldValue * static_cast<std::int32_t>(kShields) - 25 * hits);
}

}  // namespace
