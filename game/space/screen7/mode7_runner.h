// The runner of main-loop mode 7: one visit to the mode-7 space screen.
#pragma once

#include <cstdint>

// Game function: sets the scene up, carries the computer-control state,
// the panel lock, the ship selection, the camera and the panel toggles over
// into it, runs the frame loop and tears the scene down again, unless the
// screen was entered from the mode-9 frame loop and goes back to it (then
// 9 comes back and the scene stays). The next game mode.
std::int32_t run_space_mode7();
