/*
 * Works out how much of a supply remains after a journey of a given time at a speed code.
 * travel_supply_left drives the rest: it adds the extra time of codes that are not low, fetches
 * the hourly rate, turns rate and time into a consumption and subtracts that from the supply
 * scaled to a power of ten. These steps call each other through game_call, and their doubles
 * travel as edx:eax pairs. The supplies are read in travel_supply_fraction alone, and nothing here
 * changes them.
 */
#include "game/starmap/texts/travel_supplies.h"

#include "game/binding/double_result.h"
#include "game/records/travel_state.h"
#include "game/starmap/texts/travel_time.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

// Hourly consumption tables: 16-bit words of the low codes (supply 1 only),
// 32-bit words by hundreds digit 1 to 8, 16-bit words by tenths digit for
// the hundreds digit 9.
constexpr std::uint32_t kLowRates1 = 0x560F34;
// Guest addresses of the two rate tables of one supply. The entries differ in width, 32 bits in
// the first and 16 in the second, so the index is scaled by 4 or by 2.
struct HighRates {
  std::uint32_t by_hundreds, by_tenths_of_nine;
};
constexpr HighRates kHighRates1 = {0x560EFC, 0x560F20};
constexpr HighRates kHighRates2 = {0x560EC8, 0x560EEC};
constexpr std::int32_t kTenthsHundreds = 9;
constexpr std::int32_t kRateDoublings = 12;

// Extra time of the high codes: hours by hundreds digit 1 to 8; from 9 on a
// time in units of which 10000 make an hour, 167 a minute and 3 a second.
constexpr std::uint32_t kOverheadHours = 0x560F48;
// The smaller units are rounded shares of the larger: 10000 / 60 is about 167, and 167 / 60 about
// 3.
constexpr std::uint32_t kOverheadUnits = 0x560F58;
constexpr std::uint32_t kOverheadUnitsPerHour = 10000;
constexpr std::uint32_t kOverheadUnitsPerMinute = 167;
constexpr std::uint32_t kOverheadUnitsPerSecond = 3;

// Scales of the supply-left formulas.
constexpr std::uint32_t kLowSpeedScale = 0x4F6EE8;
constexpr std::uint32_t kMiddleSpeedScale = 0x4F6EF0;
constexpr std::uint32_t kMiddleSpeedDivisor = 0x4F6EF8;
constexpr std::uint32_t kOtherSpeedScale = 0x4F6F00;

// Powers of ten by which travel_supply_fraction scales the supply in the low, middle and remaining
// formulas. Each belongs to its own scales above, so neither can change alone.
constexpr std::int32_t kLeftDigits = 5;
constexpr std::int32_t kMiddleDigits = 10;
constexpr std::int32_t kOtherDigits = 3;
constexpr std::int32_t kFirstMiddleSpeed = 100;
constexpr std::int32_t kFirstTopSpeed = 900;

double fraction(std::uint32_t state, std::int32_t supply, std::int32_t exponent) {
  return game_call_edx_eax_double<GameFn::travel_supply_fraction>(state, supply, exponent);
}

double power(std::uint32_t state, std::int32_t base, std::int32_t exponent) {
  return game_call_edx_eax_double<GameFn::power_of_int>(state, base, exponent);
}

double consumption(std::uint32_t state, std::uint32_t rate, const TravelTime& time) {
  return game_call_edx_eax_double<GameFn::travel_time_consumption>(
      state, rate, time.years, time.months, time.days, time.hours, time.minutes, time.seconds);
}

// A term of the consumption: a 32-bit integer added in extended precision,
// the sum stored.
void add_consumption_term(double& sum, std::int32_t term) { sum = static_cast<double>(sum + static_cast<long double>(term)); }

}  // namespace

// The product stays in extended precision and is rounded to a double once, after the loop.
std::uint32_t power_of_int(std::uint32_t, std::int32_t base, std::int32_t exponent) {
  long double product = 1.0L;
  for (std::int32_t i = 0; i < exponent; ++i) product *= base;
  return edx_eax_result(static_cast<double>(product));
}

// Any supply number other than 1 reads supply 2. A half-full supply with exponent 5 gives 50000.
std::uint32_t travel_supply_fraction(std::uint32_t state, std::int32_t supply,
                                    std::int32_t exponent) {
  const TravelState travel(state);
  const bool first = supply == 1;
  const std::int32_t amount = first ? travel.supply1().get() : travel.supply2().get();
  const std::int32_t full = first ? TravelState::kFullSupply1 : TravelState::kFullSupply2;
  const double scale = power(state, 10, exponent);
  // A full supply answers the power of ten itself, with no multiplication or division that could
  // round it.
  if (amount == full) return edx_eax_result(scale);
  return edx_eax_result(static_cast<double>(static_cast<long double>(amount) * scale / full));
}

// Low codes and the hundreds digit 9 read their rate straight from a table. The digits between
// start from a base rate, to which a non-zero tenths digit adds base x 2^(12 - hundreds) / tenths.
// With digits 3 and 5 and a base of 10 that is 10 + 10 x 512 / 5 = 1034.
std::uint32_t travel_supply_rate(std::uint32_t state, std::int32_t code, std::int32_t supply) {
  const bool first = supply == 1;
  // The table begins with code 1, hence the minus one; low codes draw nothing from supply 2.
  if (is_low_speed(code)) return first ? rd16(kLowRates1 + 2 * static_cast<std::uint32_t>(code - 1)) : 0;
  const auto hundreds = static_cast<std::int16_t>(speed_hundreds(code));
  const auto tenths = static_cast<std::int16_t>(speed_tenths(code));
  const HighRates& rates = first ? kHighRates1 : kHighRates2;
  if (hundreds == kTenthsHundreds)
    return rd16(rates.by_tenths_of_nine + 2 * static_cast<std::uint32_t>(std::int32_t{tenths}));
  // The digit is the index as it stands, so digit 1 reads the entry 4 bytes behind the table
  // address.
  const std::uint32_t base = rd32(rates.by_hundreds + 4 * static_cast<std::uint32_t>(std::int32_t{hundreds}));
  // This also keeps the division by the tenths digit below from dividing by zero.
  if (tenths == 0) return base;
  const auto doublings = static_cast<std::int16_t>(kRateDoublings - hundreds);
  const long double rate =
      base + static_cast<long double>(base) * power(state, 2, doublings) / tenths;
  // Truncated to 64 bits first, so a rate beyond 32 bits keeps its low half.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(x87_truncate<std::int64_t>(rate)));
}

// The last three arguments are guest addresses of 32-bit results. All are zeroed first because
// each path below fills in only some of them.
void travel_speed_overhead(std::uint32_t, std::int32_t code, std::uint32_t hours,
                           std::uint32_t minutes, std::uint32_t seconds) {
  wr32(hours, 0);
  wr32(minutes, 0);
  wr32(seconds, 0);
  if (is_low_speed(code)) return;
  const auto hundreds = static_cast<std::int16_t>(speed_hundreds(code));
  const auto tenths = static_cast<std::int16_t>(speed_tenths(code));
  if (hundreds < kTenthsHundreds) {
    // Unlike the base rates, this table starts at digit 1.
    const std::int16_t whole_hours = rds16(kOverheadHours + 2 * static_cast<std::uint32_t>(hundreds - 1));
    wr32(hours, static_cast<std::uint32_t>(std::int32_t{whole_hours}));
    return;
  }
  // For the hundreds digit 9 the index is simply the tenths digit.
  const std::uint32_t units =
      rd16(kOverheadUnits + 2 * static_cast<std::uint32_t>(hundreds - kTenthsHundreds + tenths));
  // From an hour upward the seconds stay 0: 12500 units give 1 hour and 2500 / 167 = 14 minutes.
  if (units >= kOverheadUnitsPerHour) {
    wr32(hours, units / kOverheadUnitsPerHour);
    wr32(minutes, units % kOverheadUnitsPerHour / kOverheadUnitsPerMinute);
  } else if (units >= kOverheadUnitsPerMinute) {
    // Below an hour the rest goes to seconds: 1000 units give 5 minutes and 165 / 3 = 55 seconds.
    wr32(minutes, units / kOverheadUnitsPerMinute);
    wr32(seconds, units % kOverheadUnitsPerMinute / kOverheadUnitsPerSecond);
  } else {
    wr32(seconds, units / kOverheadUnitsPerSecond);
  }
}

// Each positive part of the time becomes hours times rate, with 8760 hours to a year and 730, a
// twelfth of that, to a month. The products are 32-bit and wrap; only the sum is floating point.
// Parts that are zero or negative add nothing.
std::uint32_t travel_time_consumption(std::uint32_t, std::int32_t rate, std::int32_t years,
                                     std::int32_t months, std::int32_t days, std::int32_t hours,
                                     std::int32_t minutes, std::int32_t seconds) {
  double sum = 0.0;
  if (years > 0) add_consumption_term(sum, wrapping_mul(wrapping_mul(rate, 8760), years));
  if (months > 0) add_consumption_term(sum, wrapping_mul(wrapping_mul(rate, 730), months));
  if (days > 0) add_consumption_term(sum, wrapping_mul(wrapping_mul(rate, 24), days));
  if (hours > 0) add_consumption_term(sum, wrapping_mul(hours, rate));
  // Adding half the divisor rounds to the nearest whole: at rate 100, 20 seconds give (2000 +
  // 1800) / 3600 = 1.
  if (minutes > 0) add_consumption_term(sum, wrapping_add(wrapping_mul(minutes, rate), 30) / 60);
  if (seconds > 0) add_consumption_term(sum, wrapping_add(wrapping_mul(seconds, rate), 1800) / 3600);
  // The floor of 1.0 applies even at rate 0, so a caller that wants no consumption must not call
  // this.
  return edx_eax_result(sum > 0 ? sum : 1.0);
}

// Chooses one of three formulas by code: low, 100 to 899, and the rest. In each the consumption is
// subtracted from the scaled supply and the result truncated toward zero, so a small shortfall can
// still answer 0.
std::int32_t travel_supply_left(std::uint32_t state, std::int32_t code, std::int32_t supply,
                                std::int32_t years, std::int32_t months, std::int32_t days,
                                std::int32_t hours, std::int32_t minutes, std::int32_t seconds) {
  TravelTime time{years, months, days, hours, minutes, seconds};
  const bool first = supply == 1;
  // Without this exit the minimum consumption of 1.0 would be charged for no time at all, or to
  // supply 2 at a low code.
  if (time == TravelTime{} || (is_low_speed(code) && !first))
    return x87_truncate<std::int32_t>(fraction(state, supply, kLeftDigits));
  if (is_low_speed(code)) {
    const std::uint32_t rate = game_call<GameFn::travel_supply_rate>(state, code, supply);
    // The quotient is rounded to a double before the subtraction; keeping it in extended precision
    // could shift the truncated answer.
    const auto used = static_cast<double>(consumption(state, rate, time) /
                                          static_cast<long double>(rdf64(kLowSpeedScale)));
    return x87_truncate<std::int32_t>(fraction(state, supply, kLeftDigits) - static_cast<long double>(used));
  }
  {
    // Room for three 32-bit results. The frame ends with this block, so they are added to the time
    // inside it.
    GuestFrame extra(12);
    const std::uint32_t at = extra.address();
    game_call<GameFn::travel_speed_overhead>(state, code, at, at + 4, at + 8);
    // No carry is needed: 50 minutes plus 20 go on as 70, which the consumption multiplies by the
    // rate like any other count.
    time.hours = wrapping_add(time.hours, rds32(at));
    time.minutes = wrapping_add(time.minutes, rds32(at + 4));
    time.seconds = wrapping_add(time.seconds, rds32(at + 8));
  }
  const std::uint32_t rate = game_call<GameFn::travel_supply_rate>(state, code, supply);
  const double used = consumption(state, rate, time);
  // The middle codes bring consumption and supply to a common scale at ten digits, and only the
  // difference is divided down.
  if (code >= kFirstMiddleSpeed && code < kFirstTopSpeed) {
    const auto scaled = static_cast<double>(used / static_cast<long double>(rdf64(kMiddleSpeedScale)));
    const auto left = static_cast<double>(fraction(state, supply, kMiddleDigits) - static_cast<long double>(scaled));
    return x87_truncate<std::int32_t>(left / static_cast<long double>(rdf64(kMiddleSpeedDivisor)));
  }
  const auto left = static_cast<double>(fraction(state, supply, kOtherDigits) - static_cast<long double>(used));
  return x87_truncate<std::int32_t>(left * static_cast<long double>(rdf64(kOtherSpeedScale)));
}

std::int32_t travel_supply_left_1(std::uint32_t state, std::int32_t code, std::int32_t years,
                                  std::int32_t months, std::int32_t days, std::int32_t hours,
                                  std::int32_t minutes, std::int32_t seconds) {
  return static_cast<std::int32_t>(game_call<GameFn::travel_supply_left>(
      state, code, 1, years, months, days, hours, minutes, seconds));
}

std::int32_t travel_supply_left_2(std::uint32_t state, std::int32_t code, std::int32_t years,
                                  std::int32_t months, std::int32_t days, std::int32_t hours,
                                  std::int32_t minutes, std::int32_t seconds) {
  return static_cast<std::int32_t>(game_call<GameFn::travel_supply_left>(
      state, code, 2, years, months, days, hours, minutes, seconds));
}
