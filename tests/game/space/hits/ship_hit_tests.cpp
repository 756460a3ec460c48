// Hits on ships: the bleed-through curve, the shield that absorbs a hit or
// breaks, the damage pass behind it with its frame-rate term, the message
// times, the player's sounds, and the random knock-out of one system.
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
using Words = std::vector<std::uint32_t>;

class ShipHits : public HitTest {
 protected:
  void SetUp() override {
    HitTest::SetUp();
    fake_critical_hit_and_flash();
  }
  // Another ship (scene index 0) with the bench layout; its shield
  // messages are due.
  ShipRecord bench_ship(std::int32_t shield, std::uint8_t kind = kOtherKind) {
    const ShipRecord ship = add_ship({.kind = kind});
    plan_bench(set_of(ship), shield);
    hit_message_time(0).set(static_cast<std::int32_t>(kNow) - 1);
    return ship;
  }
  static void hit(const ShipRecord& ship, std::int32_t amount, std::int32_t side = 0) {
    game_call<GameFn::ship_take_hit>(ship.systems().get(), side, amount);
  }
};

TEST_F(ShipHits, TheCurvesAreLinearInTheShieldsStrengthTruncatedTowardZero) {
  wrf64(0x4F8022, 0.25);
  wrf64(0x4F802A, 100.0);
  wrf32(0x4F8032, 0.5f);
  wrf64(0x4F8036, 10.0);
  wrf64(0x4F803E, 0.5);
  wrf32(0x4F8046, 1000.0f);  // beside curve 2, which has no addend
  struct Case {
    std::int32_t curve, amount, chance;
  };
  const Case cases[] = {
      {0, 10, 70},  {0, 45, 0},   {0, 60, -30},  // 2 x (50 - x) - 10
      {1, 0, 25},   {1, 1, -74},                 // 100 x (0.25 - x) + 0.5
      {2, 3, 3},    {2, 20, -5},                 // 0.5 x (10 - x)
      // The amount becomes a float first: 2^24 + 1 is taken as 2^24.
      {0, 16777217, -33554342},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "curve " << c.curve << " at " << c.amount);
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::hit_chance_curve>(c.curve, c.amount)),
              c.chance);
  }
}

TEST_F(ShipHits, AHitTheWeakShieldIgnoresOrWithoutShieldForTheSideChangesNothing) {
  struct Case {
    std::int32_t shield, amount, side;
  };
  // 39 ignores any hit up to 79; sides 2 and -1 have no shield.
  const Case cases[] = {{39, 60, 0}, {39, 79, 0}, {100, 30, 2}, {100, 30, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shield << " hit by " << c.amount << " from " << c.side);
    const ShipRecord ship = bench_ship(c.shield);
    script_random_draws({});
    hit(ship, c.amount, c.side);
    EXPECT_EQ(system(ship, 1).value().get(), c.shield);
    EXPECT_EQ(hit_message_time(0).get(), static_cast<std::int32_t>(kNow) - 1);
    EXPECT_TRUE(neighbour_calls().empty());
    next_case();
  }
}

TEST_F(ShipHits, AHoldingShieldLosesTheHitAndDeflectsItWhenTheDrawBeatsTheCurve) {
  const ShipRecord ship = bench_ship(100);
  script_random_draws({0});  // the curve gives -30 at 70: any draw deflects
  hit(ship, 30);

  EXPECT_EQ(system(ship, 1).value().get(), 70);
  EXPECT_EQ(messages(), (Strings{"0:fore shield holds 7.0"}));
  EXPECT_EQ(hit_message_time(0).get(), static_cast<std::int32_t>(kNow + 873));
  EXPECT_EQ(draw_bounds(), (Ints{100}));
  EXPECT_TRUE(shots().empty());
  EXPECT_EQ(reactions(), 1u);
}

TEST_F(ShipHits, AShieldLeftAtZeroHoldsAndTheHitBleedsThroughToOneSystem) {
  const ShipRecord ship = bench_ship(50);
  const std::uint32_t entry = give_entry(system(ship, kEngine));
  // The curve gives 90 at 0: draw 89 bleeds through; the pick of the engine
  // (weight 10 of an open 15) and its step 2 + 1.
  script_random_draws({89, 5, 1});
  hit(ship, 50);

  EXPECT_EQ(system(ship, 1).value().get(), 0);
  EXPECT_EQ(draw_bounds(), (Ints{100, 15, 2}));
  const ShipSystem engine = system(ship, kEngine);
  EXPECT_EQ(engine.level().get(), 3);
  EXPECT_EQ(engine.value().get(), 0);
  EXPECT_EQ(engine.weight().get(), 10);
  EXPECT_EQ(rd32(entry), 0u);
  EXPECT_EQ(rd32(entry + 4), 0u);
  EXPECT_EQ(rd32(entry + 8), 0x33u);
  EXPECT_EQ(messages(), (Strings{"0:fore shield holds 0.0", "0:engine out"}));
  EXPECT_EQ(shots(), (std::vector<Words>{{ship.address(), 3, 0x8001}}));
  EXPECT_EQ(reactions(), 1u);
  EXPECT_TRUE(calls_of(GameFn::ship_play_system_hit_sound).empty());
}

TEST_F(ShipHits, MessageTimesHoldBackShieldMessagesAndArePulledBackWhenFarFromTheClock) {
  struct Case {
    std::int32_t time;  // from the clock
    bool posts;
    std::int32_t after;
  };
  const Case cases[] = {
      {-1, true, 873},   {-4365, true, 873}, {0, false, 0},     {100, false, 100},
      {4365, false, 4365}, {-4366, false, 0}, {4366, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    const ShipRecord ship = bench_ship(100);
    hit_message_time(0).set(static_cast<std::int32_t>(kNow) + c.time);
    script_random_draws({99});
    hit(ship, 30);
    EXPECT_EQ(messages().size(), c.posts ? 1u : 0u);
    EXPECT_EQ(hit_message_time(0).get(), static_cast<std::int32_t>(kNow) + c.after);
    EXPECT_EQ(reactions(), 1u);
    next_case();
  }
}

TEST_F(ShipHits, ASecondHitWithinTheMessagePausePostsNothingButHappensOtherwise) {
  const ShipRecord ship = bench_ship(100);
  script_random_draws({99, 99, 99});
  hit(ship, 30);
  set_game_clock(kNow + 872);
  hit(ship, 30);
  EXPECT_EQ(system(ship, 1).value().get(), 40);
  EXPECT_EQ(messages(), (Strings{"0:fore shield holds 7.0"}));
  EXPECT_EQ(reactions(), 2u);

  set_game_clock(kNow + 874);
  hit(ship, 30);
  EXPECT_EQ(messages().back(), "0:fore shield holds 1.0");
}

TEST_F(ShipHits, ABrokenShieldLetsTheRestThroughEveryClassAndAHitLeftOverIsCritical) {
  const ShipRecord ship = bench_ship(39);
  const std::uint32_t entry = give_entry(system(ship, kEngine));
  // 200 goes through. Per class: the three loss draws (n 35 - 10), the pick,
  // the three draws of the down-level share (n 100).
  script_random_draws({3, 3, 3, 5, 12, 12, 13,     // 197: share 12 x (197 / 20 = 9 >> 1 = 4)
                       6, 6, 6, 5, 10, 10, 10,     // 187 - 6 = 181: share 10 x 4
                       0, 0, 0, 5, 1, 0, 0,        // 171: share 0, so the least step 2
                       24, 25, 25, 5, 30, 30, 30});  // 161 - 24 = 137: 30 x (6 >> 1)
  hit(ship, 239);

  const ShipSystem shield = system(ship, 1);
  EXPECT_EQ(shield.value().get(), 0);
  EXPECT_EQ(shield.value2().get(), 0);
  const Ints levels = {48, 40, 2, 90};
  for (std::uint32_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const ShipSystem damaged = system(ship, kEngine + k);
    EXPECT_EQ(damaged.level().get(), levels[k]);
    EXPECT_EQ(damaged.value().get(), 0);
    EXPECT_EQ(damaged.weight().get(), 1);
  }
  EXPECT_EQ(rd32(entry), 0u);
  EXPECT_EQ(messages(), (Strings{"0:fore shield broken", "0:engine damaged", "0:laser damaged",
                                 "0:sensor damaged", "0:reactor damaged"}));
  EXPECT_EQ(hit_message_time(0).get(), static_cast<std::int32_t>(kNow + 582));
  ASSERT_EQ(calls_of(GameFn::ship_spawn_effect_sprite).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::ship_spawn_effect_sprite)[0].arguments[0], ship.address());
  EXPECT_EQ(shots().size(), 4u);
  ASSERT_EQ(calls_of(GameFn::ship_critical_hit).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::ship_critical_hit)[0].arguments[0], ship.systems().get());
  EXPECT_EQ(calls_of(GameFn::ship_critical_hit)[0].arguments[1], 1u);
  EXPECT_EQ(reactions(), 1u);
  // The reaction follows the critical hit.
  const auto order = calls_among({GameFn::ship_critical_hit, GameFn::ship_react_by_condition});
  EXPECT_EQ(order.back().function, GameFn::ship_react_by_condition);
}

TEST_F(ShipHits, AHitUsedUpInsideThePassEndsWithTheReactionAlone) {
  struct Case {
    std::int32_t amount;
    std::vector<std::uint32_t> draws;
    std::int32_t engine_level, laser_level;
  };
  const Case cases[] = {
      // 11 through: the loss of 12 uses it up before the pick.
      {51, {12, 12, 12}, 0, 0},
      // 11 - 3 = 8, less than the engine's weight.
      {51, {3, 3, 3, 5, 0, 0, 0}, 2, 0},
      // 41 - 3 - 10 = 28, then 28 - 24 - 10 < 0 in class 1.
      {81, {3, 3, 3, 5, 0, 0, 0, 24, 24, 24, 5, 0, 0, 0}, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    const ShipRecord ship = bench_ship(40);
    script_random_draws(c.draws);
    hit(ship, c.amount);
    EXPECT_EQ(system(ship, kEngine).level().get(), c.engine_level);
    EXPECT_EQ(system(ship, kEngine + 1).level().get(), c.laser_level);
    EXPECT_TRUE(calls_of(GameFn::ship_critical_hit).empty());
    EXPECT_EQ(reactions(), 1u);
    next_case();
  }
}

TEST_F(ShipHits, TheLossPerClassFollowsTheFrameRateAndZeroElapsedTicksCountAsOne) {
  struct Case {
    std::int32_t elapsed, bound;
  };
  // 291 / elapsed, 1 to 30, and the loss drawn up to 35 less that.
  const Case cases[] = {{1, 5}, {0, 5}, {10, 6}, {29, 25}, {291, 34}, {400, 34}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elapsed);
    const ShipRecord ship = bench_ship(40);
    SpaceFrameState::elapsed_ticks.set(c.elapsed);
    script_random_draws({1, 1, 1});  // 1 through, used up by the loss
    hit(ship, 41);
    EXPECT_EQ(draw_bounds(), (Ints{c.bound, c.bound, c.bound}));
    next_case();
  }
}

TEST_F(ShipHits, ThePlayersShipAloneGetsTheHitSounds) {
  struct Case {
    const char* what;
    std::uint32_t clock;
    std::int32_t shield, amount;
    std::vector<std::uint32_t> draws;
    Ints effects;
    Strings samples;
    std::size_t system_sounds;
  };
  const Case cases[] = {
      {"deflected", kNow, 100, 30, {0}, {19, 126, 49}, {}, 0},
      {"deflected at an odd clock", kNow + 1, 100, 30, {0}, {18, 126, 49}, {}, 0},
      {"bled through", kNow, 50, 50, {0, 5, 0}, {19, 126}, {}, 1},
      {"broken", kNow, 39, 80, {3, 3, 3, 5, 0, 0, 0, 24, 24, 24, 5, 0, 0, 0}, {19}, {"break2"}, 2},
      {"broken at an odd clock", kNow + 1, 40, 41, {1, 1, 1}, {18}, {"break1"}, 0},
  };
  for (const bool player : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << (player ? " player" : " other"));
      const ShipRecord ship = bench_ship(c.shield, player ? kPlayerShipKind : kOtherKind);
      set_game_clock(c.clock);
      script_random_draws(c.draws);
      hit(ship, c.amount);
      EXPECT_EQ(effects(), player ? c.effects : Ints{});
      EXPECT_EQ(samples(), player ? c.samples : Strings{});
      for (const NeighbourCall& call : calls_of(GameFn::sound_play_effect_kind))
        EXPECT_EQ(Words(call.arguments.begin() + 1, call.arguments.begin() + 5),
                  (Words{2, 8, 1, kVolume}));
      EXPECT_EQ(calls_of(GameFn::ship_play_system_hit_sound).size(),
                player ? c.system_sounds : 0u);
      EXPECT_EQ(reactions(), 1u);
      next_case();
    }
  }
}

TEST_F(ShipHits, AShieldWithoutAHitListOfItsOwnLetsTheWholeHitThroughToTheCriticalEvents) {
  const ShipRecord ship = bench_ship(39);
  const ShipSystemSet set = set_of(ship);
  // The only shield has id 10: the set's word where its list head would
  // lie is the set's kind.
  plan_system(set, 1, {.category = 12});
  plan_system(set, 2, {.category = 12});
  plan_system(set, 10, {.name = "keel shield", .category = 7, .value = 39});
  script_random_draws({});
  hit(ship, 80);

  EXPECT_EQ(set.system(10).value().get(), 0);
  EXPECT_EQ(messages(), (Strings{"0:keel shield broken"}));
  EXPECT_EQ(calls_of(GameFn::ship_critical_hit).size(), 1u);
  for (std::uint32_t id = 0; id < 20; ++id) {
    if (id == 10) continue;
    EXPECT_EQ(set.system(id).level().get(), 0) << id;
  }
}

TEST_F(ShipHits, ABrokenShieldMarksARandomFaceOfAShipWithPartPictures) {
  const ShipRecord ship = bench_ship(40);
  give_part_pictures(ship, 6);
  script_random_draws({4, 1, 1, 1});
  hit(ship, 41);
  EXPECT_EQ(draw_bounds().front(), 5);
  ASSERT_EQ(calls_of(GameFn::ship_attach_damage_picture).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::ship_attach_damage_picture)[0].arguments[0], ship.address());
  EXPECT_EQ(calls_of(GameFn::ship_attach_damage_picture)[0].arguments[1], 4u);
}

TEST_F(ShipHits, TheRandomKnockOutRaisesTheDownLevelByTheLeastStepAndAtMostToTheMost) {
  struct Case {
    std::int32_t category, level, weight, least_step;
    std::vector<std::uint32_t> draws;
    bool knocked_out;
    std::int32_t level_after;
  };
  const Case cases[] = {
      {3, 0, 10, 2, {5, 1}, true, 3},       // 2 + 1
      {3, 0, 10, 60, {5, 50}, true, 100},   // 60 + 50, held at the most
      {10, 0, 10, 2, {5}, false, 0},        // category 10 is spared
      {3, 5, 10, 2, {0}, false, 5},         // down already: no open weight
      {3, 0, 0, 2, {0}, false, 0},          // no weight to pick by
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.category << " " << c.level << " " << c.weight);
    const ShipRecord ship = bench_ship(100);
    const ShipSystem engine = plan_system(set_of(ship), kEngine,
                                          {.name = "engine", .category = c.category,
                                           .hit_code = 0, .value = 30, .weight = c.weight,
                                           .least_step = c.least_step, .most_level = 100,
                                           .level = c.level});
    const std::uint32_t entry = give_entry(engine);
    script_random_draws(c.draws);
    const std::uint32_t list = game_call<GameFn::list_push>(0u, engine.address());
    const std::uint32_t picked = game_call<GameFn::ship_damage_random_system>(list);

    EXPECT_EQ(picked, c.knocked_out ? engine.address() : 0u);
    EXPECT_EQ(engine.level().get(), c.level_after);
    EXPECT_EQ(engine.value().get(), c.knocked_out ? 0 : 30);
    EXPECT_EQ(engine.value2().get(), 30);
    EXPECT_EQ(rd32(entry), c.knocked_out ? 0u : 0x11u);
    EXPECT_EQ(messages(), c.knocked_out ? Strings{"0:engine out"} : Strings{});
    EXPECT_EQ(node_in_use(list), true) << "the caller keeps the list";
    next_case();
  }
}

}  // namespace
