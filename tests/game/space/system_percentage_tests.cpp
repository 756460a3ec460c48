// Percentages and ratings of a ship's systems: the fixed groups, the
// weighted and highest percentages, the travel rating and the combined
// rating, with the game's x87 arithmetic for zero maxima.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/space_test.h"

namespace {

// The x87 stores this integer when it converts a NaN, an infinity or a number too large for 32
// bits, so a division by zero ends up here without a fault.
constexpr std::int32_t kIndefinite = INT32_MIN;

class SystemPercentages : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    wrf64(0x4F8163, 100.0);  // the percentage of one system
  }

  // Every system of `set` at `value` over `maximum`.
  static void fill(const ShipSystemSet& set, std::int32_t value, std::int32_t maximum) {
    // The loop follows the set's own count, so it also fits a set whose count differs from the
    // player's.
    for (std::uint32_t id = 0; id < system_count(set); ++id) {
      set.system(id).value().set(value);
      set.system(id).maximum().set(maximum);
    }
  }
  static std::uint32_t system_count(const ShipSystemSet& set) {
    return static_cast<std::uint32_t>(set.count().get());
  }

  // The systems of `percentages` at that percentage of 100, every other at 0.
  static void set_percentages(const ShipSystemSet& set,
                              const std::map<std::uint32_t, std::int32_t>& percentages) {
    // With a maximum of 100 the value is itself the percentage. Refilling first also wipes what an
    // earlier case left in systems the new map doesn't name.
    fill(set, 0, 100);
    for (const auto& [id, pct] : percentages) set.system(id).value().set(pct);
  }

  // The function is chosen at run time from a table, so the call goes through its guest address
  // and not through a template argument. The result is made signed because percentages can be
  // negative or kIndefinite.
  static std::int32_t call(GameFn function, std::uint32_t set) {
    return static_cast<std::int32_t>(game_call_address(guest_address_of(function), set));
  }
};

TEST_F(SystemPercentages, EachGroupSumsItsOwnSystemsAndScalesByItsOwnConstant) {
  struct Group {
    GameFn function;
    std::uint32_t first, last, scale;
    bool zero_is_player;
  };
  // The last field tells what an argument of 0 means to the function: the player's set when true,
  // a plain result of 0 when false.
  const Group groups[] = {
      {GameFn::ship_pct_systems_0_5, 0, 5, 0x4F8183, false},
      {GameFn::ship_pct_systems_17_19, 17, 19, 0x4F818B, false},
      {GameFn::ship_pct_systems_8_11, 8, 11, 0x4F8193, false},
      {GameFn::ship_pct_systems_15_16, 15, 16, 0x4F819B, false},
      {GameFn::ship_pct_systems_0_7, 0, 7, 0x4F81A3, true},
      {GameFn::ship_pct_systems_32_34, 32, 34, 0x4F81AB, true},
      {GameFn::ship_pct_systems_13_18, 13, 18, 0x4F81B3, true},
      {GameFn::ship_pct_systems_27_31, 27, 31, 0x4F81BB, true},
      {GameFn::ship_pct_systems_8_12, 8, 12, 0x4F81C3, true},
      {GameFn::ship_pct_all_systems, 0, 34, 0x4F81CB, true},
  };
  // A different scale for each group: a group reading another's shows.
  for (std::uint32_t k = 0; k < std::size(groups); ++k) wrf64(groups[k].scale, 100.0 + 8 * k);

  const ShipSystemSet set = player_systems();
  for (std::uint32_t k = 0; k < std::size(groups); ++k) {
    const Group& group = groups[k];
    SCOPED_TRACE(game_function_info(group.function).name);
    // Systems outside the group would lower the ratio; the group's first
    // and last systems hold all of its value.
    fill(set, 0, 1000);
    // Value placed at both ends checks the bounds. A sum that stops one short loses value, and one
    // that runs one too far takes in a maximum of 1000.
    for (std::uint32_t id = group.first; id <= group.last; ++id) set.system(id).maximum().set(40);
    set.system(group.first).value().set(10);
    set.system(group.last).value().set(20);
    const long double members = group.last - group.first + 1;
    // Group 17 to 19 has three members and scale 108: 30 / 120 x 108 = 27. Group 0 to 5 with scale
    // 100 gives 30 / 240 x 100 = 12.5, cut to 12. The long double follows the x87's wider
    // arithmetic before the cut.
    const auto expected = static_cast<std::int32_t>(30.0L / (40 * members) * (100 + 8 * k));
    EXPECT_EQ(call(group.function, set.address()), expected);
    EXPECT_EQ(call(group.function, 0), group.zero_is_player ? expected : 0);
  }
}

TEST_F(SystemPercentages, AGroupIsZeroWithoutValueAndIndefiniteOverZeroMaxima) {
  wrf64(0x4F81A3, 100.0);
  struct Case {
    std::vector<std::int32_t> values, maxima;
    std::int32_t expected;
  };
  // The first row is 100 / 320 = 31.25 percent, cut to 31. A value sum of 0 gives 0 before any
  // division, so 0 over 0 is harmless; 5 over 0 is divided and gives the indefinite integer. A
  // negative sum passes through: -10 / 40 is -25.
  const Case cases[] = {
      {{10, 20, 30, 40, 0, 0, 0, 0}, {40, 40, 40, 40, 40, 40, 40, 40}, 31},
      {{0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {{0, 0, 5, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, kIndefinite},
      {{-10, 0, 0, 0, 0, 0, 0, 0}, {40, 0, 0, 0, 0, 0, 0, 0}, -25},
  };
  const ShipSystemSet set = player_systems();
  for (const Case& c : cases) {
    for (std::uint32_t id = 0; id < 8; ++id) {
      set.system(id).value().set(c.values[id]);
      set.system(id).maximum().set(c.maxima[id]);
    }
    EXPECT_EQ(game_call<GameFn::ship_pct_systems_0_7>(0u), static_cast<std::uint32_t>(c.expected));
  }
}

TEST_F(SystemPercentages, ASystemsPercentageHasNoGuardForAZeroMaximum) {
  const ShipSystem system = player_systems().system(0);
  struct Case {
    std::int32_t value, maximum, expected;
  };
  // 0 / 0 is a NaN and 1 / 0 and -1 / 0 are infinities, and the three convert to the same integer.
  // The group functions differ here, as they return 0 for a sum of 0. 1 / 3 shows the cut from
  // 33.33 to 33.
  for (const Case& c : {Case{3, 4, 75}, Case{1, 3, 33}, Case{0, 0, kIndefinite},
                        Case{1, 0, kIndefinite}, Case{-1, 0, kIndefinite}}) {
    system.value().set(c.value);
    system.maximum().set(c.maximum);
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::ship_system_pct>(system.address())),
              c.expected)
        << c.value << " / " << c.maximum;
  }
}

TEST_F(SystemPercentages, TheWeightedGroupCountsSystemNineFourTimes) {
  // System 9 has weight 4 and the other four weight 1: (4 x 50 + 4 x 100) / 8 = 75. A plain mean
  // would be 90.
  set_percentages(player_systems(), {{8, 100}, {9, 50}, {10, 100}, {11, 100}, {12, 100}});
  EXPECT_EQ(game_call<GameFn::ship_weighted_pct_systems_8_12>(0u), 75u);
  // System 9 alone gives 4 x 100 / 8 = 50, against 20 for a plain mean.
  set_percentages(player_systems(), {{9, 100}});
  EXPECT_EQ(game_call<GameFn::ship_weighted_pct_systems_8_12>(0u), 50u);
}

TEST_F(SystemPercentages, TheHighestOfSystemsTwentyFourToTwentySixWins) {
  // The 90 stands once in each of the three places, so a function that skipped one system would
  // fail a row.
  for (const std::vector<std::int32_t>& pcts :
       {std::vector{10, 90, 40}, std::vector{90, 10, 40}, std::vector{40, 10, 90}}) {
    set_percentages(player_systems(), {{24, pcts[0]}, {25, pcts[1]}, {26, pcts[2]}});
    EXPECT_EQ(game_call<GameFn::ship_max_pct_systems_24_26>(0u), 90u);
  }
}

TEST_F(SystemPercentages, TheOverallRatingReadsThePlayersOrTheOtherShipsSystems) {
  const ShipSystemSet other = ShipSystemSet(add_ship({.kind = 5}).systems().get());
  struct Case {
    const char* name;
    bool player;
    std::map<std::uint32_t, std::int32_t> pcts;
    std::int32_t expected;
  };
  // The second row differs from the first only in system 19, and its 0 brings the rating down to
  // 0: the other systems can't make up for it. The last row likewise stays at 0 with systems 33,
  // 34 and 29 full, because 27, 28 and 31 are at 0.
  const Case cases[] = {
      {"other ship", false, {{15, 80}, {19, 50}, {18, 100}, {16, 60}}, 42},
      {"no drive", false, {{15, 80}, {19, 0}, {18, 100}, {16, 60}}, 0},
      // a = 55, h = 70 x 55 / 100 = 38; d = 110, m = 90, i = 99.
      {"player", true, {{34, 40}, {27, 60}, {28, 80}, {33, 80}, {29, 30}, {30, 90}, {31, 50}}, 45},
      // h and i both capped at 100.
      {"player capped", true, {{34, 100}, {27, 100}, {28, 100}, {33, 100}, {31, 100}}, 100},
      {"player without power", true, {{34, 100}, {33, 100}, {29, 100}}, 0},
  };
  for (const Case& c : cases) {
    const ShipSystemSet set = c.player ? player_systems() : other;
    set_percentages(set, c.pcts);
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::ship_overall_rating>(set.address())),
              c.expected)
        << c.name;
    // The player's cases run a second time with 0, which must read the same systems as the set's
    // own address.
    if (c.player) {
      EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::ship_overall_rating>(0u)), c.expected)
          << c.name << " as set 0";
    }
  }
}

TEST_F(SystemPercentages, TheCombinedRatingTakesEveryRatioFromOneHundred) {
  // The three scales differ so that a ratio multiplied by another's constant changes the result.
  wrf64(0x4F816B, 100.0);
  wrf64(0x4F8173, 200.0);
  wrf64(0x4F817B, 300.0);
  const ShipRecord ship = add_ship({.kind = 5});
  const ShipSystemSet set(ship.systems().get());
  // The base is 20 systems at full value with category 2, which belongs to none of the categories
  // rated separately. Their maxima give the sums 2000 for the values and 400 for the levels.
  for (std::uint32_t id = 0; id < 20; ++id) {
    const ShipSystem system = set.system(id);
    system.category().set(2);
    system.level_max().set(20);
    system.value().set(100);
    system.maximum().set(100);
  }
  const auto levelled = [&](std::uint32_t id, std::int32_t category, std::int32_t level,
                            std::int32_t value) {
    set.system(id).category().set(category);
    set.system(id).level().set(level);
    set.system(id).value().set(value);
  };
  levelled(0, 5, 10, 50);
  levelled(1, 7, 5, 100);
  levelled(2, 13, 0, 50);
  // Systems 0 and 2 have lost 50 each and these four lose 100 each, which brings the value sum
  // from 2000 to 1500.
  for (std::uint32_t id = 3; id < 7; ++id) set.system(id).value().set(0);
  // Values 1500 of 2000: 75; levels of 5 and 13: 10 of 40 x 100 = 25;
  // category 7: 5 of 20 x 300 = 75; all: 15 of 400 x 200 = 7.
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::ship_combined_rating>(set.address())),
            100 - 75 - 25 - 75 - 7);

  // Without a category-7 system its ratio is 0 / 0: the indefinite integer,
  // taken off with the machine's wrap.
  set.system(1).category().set(2);
  // System 1 keeps its level 5 and so still counts in the ratio over all levels, which stays at 7.
  // The rest is -7, and taking off 0x80000000 in 32 bits gives 0x7FFFFFF9.
  EXPECT_EQ(game_call<GameFn::ship_combined_rating>(set.address()),
            static_cast<std::uint32_t>(100 - 75 - 25 - 7) - 0x80000000u);

  // A ship marked as removed rates 0, whatever its systems hold. A set of 0 also gives 0 and is
  // not read as the player's.
  ship.removed().set(1);
  EXPECT_EQ(game_call<GameFn::ship_combined_rating>(set.address()), 0u);
  EXPECT_EQ(game_call<GameFn::ship_combined_rating>(0u), 0u);
}

}  // namespace
