/*
 * Pairs the identifiers of the mode-0 screen's game functions with the C++ functions that carry
 * them out, and hands the pairs out as one read-only table. Other code names these functions by
 * identifier only: the hot spot click handler opens its object menu through game_call, and the
 * control builder attaches handlers by their GameFn value.
 */
#include <array>

#include "game/binding/game_function.h"
#include "game/screens/interface_sounds.h"
#include "game/screens/mode0/mode0_hot_spots.h"
#include "game/screens/mode0/mode0_panel.h"
#include "game/screens/mode0/mode0_requests.h"
#include "game/screens/mode0/mode0_screen.h"
#include "game/screens/mode0/mode0_travel_step.h"
#include "game/screens/mode0/mode0_view.h"
#include "game/screens/screens_bindings.h"

namespace {

// Both sides of a row must name the same function. The identifier and the wrapped function are
// separate values, so swapping two of them would attach a handler to the wrong control. The array
// takes its length from the rows, so a new function needs one more row and no count to update.
constexpr std::array kMode0ScreenBindings = {
    GameBinding{GameFn::mode0_sounds_load, &game_function<&mode0_sounds_load>},
    GameBinding{GameFn::mode0_sounds_free, &game_function<&mode0_sounds_free>},
    GameBinding{GameFn::mode0_controls_build, &game_function<&mode0_controls_build>},
    GameBinding{GameFn::mode0_scene_sprites_show, &game_function<&mode0_scene_sprites_show>},
    GameBinding{GameFn::mode0_screen_run, &game_function<&mode0_screen_run>},
    GameBinding{GameFn::mode0_screen_release, &game_function<&mode0_screen_release>},
    GameBinding{GameFn::mode0_view_toggle, &game_function<&mode0_view_toggle>},
    GameBinding{GameFn::mode0_hotspots_lock, &game_function<&mode0_hotspots_lock>},
    GameBinding{GameFn::sprite_get_file, &game_function<&sprite_get_file>},
    GameBinding{GameFn::mode0_travel_step, &game_function<&mode0_travel_step>},
    GameBinding{GameFn::mode0_subscreen_run, &game_function<&mode0_subscreen_run>},
    GameBinding{GameFn::mode0_pass_handler, &game_function<&mode0_pass_handler>},
    GameBinding{GameFn::mode0_hotspot_hover, &game_function<&mode0_hotspot_hover>},
    GameBinding{GameFn::mode0_hotspot_click, &game_function<&mode0_hotspot_click>},
    GameBinding{GameFn::choose_object_from_group, &game_function<&choose_object_from_group>},
    GameBinding{GameFn::show_dialogue_history, &game_function<&show_dialogue_history>},
    GameBinding{GameFn::mode0_log_row_draw, &game_function<&mode0_log_row_draw>},
    GameBinding{GameFn::mode0_log_row_click, &game_function<&mode0_log_row_click>},
    GameBinding{GameFn::mode0_log_scroll_up, &game_function<&mode0_log_scroll_up>},
    GameBinding{GameFn::mode0_log_scroll_down, &game_function<&mode0_log_scroll_down>},
    GameBinding{GameFn::mode0_game_menu_button, &game_function<&mode0_game_menu_button>},
    GameBinding{GameFn::mode0_text_panel_draw, &game_function<&mode0_text_panel_draw>},
    GameBinding{GameFn::mode0_key_handler, &game_function<&mode0_key_handler>},
    GameBinding{GameFn::mode0_sprite_animation_start,
                &game_function<&mode0_sprite_animation_start>},
};

}  // namespace

// The span points into the constant array, which lasts as long as the program, so a caller may
// keep it without copying the rows.
std::span<const GameBinding> mode0_screen_bindings() { return kMode0ScreenBindings; }
