// The power economy of a ship's systems: which systems of a set generate and
// store its energy, when a set manages its power by itself, and the power
// readouts' memory of what they last drew. The energy itself lives in the
// set's `SystemRegulatorBlock` (its store, the generators' outputs and times,
// the charge pool and the demand and load sums).
#pragma once

#include <algorithm>
#include <cstdint>

#include "game/records/game_clock.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/ships/system_set_walk.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

// The indices of the power systems in a set's system array.
struct PowerSystemRoles {
  std::uint32_t generator[SystemRegulatorBlock::kGenerators];  // A, then B
  std::uint32_t store;
};
inline constexpr PowerSystemRoles kPlayerPowerSystems{{34, 33}, 32};
inline constexpr PowerSystemRoles kOtherPowerSystems{{19, 18}, 17};
// The player's hull: its value falling to 0 loses the ship.
inline constexpr std::uint32_t kPlayerHullSystem = 23;

inline const PowerSystemRoles& power_systems_of(const ShipSystemSet& set) {
  return is_players_set(set) ? kPlayerPowerSystems : kOtherPowerSystems;
}

// The mode-9 screen's computer control switch is on.
inline bool computer_control_on() {
  return Mode9Screen(kMode9ScreenPointer.get()).computer_control().get() != 0;
}

// Every other ship's set manages its power by itself; the player's set does
// while computer control is on.
inline bool under_automatic_control(const ShipSystemSet& set) {
  return !is_players_set(set) || computer_control_on();
}

// Outage is worked off, and the store system's outage drops, at most once
// in this many clock units.
inline constexpr std::int32_t kRestorationPeriod = 291;

// The units a step that is late by the clock since `due` makes up for: 1 +
// lateness / `per_unit` + `offset`, truncated before the 1 is added, at most
// 5.
inline std::int32_t units_made_up(std::int32_t due, long double per_unit, long double offset) {
  constexpr std::int32_t kMostUnitsAtOnce = 5;
  const std::int32_t lateness = wrapping_sub(static_cast<std::int32_t>(game_clock()), due);
  const auto late_units = x87_truncate<std::int32_t>(lateness / per_unit + offset);
  return std::min(wrapping_add(late_units, 1), kMostUnitsAtOnce);
}

// `value` moved one unit toward `goal`.
inline std::int32_t one_unit_toward(std::int32_t value, std::int32_t goal) {
  if (value < goal) return wrapping_add(value, 1);
  if (value > goal) return wrapping_sub(value, 1);
  return value;
}

// The demand sum, the store and the load sum as the power readouts last drew
// them.
struct PowerReadoutCache {
  static constexpr GuestField<std::int32_t> demand{0x564BD0};
  static constexpr GuestField<std::int32_t> store{0x564BD4};
  static constexpr GuestField<std::int32_t> load{0x564BD8};
};
