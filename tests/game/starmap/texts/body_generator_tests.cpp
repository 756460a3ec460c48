/*
 * Tests how a system's planets and moons are generated: their number, the picked and marked
 * planets, names, values and failed allocations. The BodyGenerator fixture lays out one system
 * record and the texts that names are built from, and its tests run the whole generation or only
 * the count roll. PlanetGenerate builds on it to make one planet at a time in fixed memory. Where
 * a test scripts the draws, the numbers must stand in the order in which the code asks for them;
 * others compare with the library's own sequence.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/random_numbers.h"
#include "game/records/world_records.h"
#include "game/starmap/texts/body_kinds.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/starmap/texts/worldtext_test.h"

namespace {

constexpr std::uint32_t kNumerals = 0x5604FC;
constexpr std::uint32_t kMoonSuffixes = 0x560530;
constexpr std::uint32_t kUnnamed = 0x4F661E;
constexpr std::uint32_t kPlanetSeparator = 0x4F661F;
constexpr std::uint32_t kMoonSeparator = 0x4F6637;
constexpr std::uint32_t kNoRowsMessage = 0x4F6639;
constexpr std::uint32_t kTooFewRowsMessage = 0x4F6649;
constexpr std::uint32_t kNoBudgetMessage = 0x4F6659;
constexpr std::uint32_t kBadDesignationMessage = 0x4F65BF;
constexpr std::uint32_t kNextPlanetNumber = 0x61084E;
constexpr std::uint32_t kMoonAllowance = 0x61084F;

class BodyGenerator : public WorldTextTest {
 protected:
  void SetUp() override {
    WorldTextTest::SetUp();
    // Spacing factors 50, 120, 190 ... per planet number.
    for (std::uint32_t n = 0; n <= 15; ++n) wr16(kSpacingFactors + 2 * n, 50 + 70 * n);
    // A slot is five bytes, enough for these numerals and their terminators. Endings in I, V or X
    // are mixed with digits, so that both forms of a moon's name can be tested.
    const char* numerals[] = {"I", "2", "III", "4", "V", "6", "7", "8", "IX", "X"};
    for (std::uint32_t i = 0; i < 10; ++i) poke_text(kNumerals + 5 * i, numerals[i]);
    for (std::uint32_t k = 0; k < 4; ++k) poke_text(kMoonSuffixes + 2 * k, std::string(1, 'a' + k));
    poke_text(kUnnamed, "");
    poke_text(kPlanetSeparator, " ");
    poke_text(kMoonSeparator, "-");
    system().seed().set(20240);
    system().place().set(kPlace);
    system().class_code().set(30);
    system().spacing_base().set(400);
    system().name().set(text("Vela"));
  }

  static SystemEntry system() { return SystemEntry(kRecords); }
  static PlanetRecord planet(std::int32_t index) {
    return nth_record<PlanetRecord>(system().planets().get(), index);
  }
  // A text in the test's text area.
  static std::uint32_t text(const std::string& value) {
    // Texts are laid one after another, and the position lasts across tests. Once it passes kTexts
    // + 0x8000 the next text starts at kTexts again and overwrites the oldest ones.
    static std::uint32_t next = 0;
    next = next == 0 || next > kTexts + 0x8000 ? kTexts : next;
    const std::uint32_t address = next;
    poke_text(address, value);
    next += static_cast<std::uint32_t>(value.size()) + 1;
    return address;
  }

  // Every generated body: its bytes with the names' and moon block's
  // pointers replaced by the names.
  static std::vector<std::string> bodies() {
    // Block addresses may differ between two generations of equal bodies, so pointers would spoil
    // a comparison. The name's pointer in bytes 28 to 31 gives way to its text. Moons follow their
    // planet in order, so a changed moon count shows too.
    std::vector<std::string> made;
    for (std::int32_t i = 0; i < system().planet_count().get(); ++i) {
      const PlanetRecord body = planet(i);
      std::string bytes = peek_string(body.address(), PlanetRecord::kBytes);
      bytes.replace(28, 4, peek_text(body.name().get()));
      made.push_back(bytes.substr(0, 48));
      for (std::int32_t k = 0; k < body.moon_count().get(); ++k) {
        const MoonRecord moon = nth_record<MoonRecord>(body.moons().get(), k);
        std::string moon_bytes = peek_string(moon.address(), MoonRecord::kBytes);
        moon_bytes.replace(28, 4, peek_text(moon.name().get()));
        made.push_back(moon_bytes);
      }
    }
    return made;
  }

  static void generate() { game_call<GameFn::system_generate_bodies>(kRecords, 0); }

  static constexpr std::uint32_t kTexts = 0x00340000;
};

// Freeing has to clear the planets pointer as well as release the blocks, since a generation that
// finds a block leaves it as it is. The empty heap shows that names and moon blocks went with the
// planets.
TEST_F(BodyGenerator, GeneratingAfterAFreeGivesTheSameBodiesAndNames) {
  reset_shell_heap_fakes(true);
  system().flags().set(kSystemHasMarkedPlanet);
  set_place_flags(kPlace, 0x10 | 0x20 | 0x80);
  generate();
  const std::vector<std::string> first = bodies();
  ASSERT_GT(system().planet_count().get(), 0);
  game_call<GameFn::system_free_bodies>(kRecords);
  EXPECT_EQ(system().planets().get(), 0u);
  EXPECT_TRUE(live_heap_blocks().empty());
  generate();
  EXPECT_EQ(bodies(), first);
  game_call<GameFn::system_free_bodies>(kRecords);
  EXPECT_TRUE(live_heap_blocks().empty());
  EXPECT_TRUE(overrun_heap_blocks().empty());
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

// The library is seeded with 1 in between, so the seed checked at the end cannot be left over from
// the first generation. It must equal the system's seed advanced by three draws: generating seeds
// the library and draws three times even when the planet block exists.
TEST_F(BodyGenerator, ASecondGenerateLeavesTheBodiesAndDrawsOnlyTheFirstThree) {
  generate();
  const std::uint32_t block = system().planets().get();
  const std::vector<std::string> first = bodies();
  crt_srand(1);
  generate();
  EXPECT_EQ(system().planets().get(), block);
  EXPECT_EQ(bodies(), first);
  LibraryDraws expected(system().seed().get());
  for (int i = 0; i < 3; ++i) expected.rand();
  EXPECT_EQ(crt_random_seed(), expected.seed());
}

// The number of planets by the first percentage draw and the flags.
TEST_F(BodyGenerator, TheBodyCountFollowsTheFirstDrawAndTheFlags) {
  struct Case {
    std::uint8_t flags;
    std::vector<std::uint32_t> draws;
    std::int32_t count;
  };
  // With bit 0 set, a first draw of 90 or more gives one planet and a lower one gives none.
  // Without it, 10 or more leads to a second draw, and the count is that draw plus one: {10, 9}
  // gives 10. Bit 1 lowers the second limit from 9 to 5. A count of zero becomes one when 0x04 or
  // 0x10 is set, but not for 0x08.
  const std::vector<Case> cases = {
      {0x01, {89}, 0},    {0x01, {90}, 1},    {0x05, {10}, 1}, {0x11, {89}, 1},
      {0x00, {9}, 0},     {0x04, {9}, 1},     {0x10, {0}, 1},  {0x00, {10, 9}, 10},
      {0x00, {10, 0}, 1}, {0x02, {50, 5}, 6}, {0x03, {95}, 1}, {0x08, {9}, 0},
  };
  for (const Case& test : cases) {
    script_draws(test.draws);
    system().flags().set(test.flags);
    clear_neighbour_calls();
    game_call<GameFn::system_roll_body_count>(kRecords);
    EXPECT_EQ(system().planet_count().get(), test.count) << int{test.flags};
    std::vector<std::uint32_t> asked = {99};
    if (test.draws.size() > 1) asked.push_back((test.flags & 2) != 0 ? 5 : 9);
    EXPECT_EQ(draws_asked(), asked) << int{test.flags};
  }
}

// The draw is not scripted here. The test sets only the system's seed, so the expected count comes
// out only if the roll itself seeds the library from it.
TEST_F(BodyGenerator, AFlagBitZeroSystemHasOnePlanetOnlyWhenTheLibraryDrawsNinetyOrMore) {
  system().flags().set(kSystemFewBodies);
  for (std::uint32_t seed = 1; seed < 40; ++seed) {
    system().seed().set(seed);
    LibraryDraws draws(seed);
    const std::int32_t expected = draws.scaled(99) < 90 ? 0 : 1;
    game_call<GameFn::system_roll_body_count>(kRecords);
    EXPECT_EQ(system().planet_count().get(), expected) << seed;
  }
}

// The pick of one planet: never the last of several, none without a draw of
// 70 or more.
TEST_F(BodyGenerator, APickDrawOfSeventyOrMorePicksOnePlanet) {
  fake_neighbour(GameFn::planet_generate);
  struct Case {
    std::vector<std::uint32_t> draws;  // the three unused, the count, the pick
    std::int32_t picked;               // -1: none
  };
  const std::vector<Case> cases = {
      {{1, 1, 1, 50, 0, 70}, 0},     // one planet: no draw of which
      {{1, 1, 1, 50, 0, 69}, -1},    //
      {{1, 1, 1, 50, 4, 99, 2}, 2},  // five planets: 0 to 3
      {{1, 1, 1, 50, 4, 10}, -1},
  };
  for (const Case& test : cases) {
    // Generating keeps a block that exists, so the pointer is cleared to force a new one for each
    // case.
    system().planets().set(0);
    script_draws(test.draws);
    clear_neighbour_calls();
    generate();
    // The limits in order: three draws whose results go unused, the two of the planet count, then
    // the pick. With five planets a further draw limited to 3 chooses among planets 0 to 3.
    std::vector<std::uint32_t> asked = {999, 1, 9, 99, 9, 99};
    if (test.draws.size() == 7) asked.push_back(3);
    EXPECT_EQ(draws_asked(), asked);
    for (std::int32_t i = 0; i < system().planet_count().get(); ++i) {
      EXPECT_EQ(planet(i).index().get(), i);
      EXPECT_EQ(planet(i).flags().get() & kBodyPicked, i == test.picked ? kBodyPicked : 0) << i;
    }
  }
}

TEST_F(BodyGenerator, MarksFollowTheDesignatedPlanetOrTheRolls) {
  fake_neighbour(GameFn::planet_generate);
  const std::uint32_t generated_name = text("old");
  fake_neighbour(GameFn::body_roll_marked, [](const NeighbourCall&) { return 0u; });
  system().flags().set(kSystemHasMarkedPlanet);
  // Five planets, no pick; the place marks planets 0 and 2 and names one.
  const std::vector<std::uint32_t> count_and_pick = {1, 1, 1, 50, 4, 10};
  set_place_flags(kPlace, 0x10 | 0x20 | 0x80);

  // No designated planet: every planet rolled, and when none was marked one
  // more drawn and marked without a roll.
  std::vector<std::uint32_t> draws = count_and_pick;
  draws.push_back(3);
  script_draws(draws);
  generate();
  std::vector<NeighbourCall> marks = calls_of(GameFn::body_roll_marked);
  // Five calls pass 1 as the second argument and the extra one passes 0, which marks without a
  // roll. Its planet is 3 because the appended draw was 3.
  ASSERT_EQ(marks.size(), 6u);
  for (std::uint32_t j = 0; j < 5; ++j) {
    EXPECT_EQ(marks[j].arguments[0], planet(static_cast<std::int32_t>(j)).address());
    EXPECT_EQ(marks[j].arguments[1], 1u);
  }
  EXPECT_EQ(marks[5].arguments[0], planet(3).address());
  EXPECT_EQ(marks[5].arguments[1], 0u);
  for (std::int32_t j = 0; j < 5; ++j)
    EXPECT_EQ(planet(j).place_mark().get(), j == 0 || j == 2 ? kPlanetMarkedByPlace : 0) << j;

  // A designated planet is marked without a roll and named while its place
  // is named; its generated name is freed.
  system().planets().set(0);
  system().designated_planet().set(text("2 Home"));
  script_draws(count_and_pick);
  clear_neighbour_calls();
  // The planets share one known name block, which makes the freed one recognisable. Only planet 2
  // is renamed, so one free is expected and planet 1 still reads the old name.
  fake_neighbour(GameFn::planet_generate, [&](const NeighbourCall& call) {
    PlanetRecord(call.arguments[1]).name().set(generated_name);
    return 0u;
  });
  const std::size_t frees_before = g_shell_fakes.frees.size();
  generate();
  marks = calls_of(GameFn::body_roll_marked);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].arguments[0], planet(2).address());
  EXPECT_EQ(marks[0].arguments[1], 0u);
  EXPECT_EQ(peek_text(planet(2).name().get()), "Home");
  EXPECT_EQ(peek_text(planet(1).name().get()), "old");
  ASSERT_EQ(g_shell_fakes.frees.size(), frees_before + 1);
  EXPECT_EQ(g_shell_fakes.frees.back().block, generated_name);

  // A digit that names no planet ends the game before any roll.
  system().planets().set(0);
  // Five planets have the indexes 0 to 4, so 5 is the first digit out of range.
  system().designated_planet().set(text("5 Far"));
  script_draws(count_and_pick);
  clear_neighbour_calls();
  expect_game_end([] { generate(); });
  EXPECT_TRUE(calls_of(GameFn::body_roll_marked).empty());
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0], (FatalCall{1, kBadDesignationMessage, 0xFFFFFFFF}));
}

TEST_F(BodyGenerator, ADesignatedDigitIsCheckedForTheNameAlsoWithoutMarks) {
  fake_neighbour(GameFn::planet_generate);
  set_place_flags(kPlace, 0x10);
  // The slash is the character just before 0, so as a digit it would be -1, which tests the lower
  // bound. This test does not set the marked planet flag, so the designation is read for the name.
  system().designated_planet().set(text("/ Low"));
  script_draws({1, 1, 1, 50, 4, 10});
  expect_game_end([] { generate(); });
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].message, kBadDesignationMessage);
}

TEST_F(BodyGenerator, AnAllocationThatFailsEndsTheGame) {
  fake_neighbour(GameFn::planet_roll_kind, [](const NeighbourCall&) { return 3u; });
  // The planet block, the first planet's name ("Vela I") and its moon block.
  for (const std::uint32_t failing : {2 * PlanetRecord::kBytes, 7u, MoonRecord::kBytes}) {
    g_service_fakes = {};
    system().planets().set(0);
    // Draws 50 and 1 give two planets, and 7 picks none. The zeros are the first planet's value,
    // flag and moon draw; a moon draw below 60 gives a moon, so that its block is requested.
    script_draws({1, 1, 1, 50, 1, 7, 0, 0, 0});
    // Failing by size lets requests of other sizes succeed, so the passes stop at different steps.
    // The 7 is six letters and a terminator.
    g_shell_fakes.alloc_fails_for = [failing](std::uint32_t size) { return size == failing; };
    expect_game_end([] { generate(); });
    ASSERT_EQ(g_service_fakes.fatals.size(), 1u) << failing;
    EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
  }
}

// One planet made with its neighbours faked: its own draws, flags, name and
// moons.
class PlanetGenerate : public BodyGenerator {
 protected:
  void SetUp() override {
    BodyGenerator::SetUp();
    fake_neighbour(GameFn::planet_roll_kind, [](const NeighbourCall&) { return 3u; });
    fake_neighbour(GameFn::moon_roll_kind, [](const NeighbourCall&) { return 9u; });
    system().planet_count().set(3);
    system().planets().set(kPlanets);
    // One 16-bit store fills two neighbouring bytes: the low byte sets the next planet number to
    // 1, and the high byte, at the following address, sets the moon allowance to 10.
    wr16(kNextPlanetNumber, 0x0A01);
  }

  void make(std::int32_t index, std::vector<std::uint32_t> draws) {
    script_draws(std::move(draws));
    clear_neighbour_calls();
    planet(index).index().set(index);
    // The flag is set beforehand because planet_generate has to replace the flags: the moon test
    // then expects just the rolled flag or none.
    planet(index).flags().set(kBodyPicked);
    crt_srand(555);
    game_call<GameFn::planet_generate>(kRecords, planet(index).address());
  }

  static constexpr std::uint32_t kPlanets = 0x00320000;
};

TEST_F(PlanetGenerate, MoonsComeFromChainedDrawsWithinTheAllowance) {
  struct Case {
    std::uint8_t allowance;
    std::uint8_t system_flags;
    std::vector<std::uint32_t> draws;  // value, rolled flag, moons
    std::int32_t moons;
    std::uint8_t flags;
  };
  // A flag draw of 60 or more sets kBodyRolled. A moon draw below 60 gives the first moon, 64 and
  // 78 add a second and a third, and 86 is too low for the fourth that 99 gives. The total is then
  // cut to the allowance: {99, 99, 99} with 3 left makes three moons, not four. With an allowance
  // of 0 no moon draw is scripted, and kSystemHasFeature ends the chain after one moon.
  const std::vector<Case> cases = {
      {10, 0, {7, 59, 60}, 0, 0},
      {10, 0, {7, 60, 59, 63}, 1, kBodyRolled},
      {10, 0, {7, 0, 0, 64, 77}, 2, 0},
      {10, 0, {7, 0, 0, 64, 78, 86}, 3, 0},
      {10, 0, {7, 0, 0, 99, 99, 99}, 4, 0},
      {3, 0, {7, 0, 0, 99, 99, 99}, 3, 0},
      {0, 0, {7, 0}, 0, 0},
      {10, kSystemHasFeature, {7, 0, 0}, 1, 0},
  };
  for (const Case& test : cases) {
    wr8(kMoonAllowance, test.allowance);
    system().flags().set(test.system_flags);
    std::vector<std::uint32_t> draws = test.draws;
    for (std::int32_t k = 0; k < test.moons; ++k) draws.push_back(0);  // moon distances
    make(1, draws);
    const PlanetRecord body = planet(1);
    EXPECT_EQ(body.moon_count().get(), test.moons) << int{test.allowance};
    EXPECT_EQ(body.moons().get() != 0, test.moons != 0);
    EXPECT_EQ(body.flags().get(), test.flags);
    EXPECT_EQ(body.seed().get(), 7u);
    EXPECT_EQ(body.number().get(), 1);
    EXPECT_EQ(body.kind().get(), 3);
    EXPECT_EQ(rd8(kNextPlanetNumber), 2);
    // The number has moved on to 2, so it is put back for the next case to be numbered 1 again.
    wr8(kNextPlanetNumber, 1);
    EXPECT_EQ(static_cast<std::int8_t>(rd8(kMoonAllowance)), test.allowance - test.moons);
    EXPECT_EQ(calls_of(GameFn::moon_roll_kind).size(), static_cast<std::size_t>(test.moons));
  }
}

// The planet's name is the system's display name, else its name, else the
// unnamed text, then the separator and the numeral of its index; a moon's
// is the planet's name, the separator unless that ends in X, V or I, and its
// suffix. Each moon's value is a library draw.
TEST_F(PlanetGenerate, NamesAndMoonValues) {
  struct Case {
    std::int32_t index;
    std::uint32_t display, name;
    const char* planet;
    const char* first_moon;
  };
  const std::vector<Case> cases = {
      {0, 0, text("Vela"), "Vela I", "Vela Ia"},
      {1, 0, text("Vela"), "Vela 2", "Vela 2-a"},
      {4, text("Nova"), text("Vela"), "Nova V", "Nova Va"},
      {9, 0, 0, " X", " Xa"},
      {8, 0, text(std::string(200, 'n')), nullptr, nullptr},
  };
  for (const Case& test : cases) {
    wr8(kMoonAllowance, 10);
    system().display_name().set(test.display);
    system().name().set(test.name);
    // After the value and the flag, 0 gives a first moon, 64 a second, and 0 ends the chain; 10
    // and 20 are the two moons' distance draws.
    make(test.index, {7, 0, 0, 64, 0, 10, 20});
    const PlanetRecord body = planet(test.index);
    const MoonRecord first = nth_record<MoonRecord>(body.moons().get(), 0);
    const MoonRecord second = nth_record<MoonRecord>(body.moons().get(), 1);
    // A null name marks the case of 200 letters. Planet and moon names are both cut at 127
    // characters, which leaves no room for the numeral or the suffix.
    if (test.planet == nullptr) {
      EXPECT_EQ(peek_text(body.name().get()), std::string(127, 'n'));
      EXPECT_EQ(peek_text(first.name().get()), std::string(127, 'n'));
      continue;
    }
    EXPECT_EQ(peek_text(body.name().get()), test.planet);
    EXPECT_EQ(peek_text(first.name().get()), test.first_moon);
    EXPECT_EQ(peek_text(second.name().get()).back(), 'b');
    // The sequence restarts from the seed set in make, which the scripted draws must not have
    // advanced.
    LibraryDraws library(555);
    EXPECT_EQ(first.seed().get(), library.rand());
    EXPECT_EQ(second.seed().get(), library.rand());
    EXPECT_EQ(first.kind().get(), 9);
  }
}

}  // namespace
