// The shots in flight, one frame at a time: motion along heading and pitch,
// the hit on the target, the end of a shot's life, its animation and
// drawing, and the guidance of guided shots with their re-targeting.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Moves every launched shot of the table by one frame.
void space_shots_update();
// The signed turn (14-bit units) a guided shot makes in one frame toward an
// angle difference `d` (0 to 16383): all of a small one, else 690 or 1058,
// the short way round.
std::int32_t shot_turn_step(std::int32_t d);
// The first ship of the list, the player's excepted, that lies inside the
// narrow cone ahead of the shot; 0 for none.
std::uint32_t shot_find_new_target(std::uint32_t shot);
