// The two supplies of a journey: the hourly consumption at a speed code, the
// extra time a high code adds, the consumption of a travel time and what
// each supply would hold after the journey, in parts of its full amount.
// Every function takes the travel state's address first.
#pragma once

#include <cstdint>

#include "game/binding/game_function.h"

// Game functions (arguments and results as the guest sees them; doubles
// come back in edx:eax, the low half answered in eax).

// What is left of supply `supply` (1, else 2) after a journey of the time at
// `code`; 0 or negative when it runs out. Without consumption: the supply in
// hundred-thousandths of its full amount.
std::int32_t travel_supply_left(std::uint32_t state, std::int32_t code, std::int32_t supply,
                                std::int32_t years, std::int32_t months, std::int32_t days,
                                std::int32_t hours, std::int32_t minutes, std::int32_t seconds);
std::int32_t travel_supply_left_1(std::uint32_t state, std::int32_t code, std::int32_t years,
                                  std::int32_t months, std::int32_t days, std::int32_t hours,
                                  std::int32_t minutes, std::int32_t seconds);
std::int32_t travel_supply_left_2(std::uint32_t state, std::int32_t code, std::int32_t years,
                                  std::int32_t months, std::int32_t days, std::int32_t hours,
                                  std::int32_t minutes, std::int32_t seconds);
// The extra hours, minutes and seconds that `code` adds to a journey.
void travel_speed_overhead(std::uint32_t state, std::int32_t code, std::uint32_t hours,
                           std::uint32_t minutes, std::uint32_t seconds);
// The consumption of the time at hourly `rate`; at least 1.0.
std::uint32_t travel_time_consumption(std::uint32_t state, std::int32_t rate, std::int32_t years,
                                     std::int32_t months, std::int32_t days, std::int32_t hours,
                                     std::int32_t minutes, std::int32_t seconds);
// `base` to the power `exponent`; 1.0 for an exponent below 1.
std::uint32_t power_of_int(std::uint32_t state, std::int32_t base, std::int32_t exponent);
// The hourly consumption of `supply` at `code`.
std::uint32_t travel_supply_rate(std::uint32_t state, std::int32_t code, std::int32_t supply);
// The supply's amount as a fraction of its full amount, times 10^exponent.
std::uint32_t travel_supply_fraction(std::uint32_t state, std::int32_t supply,
                                    std::int32_t exponent);
