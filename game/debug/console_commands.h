// Debug-monitor commands that print figures on the debug console.
#pragma once

// Game functions.
void debug_show_counters();
void debug_show_dpmi_memory();
