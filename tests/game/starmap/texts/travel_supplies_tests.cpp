/*
 * Checks how a journey uses up two supplies and two range counters of the travel state. A speed
 * code selects a consumption rate and an overhead time from guest tables; rate and time give a
 * consumption, which is scaled and taken off the supply. The journey check turns the remaining
 * supplies and the range test into a bit set, the speed search repeats that check for lower codes,
 * and booking a journey writes the new amounts back. Tests of the later stages fake the earlier
 * ones to feed them exact values.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/double_result.h"
#include "game/starmap/texts/travel_journey.h"
#include "game/starmap/texts/travel_supplies.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/starmap/texts/travel_test.h"

namespace {

constexpr std::uint32_t kOverhead = 0x00300000;

class TravelSupplies : public TravelTest {
 protected:
  void SetUp() override {
    TravelTest::SetUp();
    travel().supply2().set(TravelState::kFullSupply2);
    travel().supply1().set(TravelState::kFullSupply1);
    travel().range1().set(1200000);
    travel().range2().set(2000000);
  }

  // The supply number comes first here but last in the guest call, where the code precedes it.
  static std::int32_t left(std::int32_t supply, std::int32_t code, const TravelTime& t) {
    return static_cast<std::int32_t>(game_call_with_time<GameFn::travel_supply_left>(
        t, kTravelState, code, supply));
  }
  static double consumption(std::int32_t rate, const TravelTime& t) {
    return game_call_edx_eax_double<GameFn::travel_time_consumption>(
        kTravelState, rate, t.years, t.months, t.days, t.hours, t.minutes, t.seconds);
  }
  // The guest function writes hours, minutes and seconds to three words in a row; the larger
  // fields are filled with 0 so that the result compares as a whole time.
  static TravelTime overhead(std::int32_t code) {
    game_call<GameFn::travel_speed_overhead>(kTravelState, code, kOverhead, kOverhead + 4,
                                             kOverhead + 8);
    return {0, 0, 0, rds32(kOverhead), rds32(kOverhead + 4), rds32(kOverhead + 8)};
  }
  static std::uint32_t rate(std::int32_t code, std::int32_t supply) {
    return game_call<GameFn::travel_supply_rate>(kTravelState, code, supply);
  }
  static std::uint32_t check(std::int32_t code, const TravelTime& t) {
    return game_call_with_time<GameFn::travel_check_journey>(t, kTravelState, code);
  }
};

TEST_F(TravelSupplies, WithoutConsumptionASupplyIsGivenInHundredThousandthsOfItsFullAmount) {
  EXPECT_EQ(left(1, 500, {}), 100000);
  EXPECT_EQ(left(2, 500, {}), 100000);
  travel().supply1().set(TravelState::kFullSupply1 / 4);
  travel().supply2().set(TravelState::kFullSupply2 / 2);
  EXPECT_EQ(left(1, 3, {}), 25000);
  // Low codes never use supply 2, whatever the time.
  EXPECT_EQ(left(2, 3, {1, 2, 3, 4, 5, 6}), 50000);
  // 10 to the 10th exceeds 32 bits, so the power is a double. Exponents of 0 and below give 1, not
  // a fraction.
  EXPECT_EQ(game_call_edx_eax_double<GameFn::power_of_int>(kTravelState, 10, 10), 1e10);
  for (const std::int32_t exponent : {0, -3})
    EXPECT_EQ(game_call_edx_eax_double<GameFn::power_of_int>(kTravelState, 7, exponent), 1.0);
}

TEST_F(TravelSupplies, RatesComeFromTheTablesOfEachSupplyAndTenthsRaiseThem) {
  // Four layouts are in play: codes from 1 use 16-bit words at code - 1, hundreds use 32-bit words
  // at the hundreds digit, and codes from 900 use 16-bit words at their tens digit, so 947 reads
  // entry 4. The tables for 900 and up start right where a hundreds entry 9 would lie.
  wr16(0x560F34 + 2 * 4, 321);       // supply 1, code 5
  wr32(0x560EFC + 4 * 3, 1000);      // supply 1, hundreds 3
  wr32(0x560EC8 + 4 * 3, 77);        // supply 2, hundreds 3
  wr16(0x560F20 + 2 * 4, 4444);      // supply 1, 940..949
  wr16(0x560EEC + 2 * 4, 5555);      // supply 2, 940..949
  wr32(0x560EC8, 31);                // code 0 reads the word before hundreds 1
  EXPECT_EQ(rate(5, 1), 321u);
  EXPECT_EQ(rate(5, 2), 0u);
  EXPECT_EQ(rate(300, 1), 1000u);
  EXPECT_EQ(rate(300, 2), 77u);
  // t = 1: f x (1 + 2^9); t = 4: f + f x 2^9 / 4.
  EXPECT_EQ(rate(310, 1), 1000u * 513);
  EXPECT_EQ(rate(345, 1), 1000u + 1000u * 512 / 4);
  EXPECT_EQ(rate(947, 1), 4444u);
  EXPECT_EQ(rate(940, 2), 5555u);
  EXPECT_EQ(rate(0, 2), 31u);
}

TEST_F(TravelSupplies, TheOverheadOfACodeIsHoursBelowNineHundredAndUnitsFromThere) {
  wr16(0x560F48 + 2 * 2, 7);         // hundreds 3
  wr16(0x560F58 + 2 * 0, 20334);     // 900..909
  wr16(0x560F58 + 2 * 1, 200);       // 910..919
  wr16(0x560F58 + 2 * 2, 166);       // 920..929
  EXPECT_EQ(overhead(4), (TravelTime{}));
  EXPECT_EQ(overhead(350), (TravelTime{0, 0, 0, 7, 0, 0}));
  // 20334 units: 2 hours and 334 / 167 minutes, never seconds.
  EXPECT_EQ(overhead(900), (TravelTime{0, 0, 0, 2, 2, 0}));
  // An hour takes 10000 units, a minute 167 and a second 3. So 200 units are one minute with 33
  // left, which make 11 seconds, and 166 units stay below a minute and make 55 seconds.
  EXPECT_EQ(overhead(910), (TravelTime{0, 0, 0, 0, 1, 11}));
  EXPECT_EQ(overhead(920), (TravelTime{0, 0, 0, 0, 0, 55}));
}

TEST_F(TravelSupplies, ConsumptionAddsEachPositiveFieldAndIsAtLeastOne) {
  // Minutes and seconds are rounded to whole hours with integer division: 55 / 60 and 1830 / 3600
  // both give 0. The total is 43800 + 7300 + 360 + 20 = 51480.
  EXPECT_EQ(consumption(5, {1, 2, 3, 4, 5, 6}),
            5.0 * 8760 + 5 * 730 * 2 + 5 * 24 * 3 + 4 * 5 + (5 * 5 + 30) / 60 +
                (6 * 5 + 1800) / 3600);
  EXPECT_EQ(consumption(0, {1, 2, 3, 4, 5, 6}), 1.0);
  // A negative field is skipped, not subtracted, so nothing is added and the minimum of 1 applies.
  EXPECT_EQ(consumption(100, {0, -1, 0, 0, 0, 0}), 1.0);
  // The 32-bit products wrap: 0x10000 x 8760 x 0x1000 leaves 0.
  EXPECT_EQ(consumption(0x10000, {0x1000, 0, 0, 0, 0, 0}), 1.0);
}

TEST_F(TravelSupplies, JourneysTakeTheirConsumptionOffTheSupplyByTheScaleOfTheirCode) {
  set_double(0x4F6EE8, 4.0);
  set_double(0x4F6EF0, 100.0);
  set_double(0x4F6EF8, 1000.0);
  set_double(0x4F6F00, 50.0);
  wr16(0x560F34, 10);              // supply 1, code 1
  wr32(0x560EFC + 4 * 2, 8);       // supply 1, hundreds 2 (no overhead)
  // This 32-bit write clears the two 16-bit entries for 900..919, since the table for codes from
  // 900 starts at this address.
  wr32(0x560EFC + 4 * 9 + 0, 0);
  wr16(0x560F20 + 2 * 5, 6);       // supply 1, 950..959
  wr16(0x560F58 + 2 * 5, 3 * 7);   // 950: 7 extra seconds
  // Code 1: 10 x 24 per day over the scale 4: 100000 - 2 days x 60.
  EXPECT_EQ(left(1, 1, {0, 0, 2, 0, 0, 0}), 100000 - 120);
  // Code 200: (10^10 - 8 x 5 hours / 100) / 1000.
  EXPECT_EQ(left(1, 200, {0, 0, 0, 5, 0, 0}), static_cast<std::int32_t>((1e10 - 0.4) / 1000));
  // Code 950: (10^3 - consumption) x 50, the overhead's seconds added.
  EXPECT_EQ(left(1, 950, {0, 0, 0, 1, 0, 0}),
            static_cast<std::int32_t>((1000.0 - (6 + (7 * 6 + 1800) / 3600)) * 50));
}

TEST_F(TravelSupplies, ARangeBitIsSetWhenTheDistanceReachesItsCounterExactly) {
  std::vector<double> distances;
  double next = 0;
  // The fake returns whatever next holds at the time of the call, so the helper below must set it
  // first.
  fake_neighbour(GameFn::travel_distance_for_time, [&next](const NeighbourCall&) {
    return edx_eax_result(next);
  });
  const auto bits = [&next](double distance) {
    next = distance;
    return game_call_with_time<GameFn::travel_check_range>(TravelTime{}, kTravelState, 500);
  };
  // The distance is compared unrounded, so half a unit below the counter sets no bit. Negative
  // distances and NaN set none either.
  EXPECT_EQ(bits(1199999.5), 0u);
  EXPECT_EQ(bits(1200000.0), kJourneyReachesRange1);
  EXPECT_EQ(bits(2000000.0), kJourneyReachesRange1 | kJourneyReachesRange2);
  EXPECT_EQ(bits(-5e7), 0u);
  EXPECT_EQ(bits(std::numeric_limits<double>::quiet_NaN()), 0u);
}

TEST_F(TravelSupplies, LowCodesCheckOnlySupplyOneAndHighCodesEverything) {
  // A supply left of exactly 0 counts as exhausted, just like the negative value for supply 2.
  fake_neighbour(GameFn::travel_supply_left_1, 0);
  fake_neighbour(GameFn::travel_supply_left_2, static_cast<std::uint32_t>(-3));
  fake_neighbour(GameFn::travel_check_range, kJourneyReachesRange2);
  EXPECT_EQ(check(10, {0, 0, 1, 0, 0, 0}), kJourneyExhaustsSupply1);
  EXPECT_TRUE(calls_among({GameFn::travel_supply_left_2, GameFn::travel_check_range}).empty());
  EXPECT_EQ(check(100, {0, 0, 1, 0, 0, 0}),
            kJourneyExhaustsSupply1 | kJourneyExhaustsSupply2 | kJourneyReachesRange2);
  EXPECT_EQ(game_call<GameFn::travel_state_all_set>(kTravelState), 1u);
  // One counter at 0 is enough to make the answer 0.
  travel().range2().set(0);
  EXPECT_EQ(game_call<GameFn::travel_state_all_set>(kTravelState), 0u);
  EXPECT_EQ(game_call<GameFn::return_32767>(), 32767u);
}

TEST_F(TravelSupplies, TheLowerSpeedSearchStepsDownAndNeverReturnsItsStart) {
  std::vector<std::int32_t> tried;
  // No code equals -1, so at first the fake rejects every speed and the search has to run to its
  // end at 0.
  std::int32_t accepted = -1;
  fake_neighbour(GameFn::travel_check_journey, [&](const NeighbourCall& call) {
    tried.push_back(static_cast<std::int32_t>(call.arguments[1]));
    return static_cast<std::int32_t>(call.arguments[1]) == accepted ? 0u : 4u;
  });
  const auto lower = [](std::int32_t code) {
    return static_cast<std::int32_t>(
        game_call<GameFn::travel_find_lower_speed>(kTravelState, code, 1000.0));
  };
  EXPECT_EQ(lower(950), 0);
  EXPECT_EQ(tried, (std::vector<std::int32_t>{940, 930, 920, 910, 900, 800, 700, 600, 500, 400,
                                              300, 200, 100, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
  tried.clear();
  EXPECT_EQ(lower(4), 0);
  EXPECT_EQ(tried, (std::vector<std::int32_t>{3, 2, 1, 0}));
  tried.clear();
  EXPECT_EQ(lower(150), 0);
  // 150 is cut to 100, and the step below 100 is code 10; neither 140 nor 100 is tried.
  EXPECT_EQ(tried.front(), 10);
  // Cut to whole hundreds, 720 goes on at 600.
  accepted = 600;
  EXPECT_EQ(lower(720), 600);
  accepted = 950;
  tried.clear();
  // Even if the check would accept 950, the search starts one step below it.
  EXPECT_NE(lower(950), 950);
  EXPECT_EQ(tried.front(), 940);
}

TEST_F(TravelSupplies, ABookedJourneyTakesItsSuppliesAndDistanceOffTheState) {
  set_double(0x4F6F58, 20000.0);
  set_double(0x4F6F60, 1000.0);
  set_double(0x4F6F68, 2000.0);
  std::uint32_t verdict = 8;
  fake_neighbour(GameFn::travel_check_journey, [&verdict](const NeighbourCall&) { return verdict; });
  fake_neighbour(GameFn::travel_supply_left_1, 90000);
  fake_neighbour(GameFn::travel_supply_left_2, 40000);
  fake_neighbour(GameFn::travel_distance_for_time,
                 [](const NeighbourCall&) { return edx_eax_result(1000.75); });
  // A nonzero verdict is handed back and supply 1 keeps its full amount.
  EXPECT_EQ(game_call<GameFn::travel_apply_journey>(kTravelState, 500, 5000.0), 8u);
  EXPECT_EQ(travel().supply1().get(), TravelState::kFullSupply1);
  verdict = 0;
  EXPECT_EQ(game_call<GameFn::travel_apply_journey>(kTravelState, 500, 5000.0), 0u);
  // The remaining supplies replace the old amounts after scaling, giving 1800000 and 80000, while
  // the ranges are reduced by the distance. 1000.75 is taken off as 1001, so the fraction is not
  // simply cut.
  EXPECT_EQ(travel().supply1().get(), 90000 * 20);
  EXPECT_EQ(travel().supply2().get(), 40000 * 2);
  EXPECT_EQ(travel().range1().get(), 1200000 - 1001);
  EXPECT_EQ(travel().range2().get(), 2000000 - 1001);
}

}  // namespace
