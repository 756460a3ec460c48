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

// The same for the loops that compare the count signed: a negative count
// visits nothing.
template <typename Visit>
void for_each_system_signed(const ShipSystemSet& set, Visit visit) {
  for (std::int32_t id = 0; id < set.count().get(); ++id) {
    visit(set.system(static_cast<std::uint32_t>(id)));
    rt_poll_if_requested();
  }
}

// Whether `system` belongs to `category`, where kAllSystemCategories
// selects every system.
inline bool in_category(const ShipSystem& system, std::int32_t category) {
  return category == kAllSystemCategories || system.category().get() == category;
}

// Runs `visit` on every system of `category` in id order, polling as
// `for_each_system` does.
template <typename Visit>
void for_each_system_in(const ShipSystemSet& set, std::int32_t category, Visit visit) {
  for_each_system(set, [category, &visit](const ShipSystem& system) {
    if (in_category(system, category)) visit(system);
  });
}
