// The debug monitor's menus on screen: the menu bar on the top row, the
// drop-down box of a menu and its run, a click on the bar, and the release
// of a menu record with its items.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).
void debug_monitor_draw_menu_bar();
void debug_monitor_draw_menu_box(std::uint32_t menu, std::int32_t column, std::uint32_t width,
                                 std::uint32_t height);
void debug_monitor_run_menu(std::uint32_t menu, std::int32_t column);
void debug_monitor_menu_bar_click(std::int32_t column);
void debug_monitor_free_item(std::uint32_t item);
