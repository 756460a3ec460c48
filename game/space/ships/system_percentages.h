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

// A fixed group: systems `first` to `last`, the double of the game's data
// that scales its ratio, and whether set 0 stands for the player's set
// (otherwise set 0 reads nothing and gives 0).
struct SystemGroup {
  std::uint32_t first, last, scale;
  bool zero_is_players;
};

inline constexpr SystemGroup kSystems0To5{0, 5, 0x4F8183, false};
inline constexpr SystemGroup kSystems17To19{17, 19, 0x4F818B, false};
inline constexpr SystemGroup kSystems8To11{8, 11, 0x4F8193, false};
inline constexpr SystemGroup kSystems15To16{15, 16, 0x4F819B, false};
inline constexpr SystemGroup kSystems0To7{0, 7, 0x4F81A3, true};
inline constexpr SystemGroup kSystems32To34{32, 34, 0x4F81AB, true};
inline constexpr SystemGroup kSystems13To18{13, 18, 0x4F81B3, true};
inline constexpr SystemGroup kSystems27To31{27, 31, 0x4F81BB, true};
inline constexpr SystemGroup kSystems8To12{8, 12, 0x4F81C3, true};

// The percentage of a fixed group of `set`.
template <SystemGroup Group>
std::int32_t ship_group_pct(std::uint32_t set);
// The percentage of all systems; set 0 is the player's set.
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
