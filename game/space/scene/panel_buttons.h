// What clicks do to the toggles, push buttons and indicators of the space
// panels, and the timer steps that take pressed ones back up. Each routine
// takes the element's item, redraws what it changes at once and marks it
// dirty. The timer steps answer 1 when they released the item, else 0.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Momentary toggle: on, drawn pressed. Latching toggle: flips when the clock
// is past its time, else only waits longer. Either way the next click is
// accepted 145 units from now. The mark reaches one row above the toggle.
void panel_toggle_click(std::uint32_t toggle);
// Releases a momentary toggle that is on once the clock reaches its time.
std::uint8_t panel_update_timed_element(std::uint32_t toggle);
// Clears the toggle's rectangle to colour 0, draws it off and locks it for
// 72 units.
void panel_toggle_release(std::uint32_t toggle);

// Draws the pressed frame and the pressed icon one pixel left and down, and
// leaves the button pending for 36 units; every click presses it again.
void panel_push_button_click(std::uint32_t button);
// Releases a pending push button once the clock reaches its time.
std::uint8_t panel_update_timed_bitmaps(std::uint32_t button);
// The push button that switches computer control on the mode-7 and on the
// mode-9 screen: flips the screen's control flag, gives the button the icon
// pair of the new state from the screen's pictures and draws it released.
void mode7_control_toggle_click(std::uint32_t button);
void mode9_control_toggle_click(std::uint32_t button);

// Switch an indicator on, or off, unless it was switched less than 36 units
// ago; it is redrawn as `panel_clear_element` draws it.
void panel_indicator_click(std::uint32_t indicator);
void panel_indicator_switch_off(std::uint32_t indicator);
