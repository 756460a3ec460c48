// The periods by which the game paces what the player sees, in game-clock
// units: the world screen turns its map view a degree every 19 units while
// the world settings' spin byte is set, and the movie player shows 15 frames
// every 291 units (15 frames a second).
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

namespace frame_periods {

inline constexpr std::int32_t kWorldViewUnitsPerDegree = 19;
// The world settings' spin byte (+122 of the settings block at 0x610258).
inline constexpr GuestField<std::uint8_t> kWorldViewSpin{0x6102D2};

inline constexpr std::uint32_t kMovieFramesPerStep = 15;
inline constexpr std::uint32_t kMovieClockPerStep = 291;

}  // namespace frame_periods
