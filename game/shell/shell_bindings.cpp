/*
 * Pairs identifiers of game functions with the native routines that carry them out, in a table
 * built at compile time and handed out as a read-only view. Each entry holds the address of a
 * game_function instance made for one routine, so routines with quite different parameters and
 * results fit in one array of a single entry type. Code elsewhere names a routine by the same kind
 * of identifier: the settings reader, for instance, asks for write_config_file through game_call
 * and not by a direct C++ call. A routine and its identifier therefore belong together, and a new
 * routine needs its header above as well as its row below.
 */
#include "game/shell/shell_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/shell/closing_text.h"
#include "game/shell/fatal_end.h"
#include "game/shell/game_main.h"
#include "game/shell/game_menu.h"
#include "game/shell/game_shutdown.h"
#include "game/shell/game_startup.h"
#include "game/shell/grow_array.h"
#include "game/shell/leave_location.h"
#include "game/shell/lists.h"
#include "game/shell/main_loop.h"
#include "game/shell/memory.h"
#include "game/shell/node_pool.h"
#include "game/shell/palette.h"
#include "game/shell/saved_games.h"
#include "game/shell/screen_routines.h"
#include "game/shell/settings_file.h"
#include "game/shell/small_routines.h"
#include "game/shell/waits.h"

namespace {

// The array's length is deduced from the rows, so adding or dropping one needs no count changed.
// The pairing is not one to one: minus_one serves seven identifiers, mem_alloc three, and zero,
// sound_volume_setting and read_save_header two each. A change to one of these shared routines
// changes the result for all its identifiers; when just one of them must behave differently, give
// it a routine of its own and change only its row. The routine is a template argument, so its
// address must be known at compile time, and a name with several overloads would not say which one
// is meant.
constexpr std::array kShellBindings = {
    GameBinding{GameFn::main_loop, &game_function<&main_loop>},
    GameBinding{GameFn::game_main, &game_function<&game_main>},
    GameBinding{GameFn::play_intro_and_run, &game_function<&play_intro_and_run>},
    GameBinding{GameFn::run_ui_pass_and_flush, &game_function<&run_ui_pass_and_flush>},
    GameBinding{GameFn::game_startup, &game_function<&game_startup>},
    GameBinding{GameFn::game_shutdown, &game_function<&game_shutdown>},
    GameBinding{GameFn::run_game_menu, &game_function<&run_game_menu>},
    GameBinding{GameFn::game_menu_loop, &game_function<&game_menu_loop>},
    GameBinding{GameFn::mode254_screen_run, &game_function<&mode254_screen_run>},
    GameBinding{GameFn::leave_location_screen, &game_function<&leave_location_screen>},
    GameBinding{GameFn::show_closing_text, &game_function<&show_closing_text>},
    GameBinding{GameFn::return_minus_one, &game_function<&minus_one>},
    GameBinding{GameFn::mode4_default_arg6, &game_function<&minus_one>},
    GameBinding{GameFn::mode4_default_arg5, &game_function<&minus_one>},
    GameBinding{GameFn::mode4_default_arg4, &game_function<&minus_one>},
    GameBinding{GameFn::mode4_default_arg3, &game_function<&minus_one>},
    GameBinding{GameFn::mode4_default_arg2, &game_function<&minus_one>},
    GameBinding{GameFn::mode4_default_arg1, &game_function<&minus_one>},
    GameBinding{GameFn::get_sound_volume, &game_function<&sound_volume_setting>},
    GameBinding{GameFn::get_sound_volume_2, &game_function<&sound_volume_setting>},
    GameBinding{GameFn::control_set_layer, &game_function<&control_set_layer>},
    GameBinding{GameFn::store_mouse_data_pointer, &game_function<&store_mouse_data_pointer>},
    GameBinding{GameFn::mode5_default_arg3, &game_function<&zero>},
    GameBinding{GameFn::mode5_default_arg2, &game_function<&zero>},
    GameBinding{GameFn::fatal_error, &game_function<&fatal_error>},
    GameBinding{GameFn::sprite_get_script_pos, &game_function<&sprite_get_script_pos>},
    GameBinding{GameFn::sprite_get_flags, &game_function<&sprite_get_flags>},
    GameBinding{GameFn::wait_tenths, &game_function<&wait_tenths>},
    GameBinding{GameFn::set_clip_bounds, &game_function<&set_clip_bounds>},
    GameBinding{GameFn::set_palette_range, &game_function<&set_palette_range>},
    GameBinding{GameFn::apply_palette, &game_function<&apply_palette>},
    GameBinding{GameFn::load_palette_resource, &game_function<&load_palette_resource>},
    GameBinding{GameFn::clear_screen, &game_function<&clear_screen>},
    GameBinding{GameFn::apply_palette_resource, &game_function<&apply_palette_resource>},
    GameBinding{GameFn::wait_ticks, &game_function<&wait_ticks>},
    GameBinding{GameFn::fill_screen_rect, &game_function<&fill_screen_rect>},
    GameBinding{GameFn::grow_array, &game_function<&grow_array>},
    GameBinding{GameFn::mem_alloc, &game_function<&mem_alloc>},
    GameBinding{GameFn::mem_alloc_2, &game_function<&mem_alloc>},
    GameBinding{GameFn::mem_alloc_3, &game_function<&mem_alloc>},
    GameBinding{GameFn::mem_free, &game_function<&mem_free>},
    GameBinding{GameFn::mem_release, &game_function<&mem_release>},
    GameBinding{GameFn::free_node_pool, &game_function<&free_node_pool>},
    GameBinding{GameFn::grow_node_pool, &game_function<&grow_node_pool>},
    GameBinding{GameFn::alloc_list_node, &game_function<&alloc_list_node>},
    GameBinding{GameFn::check_node_pool, &game_function<&check_node_pool>},
    GameBinding{GameFn::free_list_node, &game_function<&free_list_node>},
    GameBinding{GameFn::refill_node_pool, &game_function<&refill_node_pool>},
    GameBinding{GameFn::list_push, &game_function<&list_push>},
    GameBinding{GameFn::list_append, &game_function<&list_append>},
    GameBinding{GameFn::list_insert_after, &game_function<&list_insert_after>},
    GameBinding{GameFn::list_concat, &game_function<&list_concat>},
    GameBinding{GameFn::list_destroy, &game_function<&list_destroy>},
    GameBinding{GameFn::list_nth, &game_function<&list_nth>},
    GameBinding{GameFn::list_length, &game_function<&list_length>},
    GameBinding{GameFn::list_index_of, &game_function<&list_index_of>},
    GameBinding{GameFn::list_remove, &game_function<&list_remove>},
    GameBinding{GameFn::list_find, &game_function<&list_find>},
    GameBinding{GameFn::list_scan_until_zero, &game_function<&list_scan_until_zero>},
    GameBinding{GameFn::list_new_from_pair, &game_function<&list_new_from_pair>},
    GameBinding{GameFn::list_sort, &game_function<&list_sort>},
    GameBinding{GameFn::read_save_header_alias, &game_function<&read_save_header>},
    GameBinding{GameFn::read_save_header, &game_function<&read_save_header>},
    GameBinding{GameFn::load_game, &game_function<&load_game>},
    GameBinding{GameFn::save_game, &game_function<&save_game>},
    GameBinding{GameFn::read_config_file, &game_function<&read_config_file>},
    GameBinding{GameFn::write_config_file, &game_function<&write_config_file>},
};

}  // namespace

// The span copies nothing and points straight at the table, which has static storage, so it stays
// valid for the whole run of the program and may be kept by the caller. A table made inside this
// function as an ordinary local would leave the span dangling. The table has internal linkage,
// which makes this function the way in for other code, and the span carries the number of rows
// with it.
std::span<const GameBinding> shell_bindings() { return kShellBindings; }
