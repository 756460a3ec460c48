// Drawing inside the debug monitor's windows: a window drawn whole, its
// entries (label, blank, value) cut to the frame, the scroll bars and the
// scroll state behind them, the console view of the debug page, an entry
// shown while the mouse is held on it, and the drag of a scroll bar.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).
void debug_monitor_draw_window(std::uint32_t window, std::uint32_t active);
void debug_monitor_draw_entries(std::uint32_t window, std::uint32_t with_bars);
void debug_monitor_draw_entry(std::uint32_t window, std::uint32_t entry, std::uint32_t with_bars);
std::uint32_t debug_monitor_scroll_state(std::uint32_t window);
void debug_monitor_draw_scroll_bars(std::uint32_t window);
void debug_monitor_draw_console_view(std::uint32_t window, std::uint32_t with_bars);
void debug_monitor_flash_entry(std::uint32_t window, std::uint32_t entry);
void debug_monitor_drag_scroll(std::uint32_t window, std::uint32_t bar);
