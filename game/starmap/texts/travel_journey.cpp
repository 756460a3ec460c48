/*
 * Checks whether a journey at a given speed code stays within the supplies and ranges of a travel
 * state, searches lower codes for one that does, and books the journey. A distance is first turned
 * into a travel time, and travel_check_journey turns that time into a mask of the limits reached,
 * with 0 meaning the journey passes. travel_find_lower_speed repeats this for each candidate
 * without writing to the state itself, while travel_apply_journey writes the counters only after a
 * mask of 0.
 */
#include "game/starmap/texts/travel_journey.h"

#include "game/binding/game_function.h"
#include "game/records/travel_state.h"
#include "game/starmap/texts/travel_time.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/x87_convert.h"

namespace {

// Scales of a booked journey's supplies.
constexpr std::uint32_t kBookSupply1 = 0x4F6F58;
constexpr std::uint32_t kBookDivisor = 0x4F6F60;
constexpr std::uint32_t kBookSupply2 = 0x4F6F68;

constexpr std::int32_t kTopSpeeds = 900;
constexpr std::int32_t kTopSpeedStep = 10;
constexpr std::int32_t kSpeedStep = 100;
constexpr std::int32_t kSlowestHighSpeed = 100;

// The counter's bit when the distance reaches it: counter - distance <= 0,
// unordered setting none.
std::int32_t range_bit_when_reached(std::int32_t counter, double distance, std::int32_t bit) {
  const X87Order order = x87_compare(counter - static_cast<long double>(distance), 0.0L);
  return order == X87Order::less || order == X87Order::equal ? bit : 0;
}

// The template argument selects which supply function is called; its result is read as signed so
// that an overdrawn supply shows as negative.
template <GameFn Which>
std::int32_t supply_left(std::uint32_t state, std::int32_t code, const TravelTime& time) {
  return static_cast<std::int32_t>(game_call_with_time<Which>(time, state, code));
}

bool journey_passes_at(std::uint32_t state, std::int32_t code, double distance) {
  const TravelTime time = call_travel_time(state, code, distance);
  return game_call_with_time<GameFn::travel_check_journey>(time, state, code) == 0;
}

}  // namespace

std::int32_t travel_check_range(std::uint32_t state, std::int32_t code, std::int32_t years,
                                std::int32_t months, std::int32_t days, std::int32_t hours,
                                std::int32_t minutes, std::int32_t seconds) {
  const double distance = call_distance_for_time(
      state, code, {years, months, days, hours, minutes, seconds});
  // A distance that is zero, negative or unordered reaches no range, even if a counter already
  // stands at 0.
  if (x87_compare(distance, 0.0L) != X87Order::greater) return 0;
  const TravelState travel(state);
  // A counter of 500 sets its bit at distance 500 but not at 499.5. Both ranges are tested
  // separately, so both bits can be set together.
  return range_bit_when_reached(travel.range1().get(), distance, kJourneyReachesRange1) |
         range_bit_when_reached(travel.range2().get(), distance, kJourneyReachesRange2);
}

std::uint32_t travel_check_journey(std::uint32_t state, std::int32_t code, std::int32_t years,
                                   std::int32_t months, std::int32_t days, std::int32_t hours,
                                   std::int32_t minutes, std::int32_t seconds) {
  const TravelTime time{years, months, days, hours, minutes, seconds};
  std::uint32_t result = 0;
  // A supply that is used up exactly on arrival also counts as exhausted.
  if (supply_left<GameFn::travel_supply_left_1>(state, code, time) <= 0)
    result |= kJourneyExhaustsSupply1;
  // Low speeds are judged by the first supply alone; the second supply and the ranges are checked
  // for the other codes.
  if (is_low_speed(code)) return result;
  if (supply_left<GameFn::travel_supply_left_2>(state, code, time) <= 0)
    result |= kJourneyExhaustsSupply2;
  return result | game_call_with_time<GameFn::travel_check_range>(time, state, code);
}

std::uint32_t travel_state_all_set(std::uint32_t state) {
  const TravelState travel(state);
  return travel.supply1().get() != 0 && travel.supply2().get() != 0 &&
         travel.range1().get() != 0 && travel.range2().get() != 0;
}

std::int32_t travel_find_lower_speed(std::uint32_t state, std::int32_t code, double distance) {
  // The given code itself is not tested; the search starts one step below it.
  std::int32_t candidate = code;
  if (!is_low_speed(code)) {
    // From 930 this tries 920, 910 and 900, after which the next loop goes on with 800, 700 and so
    // down to 100.
    while (candidate > kTopSpeeds) {
      candidate -= kTopSpeedStep;
      if (journey_passes_at(state, candidate, distance)) return candidate;
    }
    candidate = static_cast<std::int16_t>(static_cast<std::int16_t>(candidate / kSpeedStep) * kSpeedStep);
    while (candidate > kSlowestHighSpeed) {
      candidate -= kSpeedStep;
      if (journey_passes_at(state, candidate, distance)) return candidate;
    }
    // One above the fastest low speed, because the last loop decrements before it tests.
    candidate = kFastestLowSpeed + 1;
  }
  while (candidate > 0) {
    --candidate;
    if (journey_passes_at(state, candidate, distance)) return candidate;
  }
  // A passing code 0 is answered the same way from inside the loop, so an answer of 0 alone does
  // not show that the journey passes.
  return 0;
}

std::uint32_t travel_apply_journey(std::uint32_t state, std::int32_t code, double distance) {
  const TravelTime time = call_travel_time(state, code, distance);
  const std::uint32_t result = game_call_with_time<GameFn::travel_check_journey>(time, state, code);
  // Returns before the first write, so a refused journey leaves all four counters as they were.
  if (result != 0) return result;
  const long double divisor = rdf64(kBookDivisor);
  const TravelState travel(state);
  // The time was worked out before any counter changes and is used for every update below. The
  // product is formed before the division, in extended precision, and becomes an integer only at
  // the end.
  travel.supply1().set(x87_truncate<std::int32_t>(
      supply_left<GameFn::travel_supply_left_1>(state, code, time) * static_cast<long double>(rdf64(kBookSupply1)) / divisor));
  travel.supply2().set(x87_truncate<std::int32_t>(
      supply_left<GameFn::travel_supply_left_2>(state, code, time) * static_cast<long double>(rdf64(kBookSupply2)) / divisor));
  // The distance is derived again from the time, by the same call travel_check_range uses, instead
  // of taking the `distance` argument. If it is not above 0, the ranges stay unchanged.
  const double covered = call_distance_for_time(state, code, time);
  if (x87_compare(covered, 0.0L) == X87Order::greater) {
    travel.range1().set(x87_truncate<std::int32_t>(travel.range1().get() - static_cast<long double>(covered)));
    travel.range2().set(x87_truncate<std::int32_t>(travel.range2().get() - static_cast<long double>(covered)));
  }
  return result;
}

std::uint32_t return_32767() { return 32767; }
