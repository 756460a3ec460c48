// Travel times of the world module: a distance at a speed code turned into
// years, months, days, hours, minutes and seconds, and such a time turned
// back into the distance it covers. Every function takes the travel state's
// address first and does not read it.
#pragma once

#include <cstdint>

#include "game/records/travel_state.h"

// Game functions (arguments and results as the guest sees them; doubles
// come back in edx:eax, the low half answered in eax).

// Whole numbers of the big, medium and small unit in `value` into the three
// counts (only the units that fit are split off); answers the rest below the
// small unit, truncated.
std::int32_t travel_split_units(std::uint32_t state, double value, std::int32_t big,
                                std::int32_t medium, std::int32_t small, std::uint32_t count_big,
                                std::uint32_t count_medium, std::uint32_t count_small);
// The time of a journey of `distance` at `code` into the six 32-bit results;
// code 0 takes 999 years.
void travel_time_from_speed_code(std::uint32_t state, std::int32_t code, double distance,
                                 std::uint32_t years, std::uint32_t months, std::uint32_t days,
                                 std::uint32_t hours, std::uint32_t minutes,
                                 std::uint32_t seconds);
// The distance that the time covers at a high speed code; 0.0 for a low one.
std::uint32_t travel_distance_for_time(std::uint32_t state, std::int32_t code, std::int32_t years,
                                      std::int32_t months, std::int32_t days, std::int32_t hours,
                                      std::int32_t minutes, std::int32_t seconds);

// `travel_time_from_speed_code` called for a journey.
TravelTime call_travel_time(std::uint32_t state, std::int32_t code, double distance);
// `travel_distance_for_time` called for a time.
double call_distance_for_time(std::uint32_t state, std::int32_t code, const TravelTime& time);
