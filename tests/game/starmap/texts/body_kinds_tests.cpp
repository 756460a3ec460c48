/*
 * Tests the rules that turn draws and distances into planets and moons: distance zones, light
 * times, spacing, the kind of a body, the rows it takes and whether it is marked. The records lie
 * at fixed places in guest memory, and scripted draws let a case pin one path by its numbers. A
 * planet's kind is tested in two halves: a chain of draws yields a wanted and an alternative kind,
 * and a separate fit chooses by the rows left.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/random_numbers.h"
#include "game/records/world_records.h"
#include "game/starmap/texts/body_kinds.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/starmap/texts/worldtext_test.h"

namespace {

class BodyKinds : public WorldTextTest {
 protected:
  static constexpr std::uint32_t kPlanet = kRecords + 0x100;
  static constexpr std::uint32_t kMoons = kRecords + 0x200;

  static SystemEntry system() { return SystemEntry(kRecords); }
  static PlanetRecord planet() { return PlanetRecord(kPlanet); }

  // `distance_zone` answers `zone`; the kind rolls see it.
  void zone_is(std::int32_t zone) {
    // The zone is captured by value, so the fake still works after this method returns. A negative
    // zone travels as its 32-bit pattern: -3 arrives as 0xFFFFFFFD.
    fake_neighbour(GameFn::distance_zone,
                   [zone](const NeighbourCall&) { return static_cast<std::uint32_t>(zone); });
  }
};

TEST_F(BodyKinds, TheZoneDivisorFollowsTheClass) {
  struct Case {
    std::int32_t class_code;
    std::uint32_t divisor;
  };
  // The top bit is set, so only an unsigned division gives the expected quotient; for class 5 that
  // is 0xF0000000 / 4096 = 0xF0000. Classes are tested on both sides of each step, and 0x10005 has
  // to act as 5, its low 16 bits.
  constexpr std::uint32_t kDistance = 0xF0000000;
  for (const Case& test :
       {Case{-40, 4096}, Case{5, 4096}, Case{6, 2560}, Case{15, 2560}, Case{16, 1536},
        Case{25, 1536}, Case{26, 768}, Case{35, 768}, Case{36, 512}, Case{45, 512}, Case{46, 384},
        Case{55, 384}, Case{56, 128}, Case{0x10005, 4096}, Case{0x7FFF, 128}}) {
    EXPECT_EQ(game_call<GameFn::distance_zone>(test.class_code, kDistance),
              kDistance / test.divisor)
        << test.class_code;
  }
}

TEST_F(BodyKinds, LightTimesBecomeDistancesOf498SecondsWithTenFractionBits) {
  // Arguments run seconds, minutes, hours. The total is scaled before the division and the
  // fraction is dropped: one hour is 3600 * 1024 / 498 = 7402.
  EXPECT_EQ(game_call<GameFn::light_time_to_distance>(0, 0, 1), 3600u * 1024 / 498);
  EXPECT_EQ(game_call<GameFn::light_time_to_distance>(498, 0, 0), 1024u);
  EXPECT_EQ(game_call<GameFn::light_time_to_distance>(59, 59, 2), 10799u * 1024 / 498);
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::light_time_to_distance>(-498, 0, 0)),
            -1024);
}

TEST_F(BodyKinds, APlanetsDistanceIsItsBaseTimesItsFactorInTenthsOfSeconds) {
  struct Case {
    std::int32_t base, number;
    std::uint16_t factor;
    std::int32_t hours, minutes, seconds;
  };
  // Base times factor is in tenths of a second: 250 * 387 = 96750 gives 9675 s, or 2 h 41 min 15
  // s. In the third case 59649 hours do not fit a signed 16-bit field and read back as 59649 -
  // 65536 = -5887, while minutes and seconds are unaffected.
  const std::vector<Case> cases = {
      {250, 3, 387, 2, 41, 15},          // 9675 s
      {-250, 3, 387, -2, -41, -15},      // truncated toward zero
      {32767, 0, 65535, -5887, 35, 34},  // 214738534 s: hours cut to 16 bits
      {0x10007, 9, 10, 0, 0, 7},         // only the base's low word
  };
  for (const Case& test : cases) {
    wr16(kSpacingFactors + 2 * static_cast<std::uint32_t>(test.number), test.factor);
    const BodyDistance distance(kRecords);
    EXPECT_EQ(static_cast<std::int32_t>(
                  game_call<GameFn::body_distance_time>(kRecords, test.base, test.number)),
              test.seconds);
    EXPECT_EQ(distance.hours().get(), test.hours) << test.base;
    EXPECT_EQ(distance.minutes().get(), test.minutes) << test.base;
    EXPECT_EQ(distance.seconds().get(), test.seconds) << test.base;
  }
}

// A moon lies k gaps and a drawn part of a gap beyond its planet; the gap is
// nine tenths of a quarter of the way to the next planet, 63 at most.
TEST_F(BodyKinds, AMoonsDistanceIsGapsBeyondItsPlanet) {
  struct Case {
    std::int32_t number;
    std::uint16_t next_factor;  // the next planet's factor, for base 10
    std::int32_t moon;
    std::uint32_t half;  // the half gap the draw is asked for
  };
  // The planet lies at 100 s.
  const std::vector<Case> cases = {
      {2, 300, 2, 22},   // next at 300 s: 200 - 20 = 180, / 4 = 45
      {14, 300, 1, 31},  // planet number 14: a gap of 63
      {2, 100, 0, 31},   // the next at the same distance: 0 becomes 63
      {2, 50, 1, 31},    // a next planet nearer: the unsigned gap is too wide
      {2, 400, 3, 31},   // 270 / 4 = 67, above 63
      {2, 380, 3, 31},   // 252 / 4 = 63
  };
  for (const Case& test : cases) {
    // With base 10 a factor equals the distance in seconds, because the product is in tenths.
    wr16(kSpacingFactors + 2 * static_cast<std::uint32_t>(test.number + 1), test.next_factor);
    script_draws({5});
    clear_neighbour_calls();
    game_call<GameFn::moon_distance_time>(40, 1, 0, test.number, 10, test.moon, kRecords);
    EXPECT_EQ(draws_asked(), std::vector<std::uint32_t>{test.half}) << test.next_factor;
    // The draw's limit is half the gap rounded down, so 22 stands for 45 and 31 for 63. The first
    // case makes 100 + 2 * 45 + 5 + 22 = 217 s. In a gap of 45 the drawn part runs from 22 to 44,
    // which stays below one gap and keeps the moons in order.
    const std::uint32_t gap = test.half == 22 ? 45 : 63;
    const std::uint32_t total = 100 + static_cast<std::uint32_t>(test.moon) * gap + 5 + test.half;
    EXPECT_EQ(BodyDistance(kRecords).total_seconds(), static_cast<std::int32_t>(total));
    EXPECT_EQ(BodyDistance(kRecords).hours().get(), 0);
  }
}

TEST_F(BodyKinds, KindRowsAreTwoFourOrSix) {
  // Kinds below 0 and above 15 are included to show that they get four rows.
  for (std::int32_t kind = -2; kind < 18; ++kind) {
    const std::uint32_t rows = kind >= 8 && kind <= 11 ? 2 : kind == 14 || kind == 15 ? 6 : 4;
    EXPECT_EQ(game_call<GameFn::body_kind_rows>(kind), rows) << kind;
  }
}

// Each zone's chain of draws and the pair of kinds it ends in.
TEST_F(BodyKinds, APlanetsKindPairComesFromItsZonesChainOfDraws) {
  struct Case {
    std::int32_t zone;
    bool special;  // class above 25 with a marked planet
    std::vector<std::uint32_t> draws;
    std::int32_t wanted, alternative;
  };
  // A chain stops at the first draw that reaches its limit. In zone 9, {49, 79, 89, 94, 97} misses
  // 50, 80, 90 and 95 and then reaches 97, which wants 15 with 1 as the alternative; at 96 a
  // further draw of 0, 1 or 2 chooses. Zones of 0 or less start with a limit of 47, zones 1 to 3
  // with 45.
  const std::vector<Case> cases = {
      {0, false, {47}, 9, 8},
      {-3, false, {46, 64}, 8, 8},
      {0, false, {46, 65}, 6, 9},
      {1, false, {45}, 2, 10},
      {3, true, {45}, 12, 10},
      {2, true, {44, 89, 93}, 13, 10},
      {2, false, {44, 89, 93}, 2, 10},
      {2, true, {44, 89, 92, 0}, 3, 10},
      {2, true, {44, 89, 92, 2}, 5, 10},
      {2, true, {44, 90, 0}, 2, 10},
      {2, true, {44, 90, 1}, 10, 8},
      {2, true, {44, 90, 2}, 8, 8},
      {4, false, {50}, 1, 11},
      {4, false, {49, 80}, 0, 11},
      {9, false, {49, 79, 90}, 8, 8},
      {9, false, {49, 79, 89, 95}, 11, 8},
      {9, false, {49, 79, 89, 94, 97}, 15, 1},
      {9, false, {49, 79, 89, 94, 96, 0}, 7, 11},
      {9, false, {49, 79, 89, 94, 96, 1}, 14, 0},
      {9, false, {49, 79, 89, 94, 96, 2}, 8, 8},
      {0x10000, false, {47}, 9, 8},  // the zone's low 16 bits: 0
  };
  // The fit answers the wanted kind, so the rows left play no part and the recorded call shows
  // both kinds of the pair.
  fake_neighbour(GameFn::body_fit_kind,
                 [](const NeighbourCall& call) { return call.arguments[2]; });
  for (const Case& test : cases) {
    zone_is(test.zone);
    // The flag is set in each case, so the class alone, 26 against 25, decides about the special
    // kinds. The last check turns this round with class 40 and no flag.
    system().class_code().set(test.special ? 26 : 25);
    system().flags().set(kSystemHasMarkedPlanet);
    script_draws(test.draws);
    clear_neighbour_calls();
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::planet_roll_kind>(kRecords, kPlanet)),
              test.wanted);
    const std::vector<NeighbourCall> fits = calls_of(GameFn::body_fit_kind);
    ASSERT_EQ(fits.size(), 1u);
    EXPECT_EQ(fits[0].arguments[2], static_cast<std::uint32_t>(test.wanted)) << test.draws.size();
    EXPECT_EQ(fits[0].arguments[3], static_cast<std::uint32_t>(test.alternative))
        << test.zone << " " << test.draws.size();
    EXPECT_EQ(draws_asked().size(), test.draws.size());
  }
  // Without the marked-planet flag a class above 25 has no special kinds.
  zone_is(1);
  system().class_code().set(40);
  system().flags().set(0);
  script_draws({45});
  EXPECT_EQ(game_call<GameFn::planet_roll_kind>(kRecords, kPlanet), 2u);
}

// The wanted kind when its rows fit the planet's share of the rows left,
// else the alternative, else kind 8; the first planet always gets its wanted
// kind. Too few rows end the game.
TEST_F(BodyKinds, TheKindIsFittedToTheRowsLeft) {
  struct Case {
    std::int8_t rows;
    std::int32_t count, index, wanted, alternative;
    std::int32_t kind;  // -1: the game ends with `message`
    std::int8_t rows_left;
    std::uint32_t message;
  };
  // The planets left include the current one. With three or more, two rows are held back for each
  // and half of the rest is the share: 14 rows and three planets give (14 - 6) / 2 = 4, too little
  // for kind 15 with 6 rows but enough for kind 1 with 4, so 10 rows remain.
  const std::vector<Case> cases = {
      {34, 10, 0, 14, 0, 14, 28, 0},     // the first planet
      {6, 2, 1, 15, 8, 15, 0, 0},        // the last planet takes all
      {8, 3, 1, 14, 0, 0, 4, 0},         // two left: half the rows, 4
      {10, 5, 2, 14, 0, 8, 8, 0},        // (10 - 6) / 2 = 2: neither fits
      {14, 4, 1, 15, 1, 1, 10, 0},       // (14 - 6) / 2 = 4
      {14, 4, 1, 9, 1, 9, 12, 0},        //
      {0, 1, 0, 8, 8, -1, 0, 0x4F6639},  // no rows
      {-4, 1, 0, 8, 8, -1, 0, 0x4F6639},
      {5, 6, 3, 8, 8, -1, 0, 0x4F6649},  // 5 / 2 below the 3 remaining
      {7, 6, 3, 8, 8, -1, 0, 0x4F6659},  // (7 - 6) / 2 below 2
  };
  for (const Case& test : cases) {
    g_service_fakes = {};
    // The count is a signed byte: -4 is stored as 0xFC and has to end the game just as 0 does.
    wr8(kBodyRowsLeft, static_cast<std::uint8_t>(test.rows));
    system().planet_count().set(test.count);
    planet().index().set(test.index);
    if (test.kind < 0) {
      expect_game_end([&] {
        game_call<GameFn::body_fit_kind>(kRecords, kPlanet, test.wanted, test.alternative);
      });
      EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{1, test.message, 0xFFFFFFFF}}));
      continue;
    }
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::body_fit_kind>(
                  kRecords, kPlanet, test.wanted, test.alternative)),
              test.kind)
        << int{test.rows} << " " << test.index;
    EXPECT_EQ(static_cast<std::int8_t>(rd8(kBodyRowsLeft)), test.rows_left);
  }
}

TEST_F(BodyKinds, AMoonsKindFollowsItsZoneAndItsPlanetsKind) {
  struct Case {
    std::int32_t zone, planet_kind;
    std::vector<std::uint32_t> draws;
    std::int32_t kind;
  };
  // An empty list of draws means that zone and planet kind settle the moon's kind: in zone 0 a
  // planet of kind 5 gives 8, while kind 6 draws and gives 9 at 47. In zone 4 a planet of kind 1
  // draws again after 89, where 0 gives 11 and 1 gives 7.
  const std::vector<Case> cases = {
      {0, 6, {46}, 8},    {-1, 6, {47}, 9},    {0, 5, {}, 8},   {1, 2, {1}, 8},   {3, 13, {0}, 10},
      {2, 12, {1}, 8},    {2, 6, {}, 8},       {4, 0, {50}, 1}, {5, 14, {49}, 8}, {4, 15, {99}, 1},
      {4, 1, {89, 1}, 7}, {4, 1, {89, 0}, 11}, {4, 1, {90}, 8}, {4, 7, {}, 8},
  };
  for (const Case& test : cases) {
    zone_is(test.zone);
    script_draws(test.draws);
    clear_neighbour_calls();
    EXPECT_EQ(static_cast<std::int32_t>(
                  game_call<GameFn::moon_roll_kind>(kRecords, 1, 2, 3, test.planet_kind)),
              test.kind)
        << test.zone << " " << test.planet_kind;
    EXPECT_EQ(draws_asked().size(), test.draws.size());
  }
}

// The roll by kind; a planet with moons answers its first moon's roll. The
// generator is then seeded with the first draw, whatever the call drew.
TEST_F(BodyKinds, MarkingRollsByKindAndReseedsFromTheFirstDraw) {
  struct Case {
    std::int32_t mode, kind, moons;
    std::vector<std::uint32_t> draws;
    std::uint32_t result;
    bool planet_marked, moon_marked;
  };
  // Mode 0 and kind 12 mark without a second draw. Other kinds have their own limits, such as 50
  // for kind 15. Kind 13 with moons marks the planet and rolls for the first moon, so at 94 the
  // answer is 0 although the planet is marked.
  const std::vector<Case> cases = {
      {0, 3, 1, {4321}, 1, true, false},      {1, 12, 0, {4321}, 1, true, false},
      {1, 13, 2, {4321, 95}, 1, true, true},  {1, 13, 2, {4321, 94}, 0, true, false},
      {1, 15, 0, {4321, 50}, 1, true, false}, {1, 15, 0, {4321, 49}, 0, false, false},
      {1, 7, 0, {4321, 80}, 1, true, false},  {1, 0, 0, {4321, 79}, 0, false, false},
      {1, 10, 0, {4321, 90}, 1, true, false}, {1, 6, 0, {4321, 89}, 0, false, false},
      {1, 3, 0, {4321, 95}, 1, true, false},  {1, 11, 1, {4321, 94}, 0, false, false},
  };
  for (const Case& test : cases) {
    planet().kind().set(static_cast<std::int8_t>(test.kind));
    // A flag set beforehand shows that marking adds its bit and keeps this one.
    planet().flags().set(kBodyRolled);
    planet().moon_count().set(test.moons);
    planet().moons().set(test.moons != 0 ? kMoons : 0);
    MoonRecord(kMoons).flags().set(0);
    script_draws(test.draws);
    clear_neighbour_calls();
    EXPECT_EQ(game_call<GameFn::body_roll_marked>(kPlanet, test.mode), test.result) << test.kind;
    std::vector<std::uint32_t> asked = {65535};
    if (test.draws.size() > 1) asked.push_back(99);
    EXPECT_EQ(draws_asked(), asked) << test.kind;
    EXPECT_EQ(planet().flags().get(), kBodyRolled | (test.planet_marked ? kBodyMarked : 0));
    EXPECT_EQ(MoonRecord(kMoons).flags().get(), test.moon_marked ? kBodyMarked : 0);
    EXPECT_EQ(crt_random_seed(), 4321u);
  }
}

TEST_F(BodyKinds, TheTwoRollsWithoutCallers) {
  struct FourWay {
    std::vector<std::uint32_t> draws;
    std::uint32_t result;
  };
  // A first draw below 20 leads to 0 or 1, split at 82; from 20 on it leads to 2 or 3, split at
  // 98.
  for (const FourWay& test :
       {FourWay{{19, 81}, 0}, FourWay{{0, 82}, 1}, FourWay{{20, 97}, 2}, FourWay{{99, 98}, 3}}) {
    script_draws(test.draws);
    EXPECT_EQ(game_call<GameFn::roll_four_way>(), test.result);
  }
  struct Chance {
    std::int32_t case_number, selector;
    std::uint32_t draw;
    std::uint8_t result;
  };
  // Case 7 with selector 1 succeeds at 95 and fails at 94. Selector 0x10000 has a low half of 0,
  // so it does not count as 1 and 80 is enough. Only the low byte of the answer is compared.
  for (const Chance& test : {Chance{0, 0, 60, 1}, Chance{0, 0, 59, 0}, Chance{1, 0, 40, 1},
                             Chance{1, 1, 39, 0}, Chance{2, 0, 80, 1}, Chance{-1, 0, 79, 0},
                             Chance{7, 1, 95, 1}, Chance{7, 1, 94, 0}, Chance{7, 0x10000, 80, 1}}) {
    script_draws({test.draw});
    EXPECT_EQ(game_call<GameFn::roll_chance_by_case>(test.case_number, test.selector) & 0xFF,
              test.result)
        << test.case_number << " " << test.draw;
  }
}

}  // namespace
