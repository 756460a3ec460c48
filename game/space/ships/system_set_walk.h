// How the ship-system code finds a set and walks its systems.
#pragma once

#include <cstdint>

#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/interrupts.h"

// A set argument where 0 stands for the player's set.
inline ShipSystemSet set_or_players(std::uint32_t set) {
  return ShipSystemSet(set != 0 ? set : kPlayerShipSystemsPointer.get());
}

inline bool is_players_set(const ShipSystemSet& set) {
  return set.address() == kPlayerShipSystemsPointer.get();
}

// The count as the loops over the systems compare it: unsigned.
inline std::uint32_t system_count(const ShipSystemSet& set) {
  return static_cast<std::uint32_t>(set.count().get());
}

// Runs `visit` on every system of `set` in id order, serving the poll at the
// back edge of each turn.
template <typename Visit>
void for_each_system(const ShipSystemSet& set, Visit visit) {
  for (std::uint32_t id = 0; id < system_count(set); ++id) {
    visit(set.system(id));
    rt_poll_if_requested();
  }
}
