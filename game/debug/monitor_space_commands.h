// The debug monitor's commands of its space menu: a ship's event script,
// the once-only scripts of a ship's world object, the action of the ship
// list's two objects, a ship's AI trace, and a fixed text.
#pragma once

// Game functions (no arguments, no result).
void debug_monitor_cmd_selected_ship_event();
void debug_monitor_cmd_selected_ship_script_b();
void debug_monitor_cmd_selected_ship_script_a();
void debug_monitor_cmd_player_ship_event();
void debug_monitor_cmd_player_ship_script_b();
void debug_monitor_cmd_player_ship_script_a();
void debug_monitor_cmd_object_action_b();
void debug_monitor_cmd_object_action_a();
void debug_monitor_cmd_toggle_ai_trace();
void debug_monitor_cmd_print_text();
