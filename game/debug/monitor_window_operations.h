// The operations on the debug monitor's stack of windows and on a window's
// place: to the front or back, cycle, minimize, zoom or restore, activate,
// move and resize by dragging, and close.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them); each needs
// the monitor set up.
void monitor_window_to_front(std::uint32_t window);
void monitor_window_to_back(std::uint32_t window);
void monitor_window_cycle();
void monitor_window_minimize(std::uint32_t window);
void monitor_window_zoom(std::uint32_t window);
void monitor_window_activate(std::uint32_t window);
void monitor_window_move_drag(std::uint32_t window);
void monitor_window_resize_drag(std::uint32_t window);
void monitor_window_close(std::uint32_t window);
