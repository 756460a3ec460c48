// How the rest of the game judges a ship by its systems: the percentage of
// one system (value over maximum), of fixed groups of system ids, and a few
// weighted ratings. Each group is a role of the player's 35 systems; a
// function whose set argument may be 0 takes the player's set for it.
//
// A group's percentage is 0 when its values sum to 0, without a division;
// otherwise the sums go into extended precision, are divided, scaled by the
// group's constant of the game's data and truncated. A group id at or above
// the set's count is no system of the set and counts for nothing.
#pragma once

#include <cstdint>

// value / maximum x the data's scale, with no guard for a zero maximum.
std::int32_t ship_system_pct(std::uint32_t system);

// The groups. With set 0 these five read nothing and give 0.
std::int32_t ship_pct_systems_0_5(std::uint32_t set);
std::int32_t ship_pct_systems_17_19(std::uint32_t set);
std::int32_t ship_pct_systems_8_11(std::uint32_t set);
std::int32_t ship_pct_systems_15_16(std::uint32_t set);
// These six take the player's set for set 0.
std::int32_t ship_pct_systems_0_7(std::uint32_t set);
std::int32_t ship_pct_systems_32_34(std::uint32_t set);
std::int32_t ship_pct_systems_13_18(std::uint32_t set);
std::int32_t ship_pct_systems_27_31(std::uint32_t set);
std::int32_t ship_pct_systems_8_12(std::uint32_t set);
std::int32_t ship_pct_all_systems(std::uint32_t set);

// (4 p(9) + p(8) + p(10) + p(11) + p(12)) / 8, p the percentage of a system.
std::int32_t ship_weighted_pct_systems_8_12(std::uint32_t set);
// The highest percentage of systems 24, 25 and 26.
std::int32_t ship_max_pct_systems_24_26(std::uint32_t set);
// The travel code's rating, 0 to 100: the player's drive, power and
// regulator systems, or the matching systems of another ship.
std::int32_t ship_overall_rating(std::uint32_t set);
// 100 less the value ratio, the level ratios of the regulated systems, of
// all systems and of the category-7 systems; 0 for no set or a removed
// owner.
std::int32_t ship_combined_rating(std::uint32_t set);
