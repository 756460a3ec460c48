// Whether a space mode ends in the in-game menu.
#pragma once

#include <cstdint>

// The mode value of the in-game menu with argument 1.
inline constexpr std::int32_t kLeaveSpaceMode = 510;

// Called by the main loop with the mode value a space runner returned: 510
// (and the frame loop's leave flag set) when the player asked to leave or
// the player's system 23 has no value left, else the mode value unchanged.
std::int32_t space_after_mode_check(std::int32_t mode);
