// The toggle of view 4 that hands the player's ship to its AI program: the
// AI program locks and unlocks it, and while it is locked switching the
// control on or off does nothing.
#pragma once

#include <cstdint>

// Game function `player_ai_control_set`(mode): 0 off, 1 on (the toggle shown
// while view 4 is, the ship's AI switched and its program's rules
// abandoned; off also brings the ship's flight control to rest), 2 lock,
// 3 unlock (starting the player's pending program while the AI holds the
// ship and system profile 4 is selected); a larger mode only traces.
void player_ai_control_set(std::uint32_t mode);
