/*
 * Works out how far planets and moons lie from their system's centre, as light times, and turns a
 * light time into a zone. body_distance_time scales a table factor by the system's base;
 * moon_distance_time calls it for the next planet to see how much room the moons have.
 * zone_of_light_time chains the two remaining steps, light time to distance units and distance to
 * zone. Nothing is kept between calls, but a moon's distance takes a draw from the shared random
 * generator.
 */
#include "game/starmap/texts/body_distances.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/records/world_records.h"
#include "game/starmap/texts/percent_draws.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

// An unsigned 16-bit factor per planet number, from the game's data.
constexpr std::uint32_t kSpacingFactors = 0x56053A;
// The moons of planet number 14 have no next planet to measure from.
constexpr std::int32_t kLastSpacedNumber = 14;
constexpr std::uint32_t kWidestMoonGap = 63;

struct ZoneBand {
  std::int16_t highest_class;
  std::uint32_t divisor;
};
// In rising order of class, since the first band that reaches the class applies: class 5 divides
// by 4096, class 6 by 2560.
constexpr std::array<ZoneBand, 6> kZoneBands = {
    {{5, 4096}, {15, 2560}, {25, 1536}, {35, 768}, {45, 512}, {55, 384}}};
constexpr std::uint32_t kHighClassDivisor = 128;

std::int32_t word_as_signed(std::int64_t value) {
  return static_cast<std::int16_t>(low_word(value));
}

// Hours, minutes and seconds of `total`, each cut to 16 bits.
template <typename Value>
void store_light_time(const BodyDistance& distance, Value total) {
  // A total of 7265 gives 2 hours, 1 minute and 5 seconds.
  const Value hours = total / kSecondsPerHour;
  total -= hours * kSecondsPerHour;
  const Value minutes = total / kSecondsPerMinute;
  total -= minutes * kSecondsPerMinute;
  distance.hours().set(word_as_signed(hours));
  distance.minutes().set(word_as_signed(minutes));
  distance.seconds().set(word_as_signed(total));
}

}  // namespace

std::int32_t body_distance_time(std::uint32_t distance, std::int32_t base, std::int32_t number) {
  const std::int32_t factor =
      rd16(kSpacingFactors +
           2 * static_cast<std::uint32_t>(std::int32_t{static_cast<std::int16_t>(number)}));
  // The product counts tenths of a second: 45000 becomes 4500 seconds, stored as 1 hour and 15
  // minutes.
  const std::int32_t tenths = wrapping_mul(static_cast<std::int16_t>(base), factor);
  const BodyDistance out(distance);
  store_light_time(out, tenths / 10);
  return out.seconds().get();
}

void moon_distance_time(std::int32_t seconds, std::int32_t minutes, std::int32_t hours,
                        std::int32_t number, std::int32_t base, std::int32_t moon,
                        std::uint32_t distance) {
  const std::int32_t planet = wrapping_add(
      wrapping_add(wrapping_mul(hours, kSecondsPerHour), wrapping_mul(minutes, kSecondsPerMinute)),
      seconds);
  std::uint32_t gap = kWidestMoonGap;
  if (static_cast<std::int16_t>(number) != kLastSpacedNumber) {
    const GuestFrame next(BodyDistance::kBytes);
    game_call<GameFn::body_distance_time>(next.address(), base,
                                          static_cast<std::int16_t>(number) + 1);
    // The gap is a quarter of nine tenths of the way: 200 seconds leave 180 and give 45. A
    // negative span becomes a huge unsigned value, which the check below turns into 63.
    std::int32_t span = wrapping_sub(BodyDistance(next.address()).total_seconds(), planet);
    span -= span / 10;
    gap = static_cast<std::uint32_t>(span) >> 2;
  }
  if (gap == 0 || gap > kWidestMoonGap) gap = kWidestMoonGap;
  const std::uint32_t half = gap >> 1;
  // With the planet at 1000 seconds and a gap of 45, moon 1 lands at 1000 + 45 + 22 plus a draw
  // scaled to 22.
  const std::uint32_t total = static_cast<std::uint32_t>(planet) +
                              static_cast<std::uint32_t>(static_cast<std::int16_t>(moon)) * gap +
                              scaled_draw(half) + half;
  store_light_time(BodyDistance(distance), total);
}

std::int32_t light_time_to_distance(std::int32_t seconds, std::int32_t minutes,
                                    std::int32_t hours) {
  const std::int32_t total = wrapping_add(
      wrapping_add(wrapping_mul(hours, kSecondsPerHour), wrapping_mul(minutes, kSecondsPerMinute)),
      seconds);
  // 498 seconds give 1024, one whole unit. The product wraps from 2097152 seconds on.
  return wrapping_mul(total, 1 << kFractionBits) / kLightTimeUnit;
}

std::uint32_t distance_zone(std::int32_t class_code, std::uint32_t distance) {
  const auto band_class = static_cast<std::int16_t>(class_code);
  for (const ZoneBand& band : kZoneBands)
    if (band_class <= band.highest_class) return distance / band.divisor;
  return distance / kHighClassDivisor;
}

std::int16_t zone_of_light_time(std::int16_t class_code, std::int32_t seconds, std::int32_t minutes,
                                std::int32_t hours) {
  const auto distance = static_cast<std::uint32_t>(
      game_call<GameFn::light_time_to_distance>(seconds, minutes, hours));
  // The quotient is cut to a signed word, so 32768 would come out as -32768.
  return static_cast<std::int16_t>(game_call<GameFn::distance_zone>(class_code, distance));
}
