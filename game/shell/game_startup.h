// Start-up of every game subsystem in a fixed order, with the loading
// animation streamed in the middle of it; and the globals that start-up
// fills in and shutdown reads.
#pragma once

#include <cstdint>

// Non-zero (a byte): the video configuration file is loaded at start-up and
// released at shutdown.
inline constexpr std::uint32_t kVideoConfigurationSwitch = 0x589681;
// Zero (a dword of the mouse module): the vertical mouse range is twice the
// screen's height.
inline constexpr std::uint32_t kMouseSwitch = 0x558398;

// Game function: runs the start-up; a failure it tests ends the program.
void game_startup();
