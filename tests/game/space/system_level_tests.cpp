// Levels and values of a ship's systems: by category through the game's
// table of level changes, for one system through its own table, read,
// averaged and listed; bulk values, the regulators' conditions, and the
// sound of a hit by category through its table.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/shell_service_fakes.h"
#include "tests/game/support/space_test.h"

namespace {

using Words = std::vector<std::uint32_t>;

// The tables of the game's code with the case addresses they hold.
constexpr std::uint32_t kCategoryLevelTable = 0x46EECC;
// Entry 0 is for mode 1 and entry 3 for mode 4; the addresses must be ones that the dispatch knows
// as its cases.
const Words kCategoryLevelCases = {0x46EE39, 0x46EE4F, 0x46EE6E, 0x46EE9B};
constexpr std::uint32_t kOneLevelTable = 0x46F0C8;
// The same four modes, but with cases of their own, since changing one system follows different
// amounts.
const Words kOneLevelCases = {0x46F06B, 0x46F07A, 0x46F088, 0x46F0A7};
constexpr std::uint32_t kHitSoundTable = 0x46F87C;
// One entry for each category from 1 to 13. The last two share an address, the case that plays
// nothing.
const Words kHitSoundCases = {0x46F7B7, 0x46F7C9, 0x46F7DB, 0x46F7ED, 0x46F7FF, 0x46F811, 0x46F823,
                              0x46F835, 0x46F847, 0x46F859, 0x46F868, 0x46F877, 0x46F877};

// Fixture that plants the tables and constants which the routines read from guest memory. The four
// factors all differ, so a routine that picks up the wrong one gives a wrong level.
class SystemLevels : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    poke_words(kCategoryLevelTable, kCategoryLevelCases);
    poke_words(kOneLevelTable, kOneLevelCases);
    // Factors of a system's maximum level. With the maximum of 40 used by prepare they amount to
    // 10 and 20 by category, and 30 and 5 for one system.
    wrf32(0x4F8046, 0.25f);   // raise, by category
    wrf32(0x4F804A, 0.5f);    // lower, by category
    wrf32(0x4F8102, 0.75f);   // raise, one system
    wrf32(0x4F8106, 0.125f);  // lower, one system
    // The debug lines print a text, the source file and the line.
    for (const std::uint32_t format : {0x4F807Au, 0x4F80E5u, 0x4F8146u})
      poke_text(format, "%s %s %d\n");
  }

  // Every system of `set` at level 30 of 40, value 7, its category cycling
  // through 1 to 13 by id.
  static void prepare(const ShipSystemSet& set) {
    for (std::uint32_t id = 0; id < static_cast<std::uint32_t>(set.count().get()); ++id) {
      // The set's own count bounds the walk, so this also suits ships with fewer systems than the
      // player's 35.
      const ShipSystem system = set.system(id);
      system.category().set(static_cast<std::int32_t>(1 + id % 13));
      system.level().set(30);
      system.level_max().set(40);
      // Not 0, so that a routine which clears the value can be told from one which leaves it.
      system.value().set(7);
    }
  }

  // The level and value of each system.
  static Words levels(const ShipSystemSet& set) {
    Words all;
    for (std::uint32_t id = 0; id < static_cast<std::uint32_t>(set.count().get()); ++id)
      all.push_back(static_cast<std::uint32_t>(set.system(id).level().get()));
    return all;
  }
  static Words values(const ShipSystemSet& set) {
    Words all;
    for (std::uint32_t id = 0; id < static_cast<std::uint32_t>(set.count().get()); ++id)
      all.push_back(static_cast<std::uint32_t>(set.system(id).value().get()));
    return all;
  }
};

// Address 0 stands for the player's set and category 4110 for all categories. The value is cleared
// in every mode listed, even in 7 and 0, which leave the level alone. With something in the second
// byte the low byte is the new level itself: 0x0F32 gives 0x32 = 50, and 0x0100 gives 0.
TEST_F(SystemLevels, EveryModeChangesTheLevelsOfAllThirtyFiveSystems) {
  struct Case {
    std::int32_t mode;
    std::uint32_t level;
    std::uint32_t value;
  };
  const Case cases[] = {
      {1, 0, 0},        // clear
      {2, 40, 0},       // to the maximum
      {3, 30 + 10, 0},  // raised by a quarter of the maximum
      {4, 30 - 20, 0},  // lowered by half of it
      {7, 30, 0},       // no change of level
      {0, 30, 0},       // nor here
      {0x0F32, 50, 0},  // the level in the low byte
      {0x0100, 0, 0},
  };
  const ShipSystemSet set = player_systems();
  for (const Case& c : cases) {
    prepare(set);
    game_call<GameFn::ship_set_system_levels>(0u, 4110, c.mode);
    EXPECT_EQ(levels(set), Words(35, c.level)) << "mode " << c.mode;
    EXPECT_EQ(values(set), Words(35, c.value)) << "mode " << c.mode;
  }
  // Category 4110 is accepted, so no debug line is printed.
  EXPECT_TRUE(g_service_fakes.prints.empty());
}

// Categories outside 1 to 13 change nothing and print a debug line; 4109 shows that only the exact
// number 4110 means all of them.
TEST_F(SystemLevels, OnlyCategoriesOneToThirteenAreAcceptedAndOnlyTheirSystemsChange) {
  const ShipSystemSet set = player_systems();
  for (const std::int32_t category : {0, 14, -1, 4109}) {
    prepare(set);
    // The prints pile up from case to case, and the check below expects exactly one.
    g_service_fakes = {};
    game_call<GameFn::ship_set_system_levels>(set.address(), category, 1);
    EXPECT_EQ(levels(set), Words(35, 30)) << category;
    EXPECT_EQ(values(set), Words(35, 7)) << category;
    // The words are the addresses of the format, the text and the source file's name, followed by
    // the line number.
    EXPECT_EQ(g_service_fakes.prints, (std::vector<Words>{{0x4F807A, 0x4F8065, 0x4F804E, 1114}}))
        << category;
  }
  prepare(set);
  game_call<GameFn::ship_set_system_levels>(set.address(), 13, 2);
  // Category 13 are ids 12 and 25.
  for (std::uint32_t id = 0; id < 35; ++id) {
    // Prepare gives id the category 1 + id % 13, so 12 and 25 both have 13, and the next such id,
    // 38, is past the end of the set.
    const bool member = id == 12 || id == 25;
    EXPECT_EQ(set.system(id).level().get(), member ? 40 : 30) << id;
    EXPECT_EQ(set.system(id).value().get(), member ? 0 : 7) << id;
  }
}

// An address that is none of the known cases is called as a game function, and the walk ends
// there. The value is cleared before the table is used, which is why system 0 has lost its value
// while system 1 has not.
TEST_F(SystemLevels, ATableEntryThatNamesNoCaseLeavesThroughTheMap) {
  fake_neighbour(GameFn::sound_play_effect);
  wr32(kCategoryLevelTable, guest_address_of(GameFn::sound_play_effect));
  const ShipSystemSet set = player_systems();
  prepare(set);
  game_call<GameFn::ship_set_system_levels>(0u, 4110, 1);
  EXPECT_EQ(calls_of(GameFn::sound_play_effect).size(), 1u);
  // The first system had its value cleared; the walk went no further.
  EXPECT_EQ(set.system(0).value().get(), 0);
  EXPECT_EQ(set.system(1).value().get(), 7);
  EXPECT_EQ(levels(set), Words(35, 30));
}

// Unlike the change by category, this one keeps the value. The ids -1 and 35 lie outside the 35
// systems and are ignored without a debug line.
TEST_F(SystemLevels, OneSystemChangesByItsOwnTableAndKeepsItsValue) {
  struct Case {
    std::int32_t id, mode, level;
  };
  // Raising adds 0.75 * 40 = 30 and ends at 60, so the maximum of 40 is no limit. Mode 0x0F02
  // gives 80, twice the maximum, whereas by category the low byte would be the level itself.
  const Case cases[] = {
      {3, 1, 0},  {3, 2, 40},      {3, 3, 30 + 30}, {3, 4, 30 - 5},
      {3, 7, 30}, {3, 0x0F02, 80}, {-1, 2, 30},     {35, 2, 30},
  };
  const ShipSystemSet set = player_systems();
  for (const Case& c : cases) {
    prepare(set);
    game_call<GameFn::ship_set_system_level>(0u, c.id, c.mode);
    EXPECT_EQ(set.system(3).level().get(), c.level) << c.id << " mode " << c.mode;
    EXPECT_EQ(values(set), Words(35, 7));
    EXPECT_EQ(set.system(4).level().get(), 30);
  }
  EXPECT_TRUE(g_service_fakes.prints.empty());
}

// This ship has 20 systems, so 19 is the last id that can be read, and 20 answers 0 with a debug
// line although the player's set goes further. The bound comes from the set that is asked, and
// address 0 means the player's.
TEST_F(SystemLevels, ALevelIsReadOnlyForASystemOfTheSet) {
  const ShipSystemSet set = ShipSystemSet(add_ship({.kind = 4}).systems().get());
  set.system(19).level().set(12);
  EXPECT_EQ(game_call<GameFn::ship_get_system_level>(set.address(), 19), 12u);
  player_systems().system(0).level().set(9);
  EXPECT_EQ(game_call<GameFn::ship_get_system_level>(0u, 0), 9u);
  EXPECT_TRUE(g_service_fakes.prints.empty());
  for (const std::int32_t id : {-1, 20}) {
    // Leaves just the print of this id for the comparison.
    g_service_fakes = {};
    EXPECT_EQ(game_call<GameFn::ship_get_system_level>(set.address(), id), 0u) << id;
    EXPECT_EQ(g_service_fakes.prints, (std::vector<Words>{{0x4F8146, 0x4F8121, 0x4F810A, 1218}}));
  }
}

// The levels 10, 20 and 25 add up to 55, and a third of that is 18.33, which becomes 18. A
// category without systems answers 0 quietly. Here 4110 does not stand for all categories: it is
// refused with a debug line.
TEST_F(SystemLevels, TheAverageLevelOfACategoryIsTruncated) {
  const ShipSystemSet set = player_systems();
  for (const auto& [id, level] : {std::pair{2u, 10}, {5u, 20}, {30u, 25}}) {
    set.system(id).category().set(6);
    set.system(id).level().set(level);
  }
  set.system(7).level().set(99);  // category 0
  EXPECT_EQ(game_call<GameFn::ship_average_system_level>(0u, 6), 18u);
  EXPECT_EQ(game_call<GameFn::ship_average_system_level>(0u, 5), 0u);
  EXPECT_TRUE(g_service_fakes.prints.empty());
  EXPECT_EQ(game_call<GameFn::ship_average_system_level>(0u, 4110), 0u);
  EXPECT_EQ(g_service_fakes.prints, (std::vector<Words>{{0x4F80E5, 0x4F80AE, 0x4F8097, 1143}}));
}

// With no levelled system the answer is 0 instead of a list. A level of -1 counts as levelled, so
// the test is for not 0, not for above 0.
TEST_F(SystemLevels, TheLevelledSystemsAreListedWithTheHighestIdFirst) {
  const ShipSystemSet set = player_systems();
  EXPECT_EQ(game_call<GameFn::ship_list_leveled_systems>(0u), 0u);
  for (const std::uint32_t id : {3u, 10u, 34u}) set.system(id).level().set(-1);
  const std::uint32_t list = game_call<GameFn::ship_list_leveled_systems>(0u);
  EXPECT_EQ(list_data(list),
            (Words{set.system(34).address(), set.system(10).address(), set.system(3).address()}));
}

// The amount is a percentage: 50 turns value 70 into 35 and maximum 90 into 45. The condition is
// set to the new maximum and the level to 0, and this happens at 100 too, where value and maximum
// stay the same.
TEST_F(SystemLevels, ScalingByTheFullAmountKeepsValuesSetsConditionsAndClearsLevels) {
  // The divisor that turns the amount into a factor; the routine reads it from guest memory.
  wrf64(0x4F848C, 100.0);
  const ShipSystemSet set = player_systems();
  struct Case {
    std::int32_t amount, category;
    std::int32_t value, maximum;
  };
  for (const Case& c : {Case{100, 4110, 70, 90}, Case{50, 4110, 35, 45}, Case{50, 2, 35, 45}}) {
    prepare(set);
    for (std::uint32_t id = 0; id < 35; ++id) {
      // Written anew for each case, because the case before has scaled them.
      set.system(id).value().set(70);
      set.system(id).maximum().set(90);
      set.system(id).condition().set(0);
    }
    game_call<GameFn::ship_scale_systems>(set.address(), c.category, c.amount);
    for (std::uint32_t id = 0; id < 35; ++id) {
      const ShipSystem system = set.system(id);
      // Category 2 covers only ids 1, 14 and 27; the others must keep the numbers set above.
      const bool member = c.category == 4110 || system.category().get() == c.category;
      EXPECT_EQ(system.value().get(), member ? c.value : 70) << id;
      EXPECT_EQ(system.maximum().get(), member ? c.maximum : 90) << id;
      EXPECT_EQ(system.condition().get(), member ? c.maximum : 0) << id;
      EXPECT_EQ(system.level().get(), member ? 0 : 30) << id;
    }
  }
  // The set is not optional here.
  prepare(set);
  // Address 0 does not stand for the player's set in this routine, and the levels of 30 show that
  // it was left alone.
  game_call<GameFn::ship_scale_systems>(0u, 4110, 50);
  EXPECT_EQ(levels(set), Words(35, 30));
}

// The three numbers go to different fields in a fixed order: value3, maximum and value in the
// first call, level3, level_max and level in the second. The first is limited to category 4, so
// other systems keep the value of 7, while the second reaches all of them.
TEST_F(SystemLevels, ValuesAndLevelValuesAreSetForACategory) {
  const ShipSystemSet set = player_systems();
  prepare(set);
  game_call<GameFn::ship_set_system_values>(set.address(), 4, 1, 2, 3);
  game_call<GameFn::ship_set_system_level_values>(set.address(), 4110, 4, 5, 6);
  for (std::uint32_t id = 0; id < 35; ++id) {
    const ShipSystem system = set.system(id);
    const bool member = system.category().get() == 4;
    EXPECT_EQ(system.value3().get(), member ? 1 : 0) << id;
    EXPECT_EQ(system.maximum().get(), member ? 2 : 0) << id;
    EXPECT_EQ(system.value().get(), member ? 3 : 7) << id;
    EXPECT_EQ(system.level3().get(), 4) << id;
    EXPECT_EQ(system.level_max().get(), 5) << id;
    EXPECT_EQ(system.level().get(), 6) << id;
  }
}

// Categories 3 and 4 get their maximum as condition and keep their effective value. Categories 5
// and 6 get the regulated result in both fields, and 7 and 0 are not touched.
TEST_F(SystemLevels, TheRegulatorsSetTheConditionsOfThePowerCategories) {
  wrf64(0x4F81D3, 100.0);
  wrf64(0x4F81DB, 100.0);
  wrf64(0x4F81E3, 200.0);
  wrf64(0x4F81EB, 50.0);
  const ShipSystemSet set = player_systems();
  set.regulator_percentage(0).set(75);
  set.regulator_percentage(1).set(50);
  struct Case {
    std::int32_t category, condition, effective;
  };
  // Maximum 200, share 50: category 5 gives 200 x 0.75 x 0.5, category 6
  // 200 x 0.25 x 1.
  const Case cases[] = {{3, 200, 9}, {4, 200, 9}, {5, 75, 75}, {6, 50, 50}, {7, 1, 9}, {0, 1, 9}};
  // Each case takes the system whose id is its position. The starting condition of 1 and effective
  // value of 9 match no computed result, so a field left alone can be recognised.
  for (std::uint32_t id = 0; id < std::size(cases); ++id) {
    const ShipSystem system = set.system(id);
    system.category().set(cases[id].category);
    system.maximum().set(200);
    system.share().set(50);
    system.condition().set(1);
    system.effective().set(9);
  }
  game_call<GameFn::ship_apply_regulators>(0u);
  for (std::uint32_t id = 0; id < std::size(cases); ++id) {
    EXPECT_EQ(set.system(id).condition().get(), cases[id].condition) << cases[id].category;
    EXPECT_EQ(set.system(id).effective().get(), cases[id].effective) << cases[id].category;
  }
}

// Categories 12 and 13 are in the table but play nothing; 0, 14 and -1 fall outside it and are
// silent as well. Some categories share an effect, as 5 and 6 do with 73.
TEST_F(SystemLevels, AHitPlaysTheEffectThatTheTableNamesForTheCategory) {
  poke_words(kHitSoundTable, kHitSoundCases);
  fake_neighbour(GameFn::sound_play_effect);
  struct Case {
    std::int32_t category;
    // Holds one effect, or none where silence is expected, so that a second sound would fail the
    // comparison too.
    std::vector<std::uint32_t> effect;
  };
  const Case cases[] = {{1, {71}}, {2, {47}}, {3, {43}}, {4, {48}},  {5, {73}},  {6, {73}},
                        {7, {50}}, {8, {45}}, {9, {71}}, {10, {42}}, {11, {46}}, {12, {}},
                        {13, {}},  {0, {}},   {14, {}},  {-1, {}}};
  const ShipSystem system = player_systems().system(0);
  for (const Case& c : cases) {
    clear_neighbour_calls();
    system.category().set(c.category);
    game_call<GameFn::ship_play_system_hit_sound>(system.address());
    std::vector<std::uint32_t> played;
    for (const NeighbourCall& call : calls_of(GameFn::sound_play_effect)) {
      EXPECT_EQ(call.arguments[1], 0u);
      played.push_back(call.arguments[0]);
    }
    EXPECT_EQ(played, c.effect) << "category " << c.category;
  }
  clear_neighbour_calls();
  // A system address of 0 is accepted and plays nothing.
  game_call<GameFn::ship_play_system_hit_sound>(0u);
  EXPECT_TRUE(calls_of(GameFn::sound_play_effect).empty());
}

}  // namespace
