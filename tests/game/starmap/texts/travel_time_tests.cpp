/*
 * Checks the conversion between distance and travel time in both directions, and the unit split
 * beneath it. Expected times come partly from fixed values and partly from a reference that
 * repeats the conversion in long double and rounds to double after each step, so that results can
 * be compared exactly. Each test sets the speed entry and scales it needs before converting, since
 * the guest code reads them from memory.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "game/binding/double_result.h"
#include "game/starmap/texts/travel_time.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/starmap/texts/travel_test.h"

namespace {

constexpr std::uint32_t kShortScale = 0x4F6EE0;
constexpr std::uint32_t kDayScale = 0x4F6ED8;
constexpr std::uint32_t kCounts = 0x00300000;
// The value x87 stores when a conversion to a 32-bit integer is invalid, such as for infinity.
constexpr std::int32_t kIndefinite = INT32_MIN;

class TravelTimes : public TravelTest {
 protected:
  void SetUp() override {
    TravelTest::SetUp();
    set_double(kShortScale, 3.0);
    set_double(kDayScale, 3.0);
  }
};

// The reference: a split of `value` into whole units by the same rules, in
// long double with a double store after each step.
void reference_split(double& value, std::int32_t unit, std::int32_t& count) {
  // The count is truncated first and then taken off the value, so the fraction stays in the rest
  // for the next smaller unit.
  count = static_cast<std::int32_t>(std::trunc(static_cast<long double>(value) / unit));
  value = static_cast<double>(value - static_cast<long double>(unit) * count);
}

TravelTime reference_time(std::uint32_t speed, double distance, double short_scale,
                          double day_scale) {
  TravelTime time;
  // Clock units are 11415 to the hour, 190 to the minute and 3 to the second. What remains below a
  // second is dropped.
  const auto clock = [&time](double part) {
    if (part >= 11415) reference_split(part, 11415, time.hours);
    if (part >= 190) reference_split(part, 190, time.minutes);
    reference_split(part, 3, time.seconds);
  };
  // A distance below the speed goes straight to the clock fields with the short scale. Otherwise
  // years, months and days are split off first, at 10000, 833 and 27 units.
  if (speed > distance) {
    clock(static_cast<double>(static_cast<long double>(distance) * short_scale / speed));
  } else {
    double units = static_cast<double>(static_cast<long double>(distance) / speed);
    if (units >= 10000) reference_split(units, 10000, time.years);
    if (units >= 833) reference_split(units, 833, time.months);
    reference_split(units, 27, time.days);
    // The rest is recomputed from the distance and the whole days covered, not taken from the
    // units left over, because the two can differ in rounding. If nothing is left, the clock
    // fields stay 0.
    const auto covered = static_cast<double>(static_cast<long double>(speed) *
                                             (time.years * 10000 + time.months * 833 + time.days * 27));
    if (covered < distance)
      clock(static_cast<double>(static_cast<long double>(distance - covered) * day_scale / speed));
  }
  // Each limit is subtracted at most once. That suffices for seconds, which reach 63 at most (189
  // / 3), but hours have no upper bound from the split: 100 hours become one day and 76 hours.
  // Going from seconds upward lets a carry reach the next field before that field is tested.
  const auto carry = [](std::int32_t& field, std::int32_t limit, std::int32_t& into) {
    if (field >= limit) field -= limit, ++into;
  };
  carry(time.seconds, 60, time.minutes);
  carry(time.minutes, 60, time.hours);
  carry(time.hours, 24, time.days);
  carry(time.days, 30, time.months);
  carry(time.months, 12, time.years);
  return time;
}

// The counts are written even when they are 0: the big count holds 99 before the second call and
// must be cleared by it. The return value is the truncated rest, so 47.5 answers 1.
TEST_F(TravelTimes, SplittingBelowTheSmallUnitCountsNothingAndAnswersTheTruncatedValue) {
  EXPECT_EQ(game_call<GameFn::travel_split_units>(kTravelState, 2.75, 10, 5, 3, kCounts,
                                                  kCounts + 4, kCounts + 8),
            2u);
  EXPECT_EQ(rd32(kCounts), 0u);
  EXPECT_EQ(rd32(kCounts + 4), 0u);
  EXPECT_EQ(rd32(kCounts + 8), 0u);
  // From the medium unit on, the big count stays 0; 47 = 4 x 10 + 2 x 3 + 1.
  wr32(kCounts, 99);
  EXPECT_EQ(game_call<GameFn::travel_split_units>(kTravelState, 47.5, 50, 10, 3, kCounts,
                                                  kCounts + 4, kCounts + 8),
            1u);
  EXPECT_EQ(rds32(kCounts), 0);
  EXPECT_EQ(rds32(kCounts + 4), 4);
  EXPECT_EQ(rds32(kCounts + 8), 2);
  // Exactly one unit counts as one.
  struct Exact {
    double value;
    std::int32_t big, medium, small;
  };
  for (const Exact c : {Exact{50.0, 1, 0, 0}, Exact{10.0, 0, 1, 0}}) {
    EXPECT_EQ(game_call<GameFn::travel_split_units>(kTravelState, c.value, 50, 10, 3, kCounts,
                                                    kCounts + 4, kCounts + 8),
              0u)
        << c.value;
    EXPECT_EQ(rds32(kCounts), c.big) << c.value;
    EXPECT_EQ(rds32(kCounts + 4), c.medium) << c.value;
    EXPECT_EQ(rds32(kCounts + 8), c.small) << c.value;
  }
}

// The distance has no influence here, not even a distance of 0.
TEST_F(TravelTimes, SpeedCodeZeroTakesNineHundredNinetyNineYears) {
  for (const double distance : {0.0, 5.0, 1e12})
    EXPECT_EQ(time_for(0, distance), (TravelTime{999, 0, 0, 0, 0, 0})) << distance;
}

TEST_F(TravelTimes, ConversionsMatchTheExtendedPrecisionReference) {
  struct Case {
    std::int32_t code;
    std::uint32_t speed;
    double distance;
  };
  set_double(kShortScale, 24135.5);
  set_double(kDayScale, 3.1e5);
  for (const Case& test : {Case{3, 1000, 0.0}, Case{3, 1000, 999.75}, Case{3, 1000, 1.0},
                           Case{450, 7, 123456.789}, Case{450, 7, 1e9}, Case{990, 3, 86.5},
                           Case{990, 40000, 7.77e11}}) {
    if (test.code <= 10) {
      set_low_speed(test.code, test.speed);
    } else {
      // The table has ten entries per hundred, starting at code 100: 450 is entry 35 and 990 is
      // entry 89.
      set_high_speed((test.code / 100 - 1) * 10 + test.code % 100 / 10, test.speed);
    }
    EXPECT_EQ(time_for(test.code, test.distance),
              reference_time(test.speed, test.distance, 24135.5, 3.1e5)) << test.code << " " << test.distance;
  }
  // A distance below one speed unit sets only the clock fields.
  set_low_speed(3, 1000);
  // 999.75 at speed 1000 with the scale 24135.5 is about 24129 clock units, a little over two
  // hours.
  const TravelTime short_journey = time_for(3, 999.75);
  EXPECT_EQ(short_journey.years + short_journey.months + short_journey.days, 0);
  EXPECT_NE(short_journey.hours, 0);
}

TEST_F(TravelTimes, EachFieldIsCarriedOnceFromSecondsToMonths) {
  set_double(kShortScale, 1000.0);
  set_double(kDayScale, 1.0);
  set_low_speed(1, 1000);
  // A clock rest of 189 units is 63 seconds: 3 seconds and a minute.
  EXPECT_EQ(time_for(1, 189.0), (TravelTime{0, 0, 0, 0, 1, 3}));
  set_low_speed(1, 1);
  // 12 months and 3 units: a year, and 1 second from the rest below a day.
  EXPECT_EQ(time_for(1, 9999.0), (TravelTime{1, 0, 0, 0, 0, 1}));
  // 30 days and 22 units: a month and 7 seconds.
  EXPECT_EQ(time_for(1, 832.0), (TravelTime{0, 1, 0, 0, 0, 7}));
  // 23 hours, 59 minutes, 63 seconds: one carry each, so 24 hours become a
  // day and nothing more moves.
  set_low_speed(1, 1000000);
  set_double(kShortScale, 1000000.0);
  // Scale and speed are equal, so the distance itself, 273944, is the number of clock units.
  const double rest = 23 * 11415 + 59 * 190 + 189;
  EXPECT_EQ(time_for(1, rest), (TravelTime{0, 0, 1, 0, 0, 3}));
}

TEST_F(TravelTimes, CodesOfOneTenthShareTheirTableEntryAndCodeThousandReadsTheLowTable) {
  set_high_speed(0, 1000);
  set_high_speed(89, 2000);
  set_low_speed(1, 4000);
  // A distance of 1 at speed s is 3 / s clock units: seconds that tell the
  // entries apart through the short-journey scale.
  set_double(kShortScale, 3.0e6);
  // The units digit is ignored, so 109 shares entry 0 with 100. Code 1000 computes entry 90, and
  // 90 entries of 4 bytes behind the high table is where the low table starts. The three speeds
  // give 3000, 1500 and 750 clock units.
  EXPECT_EQ(time_for(100, 1.0), time_for(109, 1.0));
  EXPECT_EQ(time_for(100, 1.0), reference_time(1000, 1.0, 3.0e6, 3.0));
  EXPECT_EQ(time_for(995, 1.0), time_for(990, 1.0));
  EXPECT_EQ(time_for(990, 1.0), reference_time(2000, 1.0, 3.0e6, 3.0));
  EXPECT_EQ(time_for(1000, 1.0), reference_time(4000, 1.0, 3.0e6, 3.0));
}

TEST_F(TravelTimes, AZeroSpeedGivesTheIntegerIndefiniteInEveryField) {
  set_low_speed(5, 0);
  // The indefinite value is negative and below all carry limits, so the carries leave it as it is.
  EXPECT_EQ(time_for(5, 100.0), (TravelTime{kIndefinite, kIndefinite, kIndefinite, kIndefinite,
                                            kIndefinite, kIndefinite}));
}

TEST_F(TravelTimes, ADistanceComesFromTheHourlyRateAndTheFactorsOfEachField) {
  const double c[] = {3.0, 7.0, 8760.0, 730.0, 24.0, 30.0, 60.0, 1800.0, 3600.0, 2.5};
  // The ten factors lie 8 bytes apart in the order of their use: two for the hourly value, two for
  // each of years, months and days down to seconds as needed, and a last one that divides the sum.
  for (std::uint32_t i = 0; i < 10; ++i) set_double(0x4F6F08 + 8 * i, c[i]);
  set_high_speed(40, 8760 * 11);  // code 500: a rate of 11 after rounding
  const auto distance = [](std::int32_t code, TravelTime t) {
    return game_call_edx_eax_double<GameFn::travel_distance_for_time>(
        kTravelState, code, t.years, t.months, t.days, t.hours, t.minutes, t.seconds);
  };
  // Each step is stored as a double again, as in the tested code; summing in one expression could
  // differ in the last bit.
  const long double p = static_cast<double>(11 * 3.0L / 7.0L);
  double sum = 0;
  sum = static_cast<double>(sum + p * 8760.0 * 1);
  sum = static_cast<double>(sum + p * 730.0 * 2);
  sum = static_cast<double>(sum + p * 24.0 * 3);
  sum = static_cast<double>(sum + 4 * p);
  sum = static_cast<double>(sum + (5 * p + 30.0) / 60.0);
  sum = static_cast<double>(sum + (6 * p + 1800.0) / 3600.0);
  EXPECT_EQ(distance(500, {1, 2, 3, 4, 5, 6}), static_cast<double>(sum / 2.5L));
  // Fields of 0 or below add nothing; low codes cover no distance.
  EXPECT_EQ(distance(500, {0, -2, 0, 4, 0, 0}), static_cast<double>(4 * p / 2.5L));
  EXPECT_EQ(distance(7, {1, 2, 3, 4, 5, 6}), 0.0);
  // The hourly rate rounds to the nearest whole unit, a half upwards.
  struct Rounding {
    std::uint32_t speed, rate;
  };
  // 4379 / 8760 is just below a half and keeps the rate at 11; 4380 / 8760 is exactly a half and
  // raises it to 12.
  for (const Rounding r : {Rounding{8760 * 11 + 4379, 11}, Rounding{8760 * 11 + 4380, 12}}) {
    set_high_speed(40, r.speed);
    const long double q = static_cast<double>(r.rate * 3.0L / 7.0L);
    EXPECT_EQ(distance(500, {0, 0, 0, 1, 0, 0}), static_cast<double>(q / 2.5L)) << r.speed;
  }
}

}  // namespace
