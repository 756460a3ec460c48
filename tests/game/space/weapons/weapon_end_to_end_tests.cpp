// A guided volley from one ship at another ahead of it, fired and flown
// frame by frame with the real 3D maths, ship queries and random draws; the
// hit on the target's systems is faked as its routine promises for shields.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/space/weapons/shot_table.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/weapons/weapon_test.h"

namespace {

constexpr std::int32_t kShieldValue = 100;
constexpr std::uint32_t kShields = 8;

// Flies a real volley and takes the damage off the shields alone. Each of the eight shields starts
// at 100, so the total starts at 800, and the faked hit is the only thing set up here to lower it.
class WeaponEndToEnd : public WeaponTest {
 protected:
  void SetUp() override {
    WeaponTest::SetUp();
    set_game_clock(1000);
    SpaceFrameState::frame_time.set(0.25F);
    kSpacePanelsLocked.set(1);
    kCurrentSpaceScreen.set(kMode7SpaceScreen);
    poke_shot_flight_data();

    for (const GameFn neighbour :
         {GameFn::sound_play_effect, GameFn::sound_schedule_effect,
          GameFn::sound_play_effect_kind, GameFn::camera_request_shot,
          GameFn::ship_fire_event_script, GameFn::sprite_instance_draw, GameFn::draw_object_3d,
          GameFn::ship_spawn_effect_sprite, GameFn::ship_show_hit_effect})
      fake_neighbour(neighbour);
    // Installed after the plain fakes; it both records each hit and lowers a shield, which lets
    // the test compare the two.
    fake_projectile_hits_on_shields();

    attacker_ = armed_ship({.kind = 5});
    target_ = add_ship({.kind = 4, .position = {40, 3000, -25}});
    target_.size().set(50.0F);
    attacker_.target().set(target_.address());
    const ShipSystemSet attacker_systems(attacker_.systems().get());
    attacker_systems.regulators().store_setting(0).set(10);
    for (const std::uint32_t launcher : {10u, 11u})
      attacker_systems.system(launcher).value().set(1);
    const ShipSystemSet target_systems(target_.systems().get());
    // The fake counts only systems of the shield category, so filling ids 0 to 7 with it makes the
    // hit side equal to the system id.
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
  // Stops here if nothing was fired, since an empty table would skip the loop below and meet the
  // in-flight check without any flight.
  ASSERT_EQ(fired, 2) << "option 0: a volley of two";
  for (std::uint32_t index = 0; index < 2; ++index)
    EXPECT_NE(space_shot(index).kind().get(), kUnguidedShot);

  std::uint32_t frames = 0;
  // The frame limit ends the test with a failure instead of a hang if a shot never leaves the
  // table. The first update runs at clock 1000, and each later one 4 higher.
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
  // Two hits leave 800 - 2 * 25 = 750, whether they strike one side or two: a shield struck twice
  // goes from 100 to 75 to 50, well above the 20 below which the fake takes nothing.
  EXPECT_EQ(shield_total(), kShieldValue * static_cast<std::int32_t>(kShields) - kShieldLoss * hits);
}

}  // namespace
