// The player's keyboard in the space screens: every key waiting is a bound
// command or a fixed key and a step of the debug key window; then released
// turn keys let their commands decay, manual steering takes the ship from
// computer control and the commands are kept within their range.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// `controls` is the player's ShipControls block (ShipRecord +348).
void space_handle_command(std::uint32_t controls);
// Zeroes the four commands and word +24 and sets the throttle key time to
// the clock; returns `controls`.
std::uint32_t ship_controls_reset(std::uint32_t controls);
