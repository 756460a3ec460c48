// What clicks do to the slot buttons of view 4's display list, and their
// release. A display-slot button (mode 0) opens or closes the group its slot
// shows and never stays on; a selection button selects its line, and a
// latching one flips, switching the ship AI's control off as it goes off.
// Every change redraws the button with its label and marks it dirty.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// A click. While the button's time lies at or ahead of the clock a
// display-slot button ignores it and a latching selection button does not
// flip (a time long behind the clock, even one too far off to believe,
// holds nothing back); a momentary selection button is drawn on at every
// click. Unless ignored, the button is locked for 72 units and the selected
// display line becomes the button's (-1 after a display-slot button).
void panel_slot_button_click(std::uint32_t button);
// Draws the button off and locks it for 72 units.
void panel_slot_button_release(std::uint32_t button);
// Once the clock reaches the time of a button that is on: a display-slot
// button opens or closes its group and is released, a momentary selection
// button is released; answers 1 when it released the button, else 0.
std::uint8_t panel_update_timed_slot_button(std::uint32_t button);
