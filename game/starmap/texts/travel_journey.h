// Journey checks of the world module: a journey at a speed code tested
// against both supplies and both range counters, the search for a lower code
// at which it passes, and the booking of a journey into the travel state.
#pragma once

#include <cstdint>

// Result bits of a journey check.
inline constexpr std::uint32_t kJourneyReachesRange1 = 0x1;
inline constexpr std::uint32_t kJourneyReachesRange2 = 0x2;
inline constexpr std::uint32_t kJourneyExhaustsSupply1 = 0x4;
inline constexpr std::uint32_t kJourneyExhaustsSupply2 = 0x8;

// Game functions (arguments and results as the guest sees them).

// The range bits of the distance that the time covers at `code`.
std::int32_t travel_check_range(std::uint32_t state, std::int32_t code, std::int32_t years,
                                std::int32_t months, std::int32_t days, std::int32_t hours,
                                std::int32_t minutes, std::int32_t seconds);
// 0 when the journey is possible, else its result bits; low codes test
// supply 1 only.
std::uint32_t travel_check_journey(std::uint32_t state, std::int32_t code, std::int32_t years,
                                   std::int32_t months, std::int32_t days, std::int32_t hours,
                                   std::int32_t minutes, std::int32_t seconds);
// 1 when both supplies and both range counters are non-zero.
std::uint32_t travel_state_all_set(std::uint32_t state);
// The first code below `code` at which a journey of `distance` passes the
// check, or 0.
std::int32_t travel_find_lower_speed(std::uint32_t state, std::int32_t code, double distance);
// Checks the journey and, when it passes, takes its supplies and distance
// off the travel state; answers the check.
std::uint32_t travel_apply_journey(std::uint32_t state, std::int32_t code, double distance);
// The exit click of the mode-10 screen.
std::uint32_t return_32767();
