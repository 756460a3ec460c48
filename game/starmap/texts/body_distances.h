// The distances of generated planets and moons from their system's centre:
// light times in hours, minutes and seconds spaced by a factor per planet
// number, their conversion into distance units and the zone that a distance
// falls into for a system's class.
#pragma once

#include <cstdint>

inline constexpr std::int32_t kSecondsPerHour = 3600;
inline constexpr std::int32_t kSecondsPerMinute = 60;
// Light times as distances: units of 498 seconds with ten fraction bits.
inline constexpr std::int32_t kLightTimeUnit = 498;
inline constexpr std::int32_t kFractionBits = 10;

// Game functions (arguments and results as the guest sees them).

// The distance of planet number `number` for the spacing base `base`; answers
// the seconds part.
std::int32_t body_distance_time(std::uint32_t distance, std::int32_t base, std::int32_t number);
// A moon's distance: its planet's plus `moon` gaps and a drawn part of a gap,
// the gap a share of the way to the next planet (at most 63 seconds).
void moon_distance_time(std::int32_t seconds, std::int32_t minutes, std::int32_t hours,
                        std::int32_t number, std::int32_t base, std::int32_t moon,
                        std::uint32_t distance);
// The light time in units of 498 seconds with 10 fraction bits.
std::int32_t light_time_to_distance(std::int32_t seconds, std::int32_t minutes, std::int32_t hours);
// The distance divided by the divisor of the class's band; the callers keep
// the low 16 bits as a signed zone.
std::uint32_t distance_zone(std::int32_t class_code, std::uint32_t distance);

// The signed zone of a light time for a system's class, as the kind rolls
// take it.
std::int16_t zone_of_light_time(std::int16_t class_code, std::int32_t seconds, std::int32_t minutes,
                                std::int32_t hours);
