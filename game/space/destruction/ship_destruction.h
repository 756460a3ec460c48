// The end of a ship in the space scene: its explosion into six tumbling
// debris pieces with flashes and sounds, the blast that may damage its
// target, its destruction scripts and its own self-destruct countdown.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Destroys the ship (0, a destroyed and a removed ship are ignored). A ship
// other than the player's with a destruction script runs it on the first
// call and may postpone the explosion: by ten seconds of self-destruct
// countdown, or by five seconds when the script asked for the screen of
// game modes 2 to 4. The player's ship fires its target's event 7 and steps
// every kind-9 ship back instead.
void ship_destroy(std::uint32_t ship);
// One frame of the ship's self-destruct countdown: the countdown text in the
// ship's panel in the window before each of its last seconds, and the
// explosion, damaging the target, once the end has passed.
void ship_check_event_timer(std::uint32_t ship);
