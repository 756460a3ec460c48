// Bulk changes of the values of a ship's systems by category (where
// kAllSystemCategories selects every system), and the conditions that the
// two generator regulators derive. These operations need a set: with set 0
// the first three change nothing, and the regulators take the player's set.
#pragma once

#include <cstdint>

// Scales the value and the maximum of every system of `category` by
// `amount` over the data's full amount; the condition takes the new maximum
// and the level is cleared.
void ship_scale_systems(std::uint32_t set, std::int32_t category, std::int32_t amount);
// Every system of `category`: third value, maximum and value.
void ship_set_system_values(std::uint32_t set, std::int32_t category, std::int32_t third,
                            std::int32_t maximum, std::int32_t value);
// Every system of `category`: third level, level maximum and level.
void ship_set_system_level_values(std::uint32_t set, std::int32_t category, std::int32_t third,
                                  std::int32_t maximum, std::int32_t level);
// The condition of each system from its category: the maximum for
// categories 3 and 4; for 5 and 6 the maximum scaled by the percentage of
// generator regulator 1 or 2 and by the system's share, which also becomes
// the bound of its automatic target.
void ship_apply_regulators(std::uint32_t set);
