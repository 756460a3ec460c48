// The ship view's three UI sounds, each played at most once per quarter
// second.
#pragma once

#include <cstdint>

// Game function (arguments as the guest sees them).

// Plays UI sound `sound` (0 to 2) unless it played less than 72 clock units
// ago; a next-allowed time further ahead than that is left over from a clock
// set back and is cleared instead, so that the following request plays.
void ship_view_play_ui_sound(std::uint32_t sound);
