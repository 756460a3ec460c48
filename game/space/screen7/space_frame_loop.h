// The running mode-7 space screen: its frame loop, the same simulation step
// without view and input for the mode-9 screen, and the clearing of its
// panel area.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// View passes of frames until the leave flag is set: the next game mode.
std::int32_t space_frame_loop();
void space_frame_step();
void mode7_clear_panel_area();
