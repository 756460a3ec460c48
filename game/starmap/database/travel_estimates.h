// The travel arithmetic of the world screens: the estimate of the time to
// the place under the map cursor, its break-down into calendar units at the
// selected drive's speed, and the helpers that turn a journey's calendar
// time and its line into the duration and the length the journey keeps.
#pragma once

#include <cstdint>

#include "game/starmap/database/world_database.h"

// World units per grid cell along each axis.
inline constexpr std::int32_t kCellWorldUnits = 20;
// The lowest speed code of drive 0: a ship whose drive allows no more
// cannot travel on it.
inline constexpr std::int32_t kLowestDrive0Speed = 100;

// The speed-up button of the journey panel (0 while it does not exist).
inline constexpr GuestField<std::uint32_t> kSpeedUpButton{0x6106AC};

// The speed code of the drive that the settings select.
std::int32_t selected_drive_speed();

// The game constants that turn a calendar time into a journey duration: the
// factors of years and months, the divisors of hours, minutes and seconds,
// and the smallest duration of each drive below which it is raised.
struct DurationConstants {
  std::uint32_t year_factor, month_factor, hour_divisor, minute_divisor, second_divisor;
  std::uint32_t drive0_minimum, drive1_minimum;
};
// The settings' calendar time summed into a float duration as the journey
// stores it, each partial sum rounded to a float, raised to the drive's
// minimum when below it (or not comparable).
float journey_duration_from_settings(const DurationConstants& constants);
// The truncated length of the journey's line from its origin to its
// destination: each square a 32-bit product, the sum in extended precision.
std::int32_t journey_line_length(const WorldDatabase& database);
// The straight distance from the ship to the journey's destination: the
// square root of the 32-bit sum of the squared differences.
long double distance_to_destination(const WorldDatabase& database);

// Game functions (arguments and results as the guest sees them).

// (hours * 3600 + minutes * 60 + seconds) in the world's time scale, as a
// double in edx:eax; 0.0 when all three are 0.
std::uint32_t hms_to_travel_time(std::int32_t hours, std::int32_t minutes, std::int32_t seconds);
// The estimate and the straight distance to the cursor point; both 0.0
// without a cursor cell.
void world_travel_estimate();
// The estimate at the selected speed as years to seconds, the two supply
// readings, and the speed readout marked for redrawing.
void travel_time_breakdown();
