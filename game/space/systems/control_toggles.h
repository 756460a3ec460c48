// The computer-control switch of the two space screens.
#pragma once

#include <cstdint>

// Game function: sets the computer-control byte of the mode-7 or mode-9
// screen (`screen` 7 or 9) to `value` and redraws its toggle; the mode-9
// toggle only while that screen is set up. Any other screen code is only
// traced.
void space_refresh_screen_panel(std::uint32_t screen, std::uint8_t value);
