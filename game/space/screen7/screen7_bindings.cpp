/*
 * Ties GameFn names to the C++ functions that carry them out and gives the pairs out as one
 * constant table. The code of this screen mostly reaches such functions by name through game_call,
 * even from one screen file to another; the frame loop, the scene set-up and the panel toggles are
 * examples. Helpers in unnamed namespaces are called directly and have no row here.
 */
#include "game/space/screen7/screen7_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/space/screen7/gauge_binding.h"
#include "game/space/screen7/mode7_panel_controls.h"
#include "game/space/screen7/mode7_panels.h"
#include "game/space/screen7/mode7_runner.h"
#include "game/space/screen7/mode7_screen_record.h"
#include "game/space/screen7/screen_bitmaps.h"
#include "game/space/screen7/space_frame_loop.h"
#include "game/space/screen7/space_input_step.h"
#include "game/space/screen7/space_screen_operations.h"
#include "game/space/screen7/space_setup.h"

namespace {

// Each row holds a name and the address of a game_function instance made for one C++ function.
// That template is given only the function and not the name, so whoever adds a row must see to it
// that the two belong together. The array takes its length from the rows, so a new one needs no
// count changed, but every row must be a GameBinding for the type to be deduced. Being constexpr,
// the table is complete before any code runs, and it can be asked for at any point of start-up.
constexpr std::array kScreen7Bindings = {
    GameBinding{GameFn::space_mode7_startup, &game_function<&space_mode7_startup>},
    GameBinding{GameFn::space_mode7_shutdown, &game_function<&space_mode7_shutdown>},
    GameBinding{GameFn::run_space_mode7, &game_function<&run_space_mode7>},
    GameBinding{GameFn::space_setup, &game_function<&space_setup>},
    GameBinding{GameFn::space_teardown, &game_function<&space_teardown>},
    GameBinding{GameFn::mode7_lock_panels, &game_function<&mode7_lock_panels>},
    GameBinding{GameFn::mode7_unlock_panels, &game_function<&mode7_unlock_panels>},
    GameBinding{GameFn::mode7_build_panels, &game_function<&mode7_build_panels>},
    GameBinding{GameFn::mode7_panel_init_elements, &game_function<&mode7_panel_init_elements>},
    GameBinding{GameFn::gauge_bind_system, &game_function<&gauge_bind_system>},
    GameBinding{GameFn::gauge_bind_system_alt, &game_function<&gauge_bind_system_alt>},
    GameBinding{GameFn::mode7_load_panel_bitmaps, &game_function<&mode7_load_panel_bitmaps>},
    GameBinding{GameFn::mode7_free_panel_bitmaps, &game_function<&mode7_free_panel_bitmaps>},
    GameBinding{GameFn::space_screen_prepare, &game_function<&space_screen_prepare>},
    GameBinding{GameFn::space_frame_loop, &game_function<&space_frame_loop>},
    GameBinding{GameFn::space_frame_step, &game_function<&space_frame_step>},
    GameBinding{GameFn::mode7_clear_panel_area, &game_function<&mode7_clear_panel_area>},
    GameBinding{GameFn::space_input_step, &game_function<&space_input_step>},
    GameBinding{GameFn::mode7_fire_beams_button, &game_function<&mode7_fire_beams_button>},
    GameBinding{GameFn::mode7_fire_projectile_button,
                &game_function<&mode7_fire_projectile_button>},
    GameBinding{GameFn::mode7_fire_all_button, &game_function<&mode7_fire_all_button>},
    GameBinding{GameFn::mode7_camera_cycle_button, &game_function<&mode7_camera_cycle_button>},
    GameBinding{GameFn::space_locked_panel_click, &game_function<&space_locked_panel_click>},
    GameBinding{GameFn::mode7_panel_reset_values, &game_function<&mode7_panel_reset_values>},
    GameBinding{GameFn::mode7_panel_zero_values, &game_function<&mode7_panel_zero_values>},
    GameBinding{GameFn::mode7_spread_button, &game_function<&mode7_spread_button>},
    GameBinding{GameFn::mode7_countdown_button, &game_function<&mode7_countdown_button>},
    GameBinding{GameFn::mode7_profile_button, &game_function<&mode7_profile_button>},
    GameBinding{GameFn::mode7_group7_button, &game_function<&mode7_group7_button>},
    GameBinding{GameFn::mode7_toggle_group7_systems, &game_function<&mode7_toggle_group7_systems>},
    GameBinding{GameFn::mode7_toggle_groups_1_2_entry,
                &game_function<&mode7_toggle_groups_1_2_entry>},
    GameBinding{GameFn::mode7_toggle_groups_1_2, &game_function<&mode7_toggle_groups_1_2>},
    GameBinding{GameFn::mode7_slot_row_click, &game_function<&mode7_slot_row_click>},
    GameBinding{GameFn::mode7_slot_up_button, &game_function<&mode7_slot_up_button>},
    GameBinding{GameFn::mode7_slot_down_button, &game_function<&mode7_slot_down_button>},
    GameBinding{GameFn::mode7_slot_activate_button, &game_function<&mode7_slot_activate_button>},
    GameBinding{GameFn::scanner_ship_at_point, &game_function<&scanner_ship_at_point>},
    GameBinding{GameFn::space_selected_ship_cue, &game_function<&space_selected_ship_cue>},
    GameBinding{GameFn::space_draw_status_line, &game_function<&space_draw_status_line>},
    GameBinding{GameFn::debug_dump_player_systems, &game_function<&debug_dump_player_systems>},
};

}  // namespace

// The span refers to the array itself and copies nothing. The array has static storage, so the
// span stays valid for the whole run, and its elements are const, so a caller can read the rows
// but not change them. The length travels with the span, and callers need no end marker.
std::span<const GameBinding> screen7_bindings() { return kScreen7Bindings; }
