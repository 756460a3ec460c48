// The levels of a ship's systems: set for a category or one system by a
// mode, read, averaged and listed. A set argument of 0 stands for the
// player's set; a category of kAllSystemCategories selects every system
// where an operation says so.
//
// A level mode with no bit in 0xF00 is 1 to 4 and picks its change through
// a table of the game's code (clear, to the maximum, raise or lower by a
// fraction of the maximum); any other such mode changes no level. A mode
// with a bit in 0xF00 carries a level in its low byte.
#pragma once

#include <cstdint>

// Sets the level of every system of `category` (1 to 13, or every system)
// by `mode` and clears its value; another category gives a debug line and
// changes nothing.
void ship_set_system_levels(std::uint32_t set, std::int32_t category, std::int32_t mode);
// The same change for system `id` alone, its value kept; a level mode with
// a bit in 0xF00 sets the maximum times its low byte. No such system:
// nothing.
void ship_set_system_level(std::uint32_t set, std::int32_t id, std::int32_t mode);
// The level of system `id`; a debug line and 0 when the set has no such
// system.
std::int32_t ship_get_system_level(std::uint32_t set, std::int32_t id);
// The mean level, truncated, of the systems of `category`; 0 when there is
// none. kAllSystemCategories is no category here: it gives a debug line and 0.
std::int32_t ship_average_system_level(std::uint32_t set, std::int32_t category);
// A new list of the systems whose level is not 0, the highest id at its
// head; 0 when there is none. The caller owns the list.
std::uint32_t ship_list_leveled_systems(std::uint32_t set);
