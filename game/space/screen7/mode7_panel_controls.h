// The click routines of the mode-7 panels' fixed elements and the two system
// toggles that other code of the space screens calls directly. Each click
// routine takes the clicked element's item.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Weapons and camera, on every panel.
void mode7_fire_beams_button(std::uint32_t item);
void mode7_fire_projectile_button(std::uint32_t item);
// Presses the beam and then the projectile button of the current view.
void mode7_fire_all_button(std::uint32_t item);
void mode7_camera_cycle_button(std::uint32_t item);
// The locked panel's button: serves a pending sub-screen request or hails
// the selected ship; effect 91 when there is nothing to do.
void space_locked_panel_click(std::uint32_t item);

// The six power gauges of view 0 all full or all empty.
void mode7_panel_reset_values(std::uint32_t item);
void mode7_panel_zero_values(std::uint32_t item);
// Volley spread 0, 5, ..., 45 degrees by the clicked one of ten buttons.
void mode7_spread_button(std::uint32_t item);
// Arms the leave countdown, or cancels a running one.
void mode7_countdown_button(std::uint32_t item);
// The system profile whose selector is marked.
void mode7_profile_button(std::uint32_t item);

// The category-7 and the category-1/2 toggles of view 3: the buttons flip
// their flag; switching on restores the nominal values of the group's
// usable systems, switching off changes no system.
void mode7_group7_button(std::uint32_t item);
void mode7_toggle_group7_systems(std::uint8_t on);
void mode7_toggle_groups_1_2_entry(std::uint32_t item);
void mode7_toggle_groups_1_2(std::uint8_t on);

// The seven display-slot rows of view 4: select a row, move the selection
// or the list, carry out the selected row.
void mode7_slot_row_click(std::uint32_t item);
void mode7_slot_up_button(std::uint32_t item);
void mode7_slot_down_button(std::uint32_t item);
void mode7_slot_activate_button(std::uint32_t item);
