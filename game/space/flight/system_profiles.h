// System profiles: five stored sets of target values for the player's ship
// systems, each a numbered resource of one i32 per system, loaded on first
// use and kept until the space screens are torn down. A selection copies
// the profile into every system's automatic target and its bound and marks
// the profile on the selector of the mode-7 panel's view 3.
#pragma once

#include <cstdint>

inline constexpr std::int32_t kComputerProfile = 4;

// The silent selection of profile `profile` (0 to 4; any other is ignored).
// Profile 4 switches the category-7 group on when it is off. A profile that
// cannot be loaded changes nothing.
void ship_select_system_profile(std::int32_t profile);
// The selection with feedback: a sound per profile; profile 4 always
// switches the category-7 group on, profiles 0 to 3 switch it off. Selecting
// the current profile only refreshes the selector. Nothing happens without
// the player's set.
void ship_select_system_profile_click(std::int32_t profile);
// Switches the player's category-7 group on: its toggle shown on, its
// systems at their nominal value and, the first time in a visit, their
// value restored; announced by a panel message and two timed sounds when it
// was off.
void ship_apply_group7_state();
// Releases the loaded profile resources.
void ship_release_system_profiles();
