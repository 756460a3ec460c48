// The three tables of the game's data that the flight model looks up. An
// index past a table's end gives its last entry: the sizes are bounded by
// the next item of the game's data behind each table.
#pragma once

#include <cstdint>

// Rotation rate by manual command index.
inline constexpr std::uint32_t kTurnResponseTable = 0x567B3C;
inline constexpr std::uint32_t kTurnResponseEntries = 84;
// Commanded speed by throttle index.
inline constexpr std::uint32_t kThrottleSpeedTable = 0x567C8C;
inline constexpr std::uint32_t kThrottleSpeedEntries = 39;
// Turn factor by speed or throttle index.
inline constexpr std::uint32_t kManoeuvreFactorTable = 0x567D2C;
inline constexpr std::uint32_t kManoeuvreFactorEntries = 24;

// The entries at `magnitude` (an index's absolute value), clamped.
std::int32_t turn_response(std::uint32_t magnitude);
float throttle_speed(std::uint32_t magnitude);
float manoeuvre_factor(std::uint32_t magnitude);

// The absolute value of an index, exact for the most negative one.
inline std::uint32_t index_magnitude(std::int32_t index) {
  const auto bits = static_cast<std::uint32_t>(index);
  return index < 0 ? 0u - bits : bits;
}
inline std::int32_t index_sign(std::int32_t index) { return (index > 0) - (index < 0); }
