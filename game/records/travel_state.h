// The travel state of the player's ship in the world module: what is left of
// its two supplies, its two range counters and the destination of its
// journey; the speed codes that journeys are made at; and a travel time, six
// 32-bit fields that the travel functions take one after another.
#pragma once

#include <cstdint>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_record.h"

inline constexpr std::uint32_t kTravelState = 0x610980;

class TravelState : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;
  static constexpr std::uint32_t kBytes = 24;
  // What a full supply holds.
  static constexpr std::int32_t kFullSupply1 = 2000000000;
  static constexpr std::int32_t kFullSupply2 = 200000000;

  GuestField<std::int32_t> supply2() const { return field<std::int32_t>(0); }
  GuestField<std::int32_t> supply1() const { return field<std::int32_t>(4); }
  GuestField<std::int32_t> range1() const { return field<std::int32_t>(8); }
  GuestField<std::int32_t> range2() const { return field<std::int32_t>(12); }
  // A word that only the start values set (to 1); no travel routine reads it.
  GuestField<std::int16_t> start_word() const { return field<std::int16_t>(16); }
  // The destination's `EventInfo`.
  GuestField<std::uint32_t> destination() const { return field<std::uint32_t>(20); }
};

// Speed codes: 1 to 10 are the low speeds; 100 to 999 the high ones, a
// hundreds digit and a tenths digit; 0 is none.
inline constexpr std::int32_t kFastestLowSpeed = 10;

inline bool is_low_speed(std::int32_t code) { return code >= 1 && code <= kFastestLowSpeed; }
inline std::int32_t speed_hundreds(std::int32_t code) { return code / 100; }
inline std::int32_t speed_tenths(std::int32_t code) { return code % 100 / 10; }

// The six fields of a travel time.
struct TravelTime {
  std::int32_t years = 0, months = 0, days = 0, hours = 0, minutes = 0, seconds = 0;
  friend bool operator==(const TravelTime&, const TravelTime&) = default;
};

// Calls a game function that takes (state, code, or another word, then the
// six fields of a time); answers its eax.
template <GameFn Callee, typename... Leading>
std::uint32_t game_call_with_time(const TravelTime& time, Leading... leading) {
  return game_call<Callee>(leading..., time.years, time.months, time.days, time.hours,
                           time.minutes, time.seconds);
}
