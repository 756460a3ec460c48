// The right half of the ship view: three two-state switches (background
// points, detail, selected-ship marker), the ship shading selector with its
// description, and the Defaults, Cancel and OK buttons that close the screen.
#pragma once

#include <cstdint>

// The drawing flags of shading choice `choice` (0 to 2).
std::uint32_t shading_choice_flags(std::int32_t choice);
// The choice whose drawing flags are `flags`; 0 for flags of none.
std::int32_t shading_choice_of(std::uint32_t flags);

// Draws the three switches with their screen values, labelled as the screen
// opens.
void draw_switches_as_opened();

// Game functions (arguments and results as the guest sees them).

// Draws the switch between rows y1 and y2 with the half of `value` lit.
void ship_view_draw_switch(std::int32_t y1, std::int32_t y2, std::uint32_t value,
                           std::uint32_t left_label, std::uint32_t right_label);
// Draws the two description lines of the current shading choice.
void ship_view_draw_shading_text();
// Acts on a click (the mouse record at `mouse`) on a switch or the selector.
void ship_view_handle_settings_click(std::uint32_t mouse);
// Acts on a click on a bottom button: 1 when the screen is to close.
std::uint8_t ship_view_handle_buttons(std::uint32_t mouse);
