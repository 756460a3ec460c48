// A ship starts a beam attack: who may attack, the range, which mounts
// start, hit or miss, the return fire of a kind-6 ship, the combat alert of
// the player's panel and what follows an attack; the hit chance.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "game/binding/game_function.h"
#include "game/space/scene/panel_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/beams/beam_test.h"

namespace {

constexpr std::uint32_t kBeamSound = 0x00500000;
// SetUp writes this into guest memory as the limit that the attack compares with the distance to
// the target.
constexpr float kRange = 1000.0F;

class BeamFire : public BeamTest {
 protected:
  void SetUp() override {
    BeamTest::SetUp();
    // Known numbers at fixed guest addresses, so that the distances and lengths expected below can
    // be worked out by hand.
    wrf32(0x4FBD0E, kRange);
    wrf64(0x4FBD26, 2.0);
    wrf64(0x4FBD2E, 1000.0);
    wrf64(0x4FBD36, 2000.0);
    // The fake reads chance_ when it is called, so a test can change the chance after SetUp. The
    // default of 100 lets the draws 0 to 99 hit.
    fake_neighbour(GameFn::beam_hit_chance, [this](const RecordedCall&) {
      return static_cast<std::uint32_t>(chance_);
    });
    fake_neighbour(GameFn::N_dbg_msg);
    attacker_ = beam_ship({.kind = 5});
    target_ = add_ship({.kind = 4, .position = {0, 500, 0}});
    attacker_.target().set(target_.address());
  }

  static void fire(const ShipRecord& ship) { game_call<GameFn::ship_fire_beams>(ship.address()); }
  // The player's ship aimed at the target.
  ShipRecord player_aiming() {
    const ShipRecord player = player_beam_ship();
    player.target().set(target_.address());
    return player;
  }
  std::vector<std::uint32_t> firing_mounts(const ShipRecord& ship) const {
    std::vector<std::uint32_t> mounts;
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(ship.beam_mount_count().get()); ++i)
      if (ship.beam_mount(i).firing().get() != 0) mounts.push_back(i);
    return mounts;
  }

  // The address stays zero until SetUp has added the ships.
  ShipRecord attacker_{0}, target_{0};
  std::int32_t chance_ = 100;

 public:
  // An arranging step gets both ships, changes one of them and returns the address that is passed
  // to the attack, which may be zero.
  struct Pair {
    ShipRecord attacker, target;
  };
};

TEST_F(BeamFire, AComputerAttackStartsTheMountOnTheTargetsSideAndFollowsWithEventsSoundsAndShot) {
  attacker_.sound(0).set(kBeamSound);
  attacker_.flag_byte(3).set(0x08);
  camera_ = {0, 0, 500};
  // The first draw is the option's extra firing time, the second the hit roll: 99 is below the
  // chance of 100, so the beam hits.
  script_random_draws({0, 99});

  fire(attacker_);

  const BeamMount mount = attacker_.beam_mount(0);
  EXPECT_EQ(firing_mounts(attacker_), (std::vector<std::uint32_t>{0}));
  EXPECT_EQ(firing_count(attacker_), 1);
  EXPECT_EQ(mount.misses().get(), 0);
  EXPECT_EQ(mount.stop_time().get(), static_cast<std::int32_t>(kClock + 873)) << "option 0";
  // Both mounts get the time of the attack, although only mount 0 fires.
  for (std::uint32_t i = 0; i < 2; ++i)
    EXPECT_EQ(attacker_.beam_mount(i).last_hit_time().get(), static_cast<std::int32_t>(kClock));
  const std::uint32_t instance = mount.sprite_instance().get();
  EXPECT_NE(instance, 0u);
  // One list for all three functions also checks their order: the firing time is drawn first, then
  // the sprite is made and given its sequence, and the hit roll comes last.
  EXPECT_EQ(calls_taking({{GameFn::random_range, 1},
                          {GameFn::sprite_instance_create, 3},
                          {GameFn::sprite_instance_set_sequence, 3}}),
            (std::vector<NeighbourCall>{
                {GameFn::random_range, {0}},
                {GameFn::sprite_instance_create,
                 {attacker_.beam_sprite_file().get(), 0x4FBD12, 0x4FBD12}},
                {GameFn::sprite_instance_set_sequence,
                 {mount.beam_object().get(), instance, 0x4FBD1A}},
                {GameFn::random_range, {100}},
            }));
  EXPECT_EQ(calls_taking({{GameFn::ship_fire_event_script, 2},
                          {GameFn::sound_play_effect, 2},
                          {GameFn::sound_play_effect_kind, 5},
                          {GameFn::camera_request_shot, 3}}),
            (std::vector<NeighbourCall>{
                {GameFn::ship_fire_event_script, {attacker_.address(), 3}},
                {GameFn::ship_fire_event_script, {target_.address(), 3}},
                {GameFn::sound_play_effect, {26, 0}},
                {GameFn::sound_play_effect_kind, {kBeamSound, 1, 8, 0, 75}},
                {GameFn::camera_request_shot, {attacker_.address(), 0, 0x4001}},
            }));
  EXPECT_EQ(systems_of(attacker_).combat_role().get(), 1);
  EXPECT_EQ(systems_of(target_).combat_role().get(), 2);
  // The attack uses up the 0x08 set above and leaves its marks in flag byte 0, 0x04 on the
  // attacker and 0x03 on the target.
  EXPECT_EQ(attacker_.flag_byte(3).get(), 0);
  EXPECT_EQ(attacker_.flag_byte(0).get(), 0x04);
  EXPECT_EQ(target_.flag_byte(0).get(), 0x03);
  // Panels are locked only while kSpacePanelsLocked is zero; the test that clears it sees the
  // calls.
  EXPECT_TRUE(calls_of(GameFn::space_lock_panels).empty());
}

TEST_F(BeamFire, OnlyAGreaterDistanceThanTheRangeIsOutOfRangeAndAKind6ShipFiresAtAnyDistance) {
  struct Case {
    const char* name;
    std::uint8_t kind;
    float distance;
    std::size_t firing;
    std::vector<std::uint32_t> effects;
  };
  // 1000 is still in range and 1000.001 is not, so the comparison is a strict one. The effects
  // tell the outcomes apart: 26 for a computer's ship, 30 for the player's attack and 40 when the
  // player is too far away, while a computer's ship out of range stays silent.
  const Case cases[] = {
      {"a computer's ship at the limit", 5, kRange, 1, {26}},
      {"a computer's ship beyond it", 5, 1000.001F, 0, {}},
      {"a kind-6 ship far beyond it", 6, 50000, 1, {26}},
      {"the player at the limit", kPlayerShipKind, kRange, 6, {30}},
      {"the player beyond it", kPlayerShipKind, 1000.001F, 0, {40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying the list removes the ships of the case before, so each case has only its own two.
    ship_list().count().set(0);
    target_ = add_ship({.kind = 4, .position = {0, c.distance, 0}});
    const ShipRecord ship = c.kind == kPlayerShipKind ? player_aiming() : beam_ship({.kind = c.kind});
    ship.target().set(target_.address());
    clear_neighbour_calls();
    // The player's six hit rolls; another ship's option draw and roll.
    if (c.firing != 0) script_random_draws(std::vector<std::uint32_t>(c.firing == 6 ? 6 : 2, 0));
    fire(ship);
    EXPECT_EQ(firing_mounts(ship).size(), c.firing);
    EXPECT_EQ(effects_played(), c.effects);
    if (c.firing == 0) {
      EXPECT_TRUE(calls_of(GameFn::camera_request_shot).empty());
    }
  }
}

TEST_F(BeamFire, NoAttackStartsForAMissingOrLostTargetAFadedOrBusyAttackerOrAShipWithoutBeams) {
  struct Case {
    const char* name;
    std::function<std::uint32_t(BeamFire::Pair&)> arrange;  // the ship that fires
  };
  const Case cases[] = {
      {"no ship", [](Pair&) { return 0u; }},
      {"no target",
       [](Pair& ships) {
         ships.attacker.target().set(0);
         return ships.attacker.address();
       }},
      {"a removed target",
       [](Pair& ships) {
         ships.target.removed().set(1);
         return ships.attacker.address();
       }},
      {"a faded target",
       [](Pair& ships) {
         ships.target.flags().set(kShipCanFade);
         ships.target.fade_level().set(kShipFullyFaded);
         return ships.attacker.address();
       }},
      {"a fully faded attacker",
       [](Pair& ships) {
         ships.attacker.fade_level().set(kShipFullyFaded);
         return ships.attacker.address();
       }},
      {"an attacker without beams",
       [](Pair& ships) {
         ships.attacker.flag_byte(1).set(0);
         return ships.attacker.address();
       }},
      {"beams of the attacker still firing",
       [](Pair& ships) {
         ships.attacker.beams_in_flight().set(1);
         return ships.attacker.address();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ship_list().count().set(0);
    attacker_ = beam_ship({.kind = 5});
    target_ = add_ship({.kind = 4, .position = {0, 500, 0}});
    attacker_.target().set(target_.address());
    clear_neighbour_calls();
    Pair ships{attacker_, target_};
    const std::uint32_t ship = c.arrange(ships);
    // Read after the case is arranged, because the busy attacker gets its beam in flight there.
    const std::int32_t count_before = firing_count(attacker_);
    game_call<GameFn::ship_fire_beams>(ship);
    EXPECT_TRUE(firing_mounts(attacker_).empty());
    EXPECT_EQ(firing_count(attacker_), count_before);
    // The refusal has to come before the first random draw and the chance, and it makes no sound,
    // not even for a case where a sound would follow later.
    EXPECT_TRUE(calls_among({GameFn::sound_play_effect, GameFn::sound_play_effect_kind,
                             GameFn::sound_schedule_effect, GameFn::random_range,
                             GameFn::beam_hit_chance, GameFn::space_lock_panels})
                    .empty());
  }
}

TEST_F(BeamFire, TheRollAgainstTheChanceDecidesHitOrMissAndAMissSweepsAPointBesideTheTarget) {
  struct Case {
    std::int32_t chance;
    std::uint32_t draw;
    bool misses;
  };
  // A draw below the chance hits: 99 against 100 hits and 100 against 100 misses. The comparison
  // is signed, since -5 read as unsigned would be larger than any draw and turn the last miss into
  // a hit.
  const Case cases[] = {
      {0, 0, true}, {100, 99, false}, {100, 100, true}, {101, 100, false}, {-5, 0, true},
  };
  target_.size().set(30.0F);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "chance " << c.chance << ", draw " << c.draw);
    const BeamMount mount = attacker_.beam_mount(0);
    // A ship with beams in flight is refused, so the mount and the counter are cleared before each
    // new attack.
    mount.firing().set(0);
    attacker_.beams_in_flight().set(0);
    chance_ = c.chance;
    clear_neighbour_calls();
    // Option 0, the hit roll and, for a miss, the two angles of the miss
    // point: a heading of 1380 - 1380 = 0 and a pitch of 690 - 690 = 0.
    script_random_draws({0, c.draw});
    if (c.misses) script_random_draws({1380, 690});
    fire(attacker_);
    EXPECT_EQ(mount.misses().get(), c.misses ? 1 : 0);
    if (!c.misses) continue;
    // A miss ends after 291, a third of the 873 that a hit lasts with option 0.
    EXPECT_EQ(mount.stop_time().get(), static_cast<std::int32_t>(kClock + 291));
    // The last draw is the pitch, taken with 1380; subtracting 690 centres it on zero.
    EXPECT_EQ(calls_of(GameFn::random_range).back().arguments[0], 1380u);
    // Length 30 x 2 straight ahead (world y), turned into view axes: (x, -z, y).
    const Vec3fValue point = mount.miss_point().get();
    EXPECT_NEAR(point[0], 0.0F, 1e-4F);
    EXPECT_NEAR(point[1], 0.0F, 1e-4F);
    EXPECT_NEAR(point[2], 60.0F, 1e-3F);
  }
}

TEST_F(BeamFire, AMissingPlayerHearsTheMissHalfASecondLaterAndHisMountsKeepTheirShotLength) {
  const ShipRecord player = player_aiming();
  gauge(2).second_value().set(37);
  chance_ = 0;
  std::vector<std::uint32_t> draws;
  // Three draws for each of the six mounts: the roll, the heading and the pitch. There is no
  // option draw as for a computer's ship. With a chance of 0 every roll misses.
  for (int i = 0; i < 6; ++i) draws.insert(draws.end(), {50, 1380, 690});
  script_random_draws(draws);
  fire(player);
  EXPECT_EQ(firing_mounts(player).size(), 6u);
  EXPECT_EQ(player.beam_mount(2).shot_length().get(), 37);
  EXPECT_EQ(player.beam_mount(2).stop_time().get(), static_cast<std::int32_t>(kClock + 291));
  // Six misses schedule one sound, not six.
  EXPECT_EQ(calls_taking({{GameFn::sound_schedule_effect, 3}}),
            (std::vector<NeighbourCall>{{GameFn::sound_schedule_effect, {28, 145, 0}}}));
  EXPECT_EQ(calls_taking({{GameFn::ship_fire_event_script, 2}})[0].arguments[1], 2u);
}

// Each of three mounts lacks one condition: mount 1 the gauge's first value, mount 2 its second
// value, and mount 3 an idle picture, whose state must be 0. Mounts 0, 4 and 5 are left, hence
// three hit rolls.
TEST_F(BeamFire, APlayersMountStartsOnlyWithChargeShotLengthAndAnIdlePanelPicture) {
  const ShipRecord player = player_aiming();
  gauge(1).first_value().set(0);
  gauge(2).second_value().set(0);
  PanelStatePicture(mode7_screen().anim_items().get() + 3 * PanelStatePicture::kBytes).state().set(1);
  script_random_draws({0, 0, 0});
  fire(player);
  EXPECT_EQ(firing_mounts(player), (std::vector<std::uint32_t>{0, 4, 5}));
}

TEST_F(BeamFire, AComputersShipUsesOnlyTheMountOnItsTargetsSideWhilePowered) {
  ship_list().count().set(0);
  attacker_ = beam_ship({.kind = 5}, 3);
  target_ = add_ship({.kind = 4, .position = {0, 500, 0}});
  attacker_.target().set(target_.address());
  // Bit 1 of the side code is the mount: codes 0, 1, 4 and 5 give mount 0, and 2, 3, 6 and 7 give
  // mount 1. The other bits change nothing, and the third mount never starts.
  for (std::uint32_t code = 0; code < 8; ++code) {
    SCOPED_TRACE(code);
    side_code_ = code;
    for (std::uint32_t i = 0; i < 3; ++i) attacker_.beam_mount(i).firing().set(0);
    attacker_.beams_in_flight().set(0);
    script_random_draws({0, 0});
    fire(attacker_);
    EXPECT_EQ(firing_mounts(attacker_), (std::vector<std::uint32_t>{(code >> 1) & 1}));
  }
  // The power has to be greater than 25. At 25 no draws are scripted, because the mount is passed
  // over before the option draw and the hit roll.
  for (const std::int32_t power : {25, 26}) {
    SCOPED_TRACE(power);
    side_code_ = 0;
    for (std::uint32_t i = 0; i < 3; ++i) attacker_.beam_mount(i).firing().set(0);
    attacker_.beams_in_flight().set(0);
    ShipSystem(attacker_.beam_mount(0).system().get()).value().set(power);
    if (power > 25) script_random_draws({0, 0});
    fire(attacker_);
    EXPECT_EQ(firing_mounts(attacker_).size(), power > 25 ? 1u : 0u);
  }
}

TEST_F(BeamFire, AComputersMountFiresLongerWithTheOption) {
  kComputerControlOption.set(2);
  script_random_draws({1164, 0});
  fire(attacker_);
  // With option 2 the draw is taken with 1164, where option 0 gave 0. The result is added to the
  // usual time: 873 + 1164 = 2037.
  EXPECT_EQ(calls_of(GameFn::random_range)[0].arguments[0], 1164u);
  EXPECT_EQ(attacker_.beam_mount(0).stop_time().get(), static_cast<std::int32_t>(kClock + 873 + 1164));
}

TEST_F(BeamFire, ThePlayerFiringAtAKind6ShipMakesItFireBackInTheSameCallEvenWithAllMountsBusy) {
  const ShipRecord player = player_aiming();
  target_.kind().set(6);
  // For an answer the target needs what any attacker needs: beams in flag byte 1, a mount whose
  // system has more than 25, and a target, here the player.
  target_.flag_byte(1).set(0x02);
  target_.beam_mount_count().set(1);
  const BeamMount answer = target_.beam_mount(0);
  const ShipSystem power = systems_of(target_).system(8);
  power.value().set(100);
  answer.system().set(power.address());
  target_.target().set(player.address());
  // State 1 in all six pictures keeps the player's own mounts from starting, so the answer cannot
  // depend on one of them having fired.
  for (std::uint32_t i = 0; i < 6; ++i)
    PanelStatePicture(mode7_screen().anim_items().get() + i * PanelStatePicture::kBytes).state().set(1);
  side_code_ = 0;

  // The events' delay, then the answer's option draw and hit roll.
  script_random_draws({300, 0, 0});
  fire(player);

  EXPECT_EQ(answer.firing().get(), 1) << "the kind-6 ship fired back";
  EXPECT_TRUE(firing_mounts(player).empty());
  // The drawn 300 is added to a fixed 1455, which puts the player's events 1755 after the clock.
  EXPECT_EQ(player.event_time().get(), static_cast<std::int32_t>(kClock + 1455 + 300));
  EXPECT_EQ(calls_of(GameFn::N_dbg_msg)[0].arguments[1], 0x4FBCF6u);
  EXPECT_EQ(calls_of(GameFn::camera_request_shot).size(), 1u) << "only the answer started";
}

TEST_F(BeamFire, TheCombatAlertRunsOnEveryComputerAttackUntilTheCombatProfileRunsWithGroups1And2On) {
  struct Case {
    const char* name;
    std::uint8_t control;
    std::int32_t profile;
    std::uint8_t groups;
    bool alert, selects;
  };
  // The alert needs computer control and is left out only when profile 4 runs with the groups on.
  // Profile 1 raises it and also selects profile 4; with profile 4 already running and the groups
  // off, it is raised without selecting again.
  const Case cases[] = {
      {"computer control off", 0, 1, 0, false, false},
      {"another profile", 1, 1, 1, true, true},
      {"the combat profile without the groups", 1, 4, 0, true, false},
      {"the combat profile with the groups", 1, 4, 1, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mode7_screen().computer_control().set(c.control);
    kCurrentSystemProfile.set(c.profile);
    kCategory12On.set(c.groups);
    // Set to 3 before each case, so that the 100 written by the alert can be told from a panel
    // left alone.
    for (const std::uint32_t element : {43u, 44u}) view1_item(element).second_value().set(3);
    attacker_.beam_mount(0).firing().set(0);
    attacker_.beams_in_flight().set(0);
    clear_neighbour_calls();
    script_random_draws({0, 0});
    fire(attacker_);
    // The alert leaves the groups on, also in the case where they were on before; without an alert
    // the value stays as the case set it.
    EXPECT_EQ(kCategory12On.get(), c.alert ? 1 : c.groups);
    EXPECT_EQ(calls_taking({{GameFn::mode7_toggle_groups_1_2, 1}}).size(), c.alert ? 1u : 0u);
    EXPECT_EQ(calls_of(GameFn::mode7_panel_reset_values).size(), c.alert ? 1u : 0u);
    EXPECT_EQ(view1_item(43).second_value().get(), c.alert ? 100 : 3);
    EXPECT_EQ(view1_item(44).second_value().get(), c.alert ? 100 : 3);
    const std::vector<NeighbourCall> selected =
        c.selects ? std::vector<NeighbourCall>{{GameFn::ship_select_system_profile, {4}}}
                  : std::vector<NeighbourCall>{};
    EXPECT_EQ(calls_taking({{GameFn::ship_select_system_profile, 1}}), selected);
  }
}

TEST_F(BeamFire, AnAttackLocksThePanelsWhenTheyAreFreeAndTheFirstAttackEventsHappenOnce) {
  kSpacePanelsLocked.set(0);
  for (int attack = 0; attack < 2; ++attack) {
    attacker_.beam_mount(0).firing().set(0);
    attacker_.beams_in_flight().set(0);
    script_random_draws({0, 0});
    fire(attacker_);
  }
  EXPECT_EQ(calls_of(GameFn::space_lock_panels).size(), 2u);
  // The two calls are the attacker's and the target's from the first attack; the second adds none.
  EXPECT_EQ(calls_of(GameFn::ship_fire_event_script).size(), 2u);
  // The first attack leaves 0x03 on the target; the second takes 0x02 off again and keeps 0x01.
  EXPECT_EQ(target_.flag_byte(0).get(), 0x01) << "marked before: the new mark goes";
}

TEST_F(BeamFire, AMountWhoseSpriteCannotBeMadeFiresWithoutOne) {
  // A result of zero means that no sprite was made. The mount has to fire all the same, and the
  // sequence must not be set on an instance that does not exist.
  fake_neighbour(GameFn::sprite_instance_create, 0);
  script_random_draws({0, 0});
  fire(attacker_);
  EXPECT_EQ(attacker_.beam_mount(0).firing().get(), 1);
  EXPECT_EQ(attacker_.beam_mount(0).sprite_instance().get(), 0u);
  EXPECT_TRUE(calls_of(GameFn::sprite_instance_set_sequence).empty());
}

using BeamChance = BeamTest;

// The suite uses BeamTest itself, because BeamFire puts a fake in place of beam_hit_chance. At a
// speed of 40, A = 0.4 and w = |1 - 0.4 x 0.625| = 0.75, so the chance is 75. At 400, A = 4 and w
// = |1 - 2.5| = 1.5, so the chance is 150 and not limited to 100.
TEST_F(BeamChance, TheChanceFollowsTheFormulaOfDistanceSpeedAndSize) {
  // A = speed / K1, B = size / K2 x K3 + K4, C = (K5 - D) / K5 x K6 + K7,
  // w = |1 - |A| x |1 - B x C||, chance = w x K8.
  const double k[] = {100, 10, 0.5, 0.25, 2000, 1, 0, 100};
  // K1 to K8 in the order of the array above, each a double of eight bytes right behind the one
  // before.
  const std::uint32_t at[] = {0x4FBF6C, 0x4FBF74, 0x4FBF7C, 0x4FBF84,
                              0x4FBF8C, 0x4FBF94, 0x4FBF9C, 0x4FBFA4};
  for (std::size_t i = 0; i < 8; ++i) wrf64(at[i], k[i]);
  const ShipRecord ship = beam_ship({.kind = 5});
  const ShipRecord target = add_ship({.kind = 4, .position = {0, 1000, 0}});
  ship.target().set(target.address());
  target.size().set(10.0F);
  struct Case {
    float speed;
    std::int32_t chance;
  };
  // B = 0.75, C = 0.5: |1 - 0.375| = 0.625.
  const Case cases[] = {{0, 100}, {40, 75}, {-40, 75}, {400, 150}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    target.readout_value().set(c.speed);
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::beam_hit_chance>(ship.address())),
              c.chance);
  }
}

TEST_F(BeamChance, AMountOfThePlayerFollowsItsPanelPictureAndAComputersNeedsATarget) {
  const ShipRecord player = player_beam_ship();
  // The picture of mount 1 gets state 2, which blocks it just as state 1 does in the tests above;
  // mount 0 is not affected.
  PanelStatePicture(mode7_screen().anim_items().get() + PanelStatePicture::kBytes).state().set(2);
  const auto may_fire = [](const ShipRecord& ship, std::int32_t i) {
    return game_call<GameFn::beam_mount_may_fire>(ship.address(), i) & 0xFF;
  };
  EXPECT_EQ(may_fire(player, 0), 1u);
  EXPECT_EQ(may_fire(player, 1), 0u);
  const ShipRecord ship = beam_ship({.kind = 5});
  EXPECT_EQ(may_fire(ship, 0), 0u) << "no target";
  // The missing target is noticed before the reference points that would tell its side are asked
  // for.
  EXPECT_TRUE(calls_of(GameFn::ship_reference_points).empty());
}

}  // namespace
