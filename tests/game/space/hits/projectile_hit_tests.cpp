// Projectile hits: the fixed drain of a holding shield, the damage draw
// behind a weak one with its outcomes and the second damage pass, the slow
// ship whose shield is down, the sounds, and the message-time tables'
// scene indices.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/hits/hit_test.h"

namespace {

using Strings = std::vector<std::string>;
using Ints = std::vector<std::int32_t>;
using Draws = std::vector<std::uint32_t>;

class ProjectileHits : public HitTest {
 protected:
  void SetUp() override {
    HitTest::SetUp();
    fake_critical_hit_and_flash();
  }
  // Another ship (scene index 0) of the bench layout moving at speed 5; its
  // shot messages are due.
  ShipRecord bench_ship(std::int32_t shield, std::uint8_t kind = kOtherKind) {
    const ShipRecord ship = add_ship({.kind = kind});
    plan_bench(set_of(ship), shield);
    ship.readout_value().set(5.0f);
    projectile_message_time(0).set(static_cast<std::int32_t>(kNow) - 1);
    return ship;
  }
  static void shoot(const ShipRecord& ship, std::int32_t side = 0) {
    game_call<GameFn::ship_take_projectile_hit>(ship.systems().get(), side, 1);
  }
};

TEST_F(ProjectileHits, AHoldingShieldIsDrainedByTheShotAndBelowTwentyTheDrawDecides) {
  const ShipRecord ship = bench_ship(20);
  script_random_draws({});
  shoot(ship);
  EXPECT_EQ(system(ship, 1).value().get(), -5);
  EXPECT_EQ(messages(), (Strings{"0:fore shield at -5"}));
  EXPECT_EQ(projectile_message_time(0).get(), static_cast<std::int32_t>(kNow + 582));
  EXPECT_EQ(reactions(), 1u);
  EXPECT_TRUE(shots().empty());

  // Within the message pause, below 20: the shield keeps its value.
  forget_calls();
  script_random_draws({75});
  shoot(ship);
  EXPECT_EQ(system(ship, 1).value().get(), -5);
  EXPECT_EQ(draw_bounds(), (Ints{100}));
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(reactions(), 1u);
}

TEST_F(ProjectileHits, TheDamageDrawPicksTheOutcome) {
  struct Case {
    std::uint32_t roll;
    std::int32_t shield_level;  // most 40
    Draws draws;                // after the roll
    Strings messages;           // after the weak shield's
    std::vector<std::int32_t> levels;  // engine, laser, sensor
    bool critical;
  };
  const Case cases[] = {
      // The pass knocks out one system of class 0; the second pass finds it
      // down already (no open weight to draw by).
      {10, 0, {3, 5, 1, 0}, {"0:light 3", "0:engine out"}, {3, 0, 0}, false},
      {30, 0, {3, 5, 1, 5, 0, 0}, {"0:medium 11", "0:engine out", "0:laser out"}, {3, 2, 0},
       false},
      {60, 0, {7, 5, 0, 0}, {"0:heavy 23", "0:sensor out"}, {0, 0, 2}, false},
      {75, 0, {}, {}, {0, 0, 0}, false},
      {80, 0, {}, {"0:critical"}, {0, 0, 0}, true},
      // A shield down more than twice its most adds 25: 0 becomes 25.
      {0, 81, {3, 5, 1, 5, 0, 0}, {"0:medium 11", "0:engine out", "0:laser out"}, {3, 2, 0},
       false},
      {51, 81, {}, {"0:critical"}, {0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.roll << " at level " << c.shield_level);
    const ShipRecord ship = bench_ship(19);
    system(ship, 1).level().set(c.shield_level);
    Draws draws = {c.roll};
    draws.insert(draws.end(), c.draws.begin(), c.draws.end());
    script_random_draws(draws);
    shoot(ship);

    EXPECT_EQ(system(ship, 1).value().get(), 19);
    Strings expected = {"0:fore shield weak"};
    expected.insert(expected.end(), c.messages.begin(), c.messages.end());
    EXPECT_EQ(messages(), expected);
    for (std::uint32_t k = 0; k < 3; ++k)
      EXPECT_EQ(system(ship, kEngine + k).level().get(), c.levels[k]) << k;
    EXPECT_EQ(calls_of(GameFn::ship_critical_hit).size(), c.critical ? 1u : 0u);
    for (const NeighbourCall& call : calls_of(GameFn::ship_critical_hit))
      EXPECT_EQ(call.arguments[1], 0u) << "ungated";
    EXPECT_TRUE(shots().empty());
    EXPECT_EQ(reactions(), 1u);
    next_case();
  }
}

TEST_F(ProjectileHits, TheSecondPassDamagesByItsOwnDrawWithoutTouchingEntryOrWeight) {
  struct Case {
    std::uint32_t roll;
    Draws shares;
    std::int32_t level;
    const char* message;
  };
  const Case cases[] = {
      {19, {}, 0, "0:no damage"},
      {20, {}, 100, "0:engine hit"},
      {59, {}, 100, "0:engine hit"},
      {60, {40, 40, 41}, 40, "0:engine hit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roll);
    const ShipRecord ship = bench_ship(19);
    const ShipSystem engine = system(ship, kEngine);
    engine.value().set(30);
    const std::uint32_t entry = give_entry(engine);
    // Light damage whose pick draws past the whole weight and finds nothing;
    // the second pass picks the engine.
    Draws draws = {10, 0, 15, 5, c.roll};
    draws.insert(draws.end(), c.shares.begin(), c.shares.end());
    script_random_draws(draws);
    shoot(ship);

    EXPECT_EQ(messages(), (Strings{"0:fore shield weak", "0:light 0", c.message}));
    EXPECT_EQ(engine.level().get(), c.level);
    EXPECT_EQ(engine.value().get(), c.roll < 20 ? 30 : 0);
    EXPECT_EQ(engine.weight().get(), 10);
    EXPECT_EQ(rd32(entry), 0x11u);
    EXPECT_EQ(shots().size(), c.roll < 20 ? 0u : 1u);
    EXPECT_EQ(reactions(), 1u);
    next_case();
  }
}

TEST_F(ProjectileHits, ASlowShipWithItsShieldDownMayEndInItsEvents) {
  struct Case {
    float speed;
    std::int32_t shield_level;
    std::uint32_t roll;
    bool events;
    std::size_t messages;
  };
  const Case cases[] = {
      {0.0f, 35, 49, true, 1},    // within 5 of the most, 40
      {-0.5f, 40, 0, true, 1},
      {0.0f, 35, 50, false, 1},   // the second pass of no class: the reaction alone
      {0.0f, 34, 49, false, 4},   // not down: medium damage
      {1.0f, 35, 49, false, 4},   // not slow
      {-1.0f, 35, 49, false, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.speed << " " << c.shield_level << " " << c.roll);
    const ShipRecord ship = bench_ship(19);
    ship.readout_value().set(c.speed);
    system(ship, 1).level().set(c.shield_level);
    script_random_draws({c.roll});
    if (c.messages == 4) script_random_draws({3, 5, 1, 5, 0, 0});
    shoot(ship);

    EXPECT_EQ(calls_of(GameFn::ship_destroy).size(), c.events ? 1u : 0u);
    using Shots = std::vector<std::vector<std::uint32_t>>;
    const Shots events_shot = {{ship.address(), 2, 0x40001}};
    EXPECT_EQ(shots(), c.events ? events_shot : Shots{});
    EXPECT_EQ(messages().size(), c.messages);
    EXPECT_EQ(reactions(), 1u);
    next_case();
  }
}

TEST_F(ProjectileHits, ThePlayersShipAloneGetsTheShotSounds) {
  struct Case {
    std::uint32_t clock;
    std::int32_t shield;
    Draws draws;
    Ints effects;
    Strings samples;
    std::size_t system_sounds;
  };
  const Case cases[] = {
      {kNow, 100, {}, {18, 126}, {}, 0},
      {kNow + 1, 100, {}, {18, 49}, {}, 0},
      {kNow, 19, {10, 3, 5, 1, 0}, {18}, {"weak2"}, 1},
      {kNow + 1, 19, {75}, {18}, {"weak1"}, 0},
  };
  for (const bool player : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.clock << " " << c.shield << (player ? " player" : ""));
      const ShipRecord ship = bench_ship(c.shield, player ? kPlayerShipKind : kOtherKind);
      set_game_clock(c.clock);
      script_random_draws(c.draws);
      shoot(ship);
      EXPECT_EQ(effects(), player ? c.effects : Ints{});
      EXPECT_EQ(samples(), player ? c.samples : Strings{});
      EXPECT_EQ(calls_of(GameFn::ship_play_system_hit_sound).size(),
                player ? c.system_sounds : 0u);
      next_case();
    }
  }
}

TEST_F(ProjectileHits, AWeakShieldMarksARandomFaceOfAShipWithPartPictures) {
  const ShipRecord ship = bench_ship(19);
  give_part_pictures(ship, 5);
  script_random_draws({75, 2});
  shoot(ship);
  EXPECT_EQ(draw_bounds(), (Ints{100, 4}));
  ASSERT_EQ(calls_of(GameFn::ship_attach_damage_picture).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::ship_attach_damage_picture)[0].arguments[1], 2u);
}

TEST_F(ProjectileHits, NoShieldForTheSideLeavesOnlyThePlayersHitSound) {
  const ShipRecord ship = bench_ship(100, kPlayerShipKind);
  script_random_draws({});
  shoot(ship, 2);
  EXPECT_EQ(effects(), (Ints{18}));
  EXPECT_EQ(neighbour_calls().size(), 1u);
  EXPECT_EQ(kHitMessagePanel.get(), 0);
}

// Both hit routines keep message times for scene indices 0 to 7 only: the
// projectile table follows the hit table, and the lamp state follows it.
TEST_F(ProjectileHits, SceneIndicesWithoutAMessageTimeWriteNoneAndPostNoShieldMessage) {
  struct Case {
    bool projectile;
    std::int32_t scene_index;
  };
  const Case cases[] = {{true, 8}, {true, 9}, {true, -1}, {false, 8}, {false, 9}, {false, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.projectile << " " << c.scene_index);
    const ShipRecord ship = bench_ship(100);
    ship.scene_index().set(c.scene_index);
    for (std::uint32_t word = 0x610AF0; word < 0x610B40; word += 4) wr32(word, 0x5A5A5A5A);
    script_random_draws({99});
    if (c.projectile) {
      shoot(ship);
    } else {
      game_call<GameFn::ship_take_hit>(ship.systems().get(), 0, 30);
    }
    for (std::uint32_t word = 0x610AF0; word < 0x610B40; word += 4)
      EXPECT_EQ(rd32(word), 0x5A5A5A5Au) << std::hex << word;
    EXPECT_EQ(kHitMessagePanel.get(), c.scene_index);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(reactions(), 1u);
    next_case();
    script_random_draws({});
  }
}

}  // namespace
