/*
 * Converts between a distance and the time it takes at a speed code. Toward time, the distance is
 * divided by a table speed into calendar units, which are split into years, months and days; what
 * they leave uncovered is split into hours, minutes and seconds, and full fields are then carried
 * upward. Toward distance, the speed is reduced to a rounded hourly rate and the parts of the time
 * are summed. The two call_ functions wrap the guest calls for callers that use TravelTime.
 */
#include "game/starmap/texts/travel_time.h"

#include "game/binding/double_result.h"
#include "game/records/travel_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

constexpr std::uint32_t kLowSpeeds = 0x560EA4;
// Ten entries for each hundreds digit from 1 to 9; these 90 words of 4 bytes end exactly where the
// low table begins.
constexpr std::uint32_t kHighSpeeds = 0x560D3C;

// Scales of the journeys shorter than a time unit and of the rest below a day.
constexpr std::uint32_t kShortJourneyScale = 0x4F6EE0;
constexpr std::uint32_t kBelowADayScale = 0x4F6ED8;
// The factors of a time turned into a distance.
constexpr std::uint32_t kRateFactor = 0x4F6F08;
constexpr std::uint32_t kRateDivisor = 0x4F6F10;
constexpr std::uint32_t kYearFactor = 0x4F6F18;
constexpr std::uint32_t kMonthFactor = 0x4F6F20;
constexpr std::uint32_t kDayFactor = 0x4F6F28;
constexpr std::uint32_t kMinuteAddend = 0x4F6F30;
constexpr std::uint32_t kMinuteDivisor = 0x4F6F38;
constexpr std::uint32_t kSecondAddend = 0x4F6F40;
constexpr std::uint32_t kSecondDivisor = 0x4F6F48;
constexpr std::uint32_t kDistanceDivisor = 0x4F6F50;

struct Units {
  std::int32_t big, medium, small;
};
// Sizes of year, month and day in calendar units: 10000 / 12 is 833 and 10000 / 365 is 27, both
// cut to whole numbers.
constexpr Units kCalendar = {10000, 833, 27};
// Sizes of hour, minute and second in the finer clock units: 11415 / 60 is 190 and 190 / 60 is 3,
// again cut.
constexpr Units kClock = {11415, 190, 3};

// Half of the rate unit, added before the division so that it rounds to the nearest whole.
constexpr std::uint32_t kHourlyRateRounding = 4380;
constexpr std::uint32_t kRateUnit = 8760;
constexpr std::int32_t kNoSpeedYears = 999;

// The table entry of a high code; the index is a signed 16-bit value, so
// codes outside 100 to 999 read before or past the table.
std::uint32_t high_speed(std::int32_t code) {
  // Digits 3 and 5 give (3 - 1) x 10 + 5, entry 25.
  const auto index = static_cast<std::int16_t>(
      wrapping_add(wrapping_mul(speed_hundreds(code) - 1, 10), speed_tenths(code)));
  return rd32(kHighSpeeds + 4 * static_cast<std::uint32_t>(std::int32_t{index}));
}

// Code 0 would index entry -1, so the caller has to deal with it beforehand.
std::uint32_t speed_of(std::int32_t code) {
  if (code > kFastestLowSpeed) return high_speed(code);
  const auto index = static_cast<std::int16_t>(code - 1);
  return rd32(kLowSpeeds + 4 * static_cast<std::uint32_t>(std::int32_t{index}));
}

// Splits a value at or above the unit: the count into `count`, the value
// reduced by unit x count (a 32-bit product).
void split_off(double& value, std::int32_t unit, std::uint32_t count) {
  // With unit 10000, a value of 21700 stores the count 2 and goes on as 1700.
  const std::int32_t whole = x87_truncate<std::int32_t>(value / static_cast<long double>(unit));
  wr32(count, static_cast<std::uint32_t>(whole));
  value = static_cast<double>(value - static_cast<long double>(wrapping_mul(unit, whole)));
}

bool at_least(double value, std::int32_t unit) {
  const X87Order order = x87_compare(value, unit);
  return order == X87Order::greater || order == X87Order::equal;
}

void split(std::uint32_t state, double value, Units units, std::uint32_t big,
           std::uint32_t medium, std::uint32_t small) {
  game_call<GameFn::travel_split_units>(state, value, units.big, units.medium, units.small, big,
                                        medium, small);
}

// Moves a full `limit` of the field at `from` into one more of `into`.
void carry(std::uint32_t from, std::int32_t limit, std::uint32_t into) {
  // Moves one limit per call, so a field holding twice its limit would keep a full one.
  if (rds32(from) < limit) return;
  wr32(from, static_cast<std::uint32_t>(wrapping_sub(rds32(from), limit)));
  wr32(into, static_cast<std::uint32_t>(wrapping_add(rds32(into), 1)));
}

// One term of the distance: added in extended precision, the sum stored.
void add_distance_term(double& sum, long double term) { sum = static_cast<double>(sum + term); }

}  // namespace

// Splits from the largest unit down, each step working on what the one before left. With the
// calendar units, 21700 gives 2 big, 1700 / 833 = 2 medium and 34 / 27 = 1 small, and answers 7.
std::int32_t travel_split_units(std::uint32_t, double value, std::int32_t big, std::int32_t medium,
                                std::int32_t small, std::uint32_t count_big,
                                std::uint32_t count_medium, std::uint32_t count_small) {
  // A value below the medium unit never reaches the first two counts, so they must be zero
  // beforehand.
  wr32(count_big, 0);
  wr32(count_medium, 0);
  wr32(count_small, 0);
  if (at_least(value, big)) {
    split_off(value, big, count_big);
    split_off(value, medium, count_medium);
  } else if (at_least(value, medium)) {
    split_off(value, medium, count_medium);
  }
  split_off(value, small, count_small);
  return x87_truncate<std::int32_t>(value);
}

// A table speed is the distance covered in one calendar unit. At speed 2 a distance of 43400 makes
// 21700 units, or 2 years, 2 months and 1 day; these cover 43386, and the remaining 14 go to the
// clock fields.
void travel_time_from_speed_code(std::uint32_t state, std::int32_t code, double distance,
                                 std::uint32_t years, std::uint32_t months, std::uint32_t days,
                                 std::uint32_t hours, std::uint32_t minutes,
                                 std::uint32_t seconds) {
  for (const std::uint32_t field : {years, months, days, hours, minutes, seconds}) wr32(field, 0);
  // Answered before the speed lookup, which has no entry for code 0.
  if (code == 0) {
    wr32(years, kNoSpeedYears);
    return;
  }
  const long double speed = speed_of(code);
  // The distance takes less than one calendar unit, so it is scaled to clock units directly and
  // the date fields stay 0.
  if (x87_compare(speed, distance) == X87Order::greater) {
    const auto part = static_cast<double>(distance * static_cast<long double>(rdf64(kShortJourneyScale)) / speed);
    split(state, part, kClock, hours, minutes, seconds);
  } else {
    const auto units = static_cast<double>(distance / speed);
    split(state, units, kCalendar, years, months, days);
    // The split drops its remainder, so the units accounted for are rebuilt from the three counts:
    // 20000 + 1666 + 27 = 21693 in the example above.
    const std::int32_t whole_units =
        wrapping_add(wrapping_add(wrapping_mul(rds32(years), kCalendar.big),
                                  wrapping_mul(rds32(months), kCalendar.medium)),
                     wrapping_mul(rds32(days), kCalendar.small));
    const auto covered = static_cast<double>(speed * whole_units);
    // When the whole units cover the distance, the clock fields keep their zeros.
    if (x87_compare(covered, distance) == X87Order::less) {
      const auto rest = static_cast<double>(distance - static_cast<long double>(covered));
      const auto part = static_cast<double>(rest * static_cast<long double>(rdf64(kBelowADayScale)) / speed);
      split(state, part, kClock, hours, minutes, seconds);
    }
  }
  // The cut unit sizes let a field reach its limit: 9999 / 833 is 12 months, 832 / 27 is 30 days
  // and 189 / 3 is 63 seconds. Carrying runs from the smallest field up, because each step can
  // fill the next.
  carry(seconds, 60, minutes);
  carry(minutes, 60, hours);
  carry(hours, 24, days);
  carry(days, 30, months);
  carry(months, 12, years);
}

// Sums a term for each positive part of the time, then divides by a common divisor. The factors
// are doubles read from guest memory, and a time with no positive part gives 0.0.
std::uint32_t travel_distance_for_time(std::uint32_t, std::int32_t code, std::int32_t years,
                                      std::int32_t months, std::int32_t days, std::int32_t hours,
                                      std::int32_t minutes, std::int32_t seconds) {
  if (is_low_speed(code)) return edx_eax_result(0.0);
  // Whole-number division: a speed of 13140 gives 17520 / 8760 = 2, and one below 4380 gives 0.
  const std::uint32_t rate = (high_speed(code) + kHourlyRateRounding) / kRateUnit;
  // Rounded to a double here, so every term starts from the same stored value.
  const auto per_hour = static_cast<double>(
      rate * static_cast<long double>(rdf64(kRateFactor)) / rdf64(kRateDivisor));
  const long double p = per_hour;
  double sum = 0.0;
  if (years > 0) add_distance_term(sum, p * rdf64(kYearFactor) * years);
  if (months > 0) add_distance_term(sum, p * rdf64(kMonthFactor) * months);
  if (days > 0) add_distance_term(sum, p * rdf64(kDayFactor) * days);
  if (hours > 0) add_distance_term(sum, hours * p);
  // Minutes and seconds take their addend before the division, hours neither.
  if (minutes > 0) add_distance_term(sum, (minutes * p + rdf64(kMinuteAddend)) / rdf64(kMinuteDivisor));
  if (seconds > 0) add_distance_term(sum, (seconds * p + rdf64(kSecondAddend)) / rdf64(kSecondDivisor));
  return edx_eax_result(static_cast<double>(sum / static_cast<long double>(rdf64(kDistanceDivisor))));
}

// The guest function writes six 32-bit fields into the frame, in the order of TravelTime. The
// result is built from them before the frame is released.
TravelTime call_travel_time(std::uint32_t state, std::int32_t code, double distance) {
  GuestFrame fields(sizeof(TravelTime));
  const std::uint32_t at = fields.address();
  game_call<GameFn::travel_time_from_speed_code>(state, code, distance, at, at + 4, at + 8,
                                                 at + 12, at + 16, at + 20);
  return {rds32(at), rds32(at + 4), rds32(at + 8), rds32(at + 12), rds32(at + 16),
          rds32(at + 20)};
}

double call_distance_for_time(std::uint32_t state, std::int32_t code, const TravelTime& time) {
  return game_call_edx_eax_double<GameFn::travel_distance_for_time>(
      state, code, time.years, time.months, time.days, time.hours, time.minutes, time.seconds);
}
