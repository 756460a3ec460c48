// The party screen's small handlers: the arrow buttons that move the
// selection of the focused pool column, the strip's scroll buttons, the
// door's hover cursor and menu, the scene control's press and drag check,
// and the slide gate that keeps presses from the controls beneath it.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them). Each is
// called with the control, the handler entry and the mouse record.

// Cursor kind 3 when the entry's caller value is set (entering), the
// standard cursor otherwise. Answers -2.
std::int32_t mode1_hover_cursor(std::uint32_t control, std::uint32_t entry, std::uint32_t mouse);
// The selection one row up or down in the focused column. Answer -2.
std::int32_t mode1_select_up(std::uint32_t control, std::uint32_t entry, std::uint32_t mouse);
std::int32_t mode1_select_down(std::uint32_t control, std::uint32_t entry, std::uint32_t mouse);
// The chosen strip one item back or on. Answer -1.
std::int32_t mode1_strip_scroll_left(std::uint32_t control, std::uint32_t entry,
                                     std::uint32_t mouse);
std::int32_t mode1_strip_scroll_right(std::uint32_t control, std::uint32_t entry,
                                      std::uint32_t mouse);
// The scene control: the hover cursor, the press point, and on a drag
// upwards or downwards with a preset party placed, 11 (leave for the
// destination), or -2 while a walker still walks.
std::int32_t mode1_scene_pointer(std::uint32_t control, std::uint32_t entry, std::uint32_t mouse);
// The door's menu, with the door open while it runs: -2, or the chosen
// entry's value, which ends the screen's dialog loop.
std::int32_t mode1_menu_click(std::uint32_t control, std::uint32_t entry, std::uint32_t mouse);
// -2 while the slide gate is shown, else -1.
std::int32_t mode1_swallow_clicks(std::uint32_t control, std::uint32_t entry, std::uint32_t mouse);
