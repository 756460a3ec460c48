/*
 * Pairs the functions of the world screen with their GameFn ids, so that the function table can
 * reach the C++ code by id. Each entry holds an id and an instantiation of game_function made for
 * one function, which lets functions of differing signatures sit in one array. The table is a
 * compile-time constant and worldscreen_bindings hands out a view of it, so nothing has to be set
 * up before it is called.
 */
#include "game/starmap/screen/worldscreen_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/starmap/screen/world_screen_buttons.h"
#include "game/starmap/screen/world_screen_controls.h"
#include "game/starmap/screen/world_screen_pass.h"
#include "game/starmap/screen/world_screen_runner.h"

namespace {

// The length follows from the entries, so a new function needs its line here, its id in GameFn and
// a header that declares it. Id and function are paired by hand: game_function is given only the
// function, so world_cursor_x_up beside the adapter of world_cursor_x_down would not be noticed
// here.
constexpr std::array kWorldscreenBindings = {
    GameBinding{GameFn::run_mode4_world, &game_function<&run_mode4_world>},
    GameBinding{GameFn::world_estimate_distance, &game_function<&world_estimate_distance>},
    GameBinding{GameFn::world_build_screen_controls, &game_function<&world_build_screen_controls>},
    GameBinding{GameFn::world_load_screen_pictures, &game_function<&world_load_screen_pictures>},
    GameBinding{GameFn::world_free_screen_pictures, &game_function<&world_free_screen_pictures>},
    GameBinding{GameFn::world_refresh_highest_speed, &game_function<&world_refresh_highest_speed>},
    GameBinding{GameFn::world_set_leave_lock, &game_function<&world_set_leave_lock>},
    GameBinding{GameFn::world_show_place_panel, &game_function<&world_show_place_panel>},
    GameBinding{GameFn::world_announce_place, &game_function<&world_announce_place>},
    GameBinding{GameFn::world_map_kind_click, &game_function<&world_map_kind_click>},
    GameBinding{GameFn::world_draw_map_kind_buttons, &game_function<&world_draw_map_kind_buttons>},
    GameBinding{GameFn::world_draw_view_button, &game_function<&world_draw_view_button>},
    GameBinding{GameFn::world_view_button_click, &game_function<&world_view_button_click>},
    GameBinding{GameFn::world_cursor_moved, &game_function<&world_cursor_moved>},
    GameBinding{GameFn::world_cursor_x_up, &game_function<&world_cursor_x_up>},
    GameBinding{GameFn::world_cursor_x_down, &game_function<&world_cursor_x_down>},
    GameBinding{GameFn::world_cursor_y_up, &game_function<&world_cursor_y_up>},
    GameBinding{GameFn::world_cursor_y_down, &game_function<&world_cursor_y_down>},
    GameBinding{GameFn::world_cursor_z_up, &game_function<&world_cursor_z_up>},
    GameBinding{GameFn::world_cursor_z_down, &game_function<&world_cursor_z_down>},
    GameBinding{GameFn::world_draw_map_area, &game_function<&world_draw_map_area>},
    GameBinding{GameFn::world_map_area_click, &game_function<&world_map_area_click>},
    GameBinding{GameFn::world_leave_to_mode0, &game_function<&world_leave_to_mode0>},
    GameBinding{GameFn::world_leave_to_mode5, &game_function<&world_leave_to_mode5>},
    GameBinding{GameFn::world_leave_to_mode9, &game_function<&world_leave_to_mode9>},
    GameBinding{GameFn::world_screen_pass, &game_function<&world_screen_pass>},
    GameBinding{GameFn::world_enter_destination, &game_function<&world_enter_destination>},
};

}  // namespace

// The span points into the constant array, which has static storage, so it stays valid for the
// whole run and the caller frees nothing.
std::span<const GameBinding> worldscreen_bindings() { return kWorldscreenBindings; }
