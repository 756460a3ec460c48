// Bringing the video side up and down: the driver's set-up and mode, the
// description of the frame, its row-start and dirty-row tables, and the
// locks on the memory that the mouse handler touches.
#pragma once

#include <cstdint>

// 0, or 0xFFFFFFFF when the driver's set-up or mode set failed.
std::uint32_t video_startup();
// Undoes video_startup and returns to text mode 3; 0, or 0xFFFFFFFF when the
// driver's shut-down failed. Does nothing while the video side is not up.
std::uint32_t video_shutdown();
