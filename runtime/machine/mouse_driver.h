// int 33h, the mouse driver: host motion and buttons turned into driver
// state, and the delivery of its events to the handler the game installed.
#pragma once

#include <cstdint>

void rt_int33_mouse();

// Relative host motion in host pixels, counted as mickeys.
void rt_mouse_motion(int dx, int dy);
// A host button press (`pressed`) or release; `buttons` holds the bits that
// changed (1 left, 2 right, 4 middle). The host pointer already shows it.
void rt_mouse_button(std::uint32_t buttons, bool pressed);

// The cursor in the game's coordinates (the ranges of functions 07h and 08h).
void rt_mouse_position(int& x, int& y);
// Places the cursor at a point in the game's coordinates, and the host's
// cursor with it.
void rt_mouse_set_position(int x, int y);

// Run by every poll: calls the game's handler for what happened since.
void rt_mouse_deliver_events();
void rt_call_mouse_handler(std::uint32_t events, std::uint32_t buttons);

// Host milliseconds of the game's last read of the motion counters; the event
// pump keeps the host mouse relative while that read is recent.
std::uint64_t mouse_motion_read_time();

// Puts the driver back as it starts (machine reset).
void reset_mouse_driver();
