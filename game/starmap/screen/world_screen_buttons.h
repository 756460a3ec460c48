// What the world screen's buttons do: the map-kind buttons, the five view
// buttons that turn or spin the map view, the six arrows that move the map
// cursor, the map area's drawing and click, and the three leave buttons.
#pragma once

#include <cstdint>

// Marks a control that exists for a redraw in the dialog loop's next pass.
void ask_world_redraw(std::uint32_t control);
// The refresh after the current place changed: its time terms, the travel
// estimate and its break-down, the place panel and the map.
void refresh_world_place();

// Game functions (arguments and results as the guest sees them; the
// handlers take a control, its handler entry and the event).

// Selects the map kind of the entry's value and rebuilds its item list; -2.
std::int32_t world_map_kind_click(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
// Draws all three map-kind buttons, the selected one as such; -1.
std::int32_t world_draw_map_kind_buttons(std::uint32_t control, std::uint32_t entry,
                                         std::uint32_t event);
std::int32_t world_draw_view_button(std::uint32_t control, std::uint32_t entry,
                                    std::uint32_t event);
// Turns a view angle by 3 degrees, or starts its spin on a second click
// within 60 clock units; button 4 stops the spin or resets the angles; -1.
std::int32_t world_view_button_click(std::uint32_t control, std::uint32_t entry,
                                     std::uint32_t event);
// The arrows: the cursor cell (grid map) or the position inside the cell
// (cell view) one step along an axis, wrapping; nothing in the system view.
// -2.
std::int32_t world_cursor_x_up(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
std::int32_t world_cursor_x_down(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
std::int32_t world_cursor_y_up(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
std::int32_t world_cursor_y_down(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
std::int32_t world_cursor_z_up(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
std::int32_t world_cursor_z_down(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
// Makes the place under the moved cursor current.
void world_cursor_moved();
std::int32_t world_draw_map_area(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
// Selects the cell or the map item under the mouse; nothing without an
// item list. -1.
std::int32_t world_map_area_click(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
// End the screen with the next game mode: 0, 5 or 9.
std::int32_t world_leave_to_mode0(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
std::int32_t world_leave_to_mode5(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
std::int32_t world_leave_to_mode9(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
