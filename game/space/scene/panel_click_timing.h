// The times of the panel's click routines and timer steps: game-clock values
// (about 291 units a second) compared with the clock as signed 32-bit
// differences, so that they keep working when the clock wraps.
#pragma once

#include <cstdint>

#include "game/records/game_clock.h"
#include "runtime/machine/guest_record.h"

// Between two accepted clicks of a toggle (about half a second).
inline constexpr std::int32_t kToggleClickSpacing = 145;
// How long toggles and slot buttons stay locked after a release, and slot
// buttons after a click (about a quarter second).
inline constexpr std::int32_t kToggleHoldTime = 72;
// How long push buttons look pressed and indicators stay locked.
inline constexpr std::int32_t kPressHoldTime = 36;
// The farthest from the clock that an item's time is believed (about 15 s);
// a time further off, ahead or behind, is taken to be the clock.
inline constexpr std::int32_t kBelievableTimeDistance = 4365;

inline void resynchronise(const GuestField<std::int32_t>& time) {
  const std::int32_t ahead = game_clock_until(time.get());
  if (ahead > kBelievableTimeDistance || ahead < -kBelievableTimeDistance)
    time.set(static_cast<std::int32_t>(game_clock()));
}

// The clock is beyond the time, or at least at it.
inline bool clock_passed_time(std::int32_t time) { return game_clock_until(time) < 0; }
inline bool clock_reached_time(std::int32_t time) { return game_clock_until(time) <= 0; }
