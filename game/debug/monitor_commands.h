// The debug monitor's commands of its file, entry, tool and world menus,
// and the editor of an entry's text. A command reads no argument and talks
// to the user through the monitor's boxes and the debug console.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).
std::uint32_t debug_monitor_edit_entry(std::uint32_t window, std::uint32_t entry);
void debug_monitor_cmd_quit();
void debug_monitor_cmd_show_file();
void debug_monitor_cmd_save_window();
void debug_monitor_cmd_store_entries();
void debug_monitor_cmd_refresh_entries();
void debug_monitor_cmd_ask_text();
void debug_monitor_cmd_ask_number_a();
void debug_monitor_cmd_ask_number_b();
void debug_monitor_cmd_find_object();
void debug_monitor_cmd_enter_location();
void debug_monitor_cmd_build_scene();
void debug_monitor_cmd_load_object();
void debug_monitor_cmd_dump_systems();
void debug_monitor_cmd_empty();
void debug_monitor_cmd_inspect();
