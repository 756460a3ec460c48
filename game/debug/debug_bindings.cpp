/*
 * Lists which host function stands behind each game function of the debug area: console output,
 * key and mouse input, the code-word matcher, and the monitor with its windows, menus, entries and
 * commands. The code here runs none of them; it holds one constant table and hands out a view of
 * it. Other code names a function by its GameFn value, as the counters command does with
 * debug_printf, and a row here ties that value to a C++ function.
 */
#include "game/debug/debug_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/debug/code_word_matcher.h"
#include "game/debug/console_commands.h"
#include "game/debug/debug_console.h"
#include "game/debug/general_routines.h"
#include "game/debug/key_polling.h"
#include "game/debug/mouse_input.h"
#include "game/debug/monitor_commands.h"
#include "game/debug/monitor_dialogs.h"
#include "game/debug/monitor_entries.h"
#include "game/debug/monitor_menu_items.h"
#include "game/debug/monitor_menus.h"
#include "game/debug/monitor_run_loop.h"
#include "game/debug/monitor_setup.h"
#include "game/debug/monitor_space_commands.h"
#include "game/debug/monitor_text_cells.h"
#include "game/debug/monitor_window_drawing.h"
#include "game/debug/monitor_window_operations.h"
#include "game/debug/monitor_windows.h"
#include "game/debug/monochrome_adapter.h"
#include "game/debug/watch_windows.h"

namespace {

// Each row pairs a GameFn value with game_function instantiated for one C++ function. The pairing
// is written by hand, and value and function need not share a name: debug_command_stub,
// debug_noop_alt and debug_noop all lead to return_at_once. The watch_format_case rows share one
// template, watch_format_case_entry, which takes the GameFn value as its argument; there the value
// stands twice in a row and both must agree, or one case would run as another. The array's length
// is deduced from the rows, so adding or removing one needs no count changed.
constexpr std::array kDebugBindings = {
    GameBinding{GameFn::debug_printf, &game_function<&debug_printf>},
    GameBinding{GameFn::debug_console_newline, &game_function<&debug_console_newline>},
    GameBinding{GameFn::debug_console_scroll, &game_function<&debug_console_scroll>},
    GameBinding{GameFn::debug_set_cursor, &game_function<&debug_set_cursor>},
    GameBinding{GameFn::debug_set_attribute, &game_function<&debug_set_attribute>},
    GameBinding{GameFn::debug_screen_clear, &game_function<&debug_screen_clear>},
    GameBinding{GameFn::string_duplicate, &game_function<&string_duplicate>},
    GameBinding{GameFn::random_range, &game_function<&random_range>},
    GameBinding{GameFn::debug_command_stub, &game_function<&return_at_once>},
    GameBinding{GameFn::debug_noop_alt, &game_function<&return_at_once>},
    GameBinding{GameFn::debug_noop, &game_function<&return_at_once>},
    GameBinding{GameFn::debug_show_counters, &game_function<&debug_show_counters>},
    GameBinding{GameFn::debug_show_dpmi_memory, &game_function<&debug_show_dpmi_memory>},
    GameBinding{GameFn::key_keypad_tracking_on, &game_function<&key_keypad_tracking_on>},
    GameBinding{GameFn::key_keypad_tracking_off, &game_function<&key_keypad_tracking_off>},
    GameBinding{GameFn::key_read_one, &game_function<&key_read_one>},
    GameBinding{GameFn::key_drain_last, &game_function<&key_drain_last>},
    GameBinding{GameFn::key_poll, &game_function<&key_poll>},
    GameBinding{GameFn::key_poll_scan, &game_function<&key_poll_scan>},
    GameBinding{GameFn::key_poll_char, &game_function<&key_poll_char>},
    GameBinding{GameFn::key_poll_record, &game_function<&key_poll_record>},
    GameBinding{GameFn::key_event_next, &game_function<&key_event_next>},
    GameBinding{GameFn::key_code_word_feed, &game_function<&key_code_word_feed>},
    GameBinding{GameFn::mouse_input_init, &game_function<&mouse_input_init>},
    GameBinding{GameFn::mouse_input_read, &game_function<&mouse_input_read>},
    GameBinding{GameFn::mouse_input_flush_clicks, &game_function<&mouse_input_flush_clicks>},
    GameBinding{GameFn::mouse_wait_released, &game_function<&mouse_wait_released>},
    GameBinding{GameFn::mouse_input_apply, &game_function<&mouse_input_apply>},
    GameBinding{GameFn::mouse_input_show_cursor, &game_function<&mouse_input_show_cursor>},
    GameBinding{GameFn::mouse_input_hide_cursor, &game_function<&mouse_input_hide_cursor>},
    GameBinding{GameFn::debug_monitor_init, &game_function<&debug_monitor_init>},
    GameBinding{GameFn::debug_monitor_shutdown, &game_function<&debug_monitor_shutdown>},
    GameBinding{GameFn::monitor_arena_block_free, &game_function<&monitor_arena_block_free>},
    GameBinding{GameFn::monitor_arena_alloc, &game_function<&monitor_arena_alloc>},
    GameBinding{GameFn::monitor_draw_background, &game_function<&monitor_draw_background>},
    GameBinding{GameFn::monitor_window_create, &game_function<&monitor_window_create>},
    GameBinding{GameFn::monitor_window_open, &game_function<&monitor_window_open>},
    GameBinding{GameFn::monitor_window_destroy, &game_function<&monitor_window_destroy>},
    GameBinding{GameFn::monitor_window_at_mouse, &game_function<&monitor_window_at_mouse>},
    GameBinding{GameFn::monitor_window_visible_rect,
                &game_function<&monitor_window_visible_rect>},
    GameBinding{GameFn::monitor_window_draw_frame, &game_function<&monitor_window_draw_frame>},
    GameBinding{GameFn::monitor_redraw, &game_function<&monitor_redraw>},
    GameBinding{GameFn::debug_monitor_add_item, &game_function<&debug_monitor_add_item>},
    GameBinding{GameFn::debug_monitor_remove_item, &game_function<&debug_monitor_remove_item>},
    GameBinding{GameFn::debug_monitor_put_text, &game_function<&debug_monitor_put_text>},
    GameBinding{GameFn::debug_monitor_put_char, &game_function<&debug_monitor_put_char>},
    GameBinding{GameFn::debug_monitor_put_run, &game_function<&debug_monitor_put_run>},
    GameBinding{GameFn::debug_monitor_track_mouse, &game_function<&debug_monitor_track_mouse>},
    GameBinding{GameFn::debug_monitor_draw_menu_bar,
                &game_function<&debug_monitor_draw_menu_bar>},
    GameBinding{GameFn::debug_monitor_draw_menu_box,
                &game_function<&debug_monitor_draw_menu_box>},
    GameBinding{GameFn::debug_monitor_run_menu, &game_function<&debug_monitor_run_menu>},
    GameBinding{GameFn::debug_monitor_menu_bar_click,
                &game_function<&debug_monitor_menu_bar_click>},
    GameBinding{GameFn::debug_monitor_free_item, &game_function<&debug_monitor_free_item>},
    GameBinding{GameFn::debug_monitor_draw_window, &game_function<&debug_monitor_draw_window>},
    GameBinding{GameFn::debug_monitor_draw_entries, &game_function<&debug_monitor_draw_entries>},
    GameBinding{GameFn::debug_monitor_draw_entry, &game_function<&debug_monitor_draw_entry>},
    GameBinding{GameFn::debug_monitor_scroll_state, &game_function<&debug_monitor_scroll_state>},
    GameBinding{GameFn::debug_monitor_draw_scroll_bars,
                &game_function<&debug_monitor_draw_scroll_bars>},
    GameBinding{GameFn::debug_monitor_draw_console_view,
                &game_function<&debug_monitor_draw_console_view>},
    GameBinding{GameFn::debug_monitor_flash_entry, &game_function<&debug_monitor_flash_entry>},
    GameBinding{GameFn::debug_monitor_drag_scroll, &game_function<&debug_monitor_drag_scroll>},
    GameBinding{GameFn::debug_monitor_probe_adapter,
                &game_function<&debug_monitor_probe_adapter>},
    GameBinding{GameFn::debug_status_text, &game_function<&debug_status_text>},
    GameBinding{GameFn::debug_status_line, &game_function<&debug_status_line>},
    GameBinding{GameFn::debug_monitor_run, &game_function<&debug_monitor_run>},
    GameBinding{GameFn::monitor_entry_at_mouse, &game_function<&monitor_entry_at_mouse>},
    GameBinding{GameFn::monitor_window_to_front, &game_function<&monitor_window_to_front>},
    GameBinding{GameFn::monitor_window_to_back, &game_function<&monitor_window_to_back>},
    GameBinding{GameFn::monitor_window_cycle, &game_function<&monitor_window_cycle>},
    GameBinding{GameFn::monitor_window_minimize, &game_function<&monitor_window_minimize>},
    GameBinding{GameFn::monitor_window_zoom, &game_function<&monitor_window_zoom>},
    GameBinding{GameFn::monitor_window_activate, &game_function<&monitor_window_activate>},
    GameBinding{GameFn::monitor_window_move_drag, &game_function<&monitor_window_move_drag>},
    GameBinding{GameFn::monitor_window_resize_drag, &game_function<&monitor_window_resize_drag>},
    GameBinding{GameFn::monitor_window_close, &game_function<&monitor_window_close>},
    GameBinding{GameFn::monitor_entry_create, &game_function<&monitor_entry_create>},
    GameBinding{GameFn::monitor_entry_free, &game_function<&monitor_entry_free>},
    GameBinding{GameFn::monitor_entry_bind, &game_function<&monitor_entry_bind>},
    GameBinding{GameFn::monitor_entry_unbind, &game_function<&monitor_entry_unbind>},
    GameBinding{GameFn::monitor_entry_read_key, &game_function<&monitor_entry_read_key>},
    GameBinding{GameFn::debug_monitor_message_box, &game_function<&debug_monitor_message_box>},
    GameBinding{GameFn::debug_monitor_question_box, &game_function<&debug_monitor_question_box>},
    GameBinding{GameFn::debug_monitor_watch_window, &game_function<&debug_monitor_watch_window>},
    GameBinding{GameFn::monitor_entries_refresh, &game_function<&monitor_entries_refresh>},
    GameBinding{GameFn::monitor_entries_store, &game_function<&monitor_entries_store>},
    GameBinding{GameFn::debug_monitor_wait_answer, &game_function<&debug_monitor_wait_answer>},
    GameBinding{GameFn::debug_monitor_edit_text, &game_function<&debug_monitor_edit_text>},
    GameBinding{GameFn::debug_monitor_query_box, &game_function<&debug_monitor_query_box>},
    GameBinding{GameFn::debug_monitor_edit_entry, &game_function<&debug_monitor_edit_entry>},
    GameBinding{GameFn::debug_monitor_cmd_quit, &game_function<&debug_monitor_cmd_quit>},
    GameBinding{GameFn::debug_monitor_cmd_show_file, &game_function<&debug_monitor_cmd_show_file>},
    GameBinding{GameFn::debug_monitor_cmd_save_window, &game_function<&debug_monitor_cmd_save_window>},
    GameBinding{GameFn::debug_monitor_cmd_store_entries, &game_function<&debug_monitor_cmd_store_entries>},
    GameBinding{GameFn::debug_monitor_cmd_refresh_entries, &game_function<&debug_monitor_cmd_refresh_entries>},
    GameBinding{GameFn::debug_monitor_cmd_ask_text, &game_function<&debug_monitor_cmd_ask_text>},
    GameBinding{GameFn::debug_monitor_cmd_ask_number_a, &game_function<&debug_monitor_cmd_ask_number_a>},
    GameBinding{GameFn::debug_monitor_cmd_ask_number_b, &game_function<&debug_monitor_cmd_ask_number_b>},
    GameBinding{GameFn::debug_monitor_cmd_find_object, &game_function<&debug_monitor_cmd_find_object>},
    GameBinding{GameFn::debug_monitor_cmd_enter_location, &game_function<&debug_monitor_cmd_enter_location>},
    GameBinding{GameFn::debug_monitor_cmd_build_scene, &game_function<&debug_monitor_cmd_build_scene>},
    GameBinding{GameFn::debug_monitor_cmd_load_object, &game_function<&debug_monitor_cmd_load_object>},
    GameBinding{GameFn::debug_monitor_cmd_dump_systems, &game_function<&debug_monitor_cmd_dump_systems>},
    GameBinding{GameFn::debug_monitor_cmd_empty, &game_function<&debug_monitor_cmd_empty>},
    GameBinding{GameFn::debug_monitor_cmd_inspect, &game_function<&debug_monitor_cmd_inspect>},
    GameBinding{GameFn::debug_monitor_cmd_selected_ship_event, &game_function<&debug_monitor_cmd_selected_ship_event>},
    GameBinding{GameFn::debug_monitor_cmd_selected_ship_script_b, &game_function<&debug_monitor_cmd_selected_ship_script_b>},
    GameBinding{GameFn::debug_monitor_cmd_selected_ship_script_a, &game_function<&debug_monitor_cmd_selected_ship_script_a>},
    GameBinding{GameFn::debug_monitor_cmd_player_ship_event, &game_function<&debug_monitor_cmd_player_ship_event>},
    GameBinding{GameFn::debug_monitor_cmd_player_ship_script_b, &game_function<&debug_monitor_cmd_player_ship_script_b>},
    GameBinding{GameFn::debug_monitor_cmd_player_ship_script_a, &game_function<&debug_monitor_cmd_player_ship_script_a>},
    GameBinding{GameFn::debug_monitor_cmd_object_action_b, &game_function<&debug_monitor_cmd_object_action_b>},
    GameBinding{GameFn::debug_monitor_cmd_object_action_a, &game_function<&debug_monitor_cmd_object_action_a>},
    GameBinding{GameFn::debug_monitor_cmd_toggle_ai_trace, &game_function<&debug_monitor_cmd_toggle_ai_trace>},
    GameBinding{GameFn::debug_monitor_cmd_print_text, &game_function<&debug_monitor_cmd_print_text>},
    GameBinding{GameFn::watch_format_case_yes_no,
                &game_function<&watch_format_case_entry<GameFn::watch_format_case_yes_no>>},
    GameBinding{GameFn::watch_format_case_word,
                &game_function<&watch_format_case_entry<GameFn::watch_format_case_word>>},
    GameBinding{GameFn::watch_format_case_text,
                &game_function<&watch_format_case_entry<GameFn::watch_format_case_text>>},
    GameBinding{GameFn::watch_format_case_flags,
                &game_function<&watch_format_case_entry<GameFn::watch_format_case_flags>>},
    GameBinding{GameFn::watch_format_case_short,
                &game_function<&watch_format_case_entry<GameFn::watch_format_case_short>>},
    GameBinding{GameFn::watch_format_case_integer,
                &game_function<&watch_format_case_entry<GameFn::watch_format_case_integer>>},
    GameBinding{GameFn::watch_format_case_double,
                &game_function<&watch_format_case_entry<GameFn::watch_format_case_double>>},
    GameBinding{GameFn::watch_format_case_char,
                &game_function<&watch_format_case_entry<GameFn::watch_format_case_char>>},
};

}  // namespace

// The table is local to this file, so this view is the way to reach it. The span copies nothing
// and carries the length with it. It stays valid for the whole run, because the array has static
// storage, and since the array is a compile-time constant it is already filled if another file
// asks for it during its own static initialisation. Callers can read the rows but not change them.
std::span<const GameBinding> debug_bindings() { return kDebugBindings; }
