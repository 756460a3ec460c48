// The routines of the monitor's module that touch the monochrome adapter
// directly: its probe, the frame-rate text and a status line in the top row
// of its text page. All do nothing while the debug flag is 0.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).
std::uint8_t debug_monitor_probe_adapter();
void debug_status_text(std::int32_t elapsed);
void debug_status_line(std::uint32_t text);
