// Small routines over a ship's systems and the lists of them that the hit
// code uses (`ListNode` chains whose data words are `ShipSystem`s): the
// weighted random pick of the system a hit damages, the systems of one hit
// code, freeing a set's systems, clearing the level that keeps a system out
// of the pick, and the distance-scaled output of the first two category-1
// systems of a set.
#pragma once

#include <cstdint>

// Draws one `random_range` over the open weight and a half and returns the
// open system (level 0) whose share of the cumulative weights holds the
// draw strictly inside it; 0 when none does, and after a debug trace when
// the draw is above the whole weight.
std::uint32_t system_list_pick_weighted(std::uint32_t list);
// A new list of the systems of `list` whose hit code is `code`, in the
// reverse order; 0 when there is none.
std::uint32_t system_list_collect_kind(std::uint32_t list, std::int32_t code);
// Frees the system array of `set` (0: the player's) and leaves it without
// systems; the set.
std::uint32_t ship_systems_free_array(std::uint32_t set);
// Clears the level of `count` consecutive systems from `first` on.
void system_array_clear_flags(std::uint32_t first, std::uint32_t count);
// Clears the level of every system of `set` (0: the player's) but the
// first.
void ship_systems_clear_flags(std::uint32_t set);
// The output at `distance` of the first two category-1 systems of `set`,
// each giving its rate times `scale` but no more than its value, over 4;
// with `consume`'s low byte set each gives up what it put out.
std::int32_t ship_category1_output(std::uint32_t set, float scale, std::int32_t distance,
                                   std::uint32_t consume);
