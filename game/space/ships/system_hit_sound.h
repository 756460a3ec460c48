// The sound of a hit on a ship's system, picked by the system's category
// through a table of the game's code.
#pragma once

#include <cstdint>

// Plays the space sound effect of a hit on `system` (categories 1 to 11
// have one, 12 and 13 and any other category none); nothing for system 0.
void ship_play_system_hit_sound(std::uint32_t system);
