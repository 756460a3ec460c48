// The per-pass work of the mode-0 screen: the sub-screen request that object
// scripts and the space flight leave (also served for the world screen,
// when no mode-0 screen exists), the travel step and the journey, and every
// 25th pass the object moves and the timed events.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Serves the pending request: -1 when the caller's loop goes on, else the
// result that ends it (0, 1, 2, 7 or 0x102). Conversations run here, in
// dialog loops of their own; requests 4 and 5 wait while no mode-0 screen
// exists (0). Every -1 first draws the gauges of the player's ship.
std::int32_t mode0_subscreen_run();
// The kind-10 handler of the screen's root: a request's result, 0x104 for a
// pending place change, 254 + 256 x the location's argument when the
// location asks for mode 254, else -1. `mode` points at the running dialog
// loop's mode; in a menu or dialog on the screen (mode 1) the world stands
// still while requests and timed events go on.
std::int32_t mode0_pass_handler(std::uint32_t control, std::uint32_t entry, std::uint32_t mode);
