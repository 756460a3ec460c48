// The computer-control toggles of the two space screens. On the mode-7
// screen computer control hands the player's ship to its AI; on the mode-9
// screen it keeps the player's systems under the current system profile.
// A toggle item shows the state with the order of its two icons.
#pragma once

#include <cstdint>

// Sets the toggle item's icons from the screen's computer-control byte and
// draws it when that screen is showing.
void mode7_refresh_control_toggle(std::uint32_t item);
void mode9_refresh_control_toggle(std::uint32_t item);
// Flips the screen's computer control and acts on it; a toggle item of 0
// shows nothing. Nothing happens while the screen's record (for mode 7 also
// the player's ship and the panel) is missing.
void mode7_toggle_computer_control(std::uint32_t item);
void mode9_toggle_computer_control(std::uint32_t item);
