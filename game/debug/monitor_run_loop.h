// The debug monitor's interactive mode: while it runs the game stands still
// and the mouse works the monitor's menu bar, window frames and entries.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).
// Low byte 1 when left through the menu bar's right end, 0 by a key or when
// there is no monitor or no window.
std::uint32_t debug_monitor_run();
std::uint32_t monitor_entry_at_mouse(std::uint32_t window);
