/*
 * Pairs the identifiers of game functions with the C++ functions that implement them, for the
 * world database, the travel estimates and the journey code. The implementations are declared in
 * the included headers; this code only takes their addresses and hands out the finished table. The
 * screen code uses the same identifiers in its game_call expressions, for example
 * map_item_at_point and world_cursor_from_place, so a function's identifier, and not its C++ name,
 * is what such callers depend on.
 */
#include "game/starmap/database/worlddb_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/starmap/database/journey_course.h"
#include "game/starmap/database/journey_panel.h"
#include "game/starmap/database/journey_progress.h"
#include "game/starmap/database/journey_start.h"
#include "game/starmap/database/map_cursor.h"
#include "game/starmap/database/place_lookups.h"
#include "game/starmap/database/sound_wait.h"
#include "game/starmap/database/travel_estimates.h"
#include "game/starmap/database/world_chunk.h"
#include "game/starmap/database/world_database.h"
#include "game/starmap/database/world_destinations.h"

namespace {

// The function is a template argument, so each row gets its own instantiation of game_function,
// and a function that is not declared in the included headers fails to compile. The identifier and
// the function of a row are written separately, so they have to be kept in step by hand when a row
// is added or renamed. The array's length is deduced from its rows, so a new row needs no count
// changed, and being constexpr the table is complete before any start-up code runs.
constexpr std::array kWorlddbBindings = {
    GameBinding{GameFn::play_sound_and_wait, &game_function<&play_sound_and_wait>},
    GameBinding{GameFn::world_static_init, &game_function<&world_static_init>},
    GameBinding{GameFn::world_startup, &game_function<&world_startup>},
    GameBinding{GameFn::world_shutdown, &game_function<&world_shutdown>},
    GameBinding{GameFn::world_serialize_chunk, &game_function<&world_serialize_chunk>},
    GameBinding{GameFn::reset_world_position, &game_function<&reset_world_position>},
    GameBinding{GameFn::place_ref_kind, &game_function<&place_ref_kind>},
    GameBinding{GameFn::place_ref_class, &game_function<&place_ref_class>},
    GameBinding{GameFn::place_ref_locate_position, &game_function<&place_ref_locate_position>},
    GameBinding{GameFn::map_item_find_place, &game_function<&map_item_find_place>},
    GameBinding{GameFn::place_body_kind, &game_function<&place_body_kind>},
    GameBinding{GameFn::place_body_value, &game_function<&place_body_value>},
    GameBinding{GameFn::world_set_travelling, &game_function<&world_set_travelling>},
    GameBinding{GameFn::world_current_place_kind, &game_function<&world_current_place_kind>},
    GameBinding{GameFn::world_goto_destination, &game_function<&world_goto_destination>},
    GameBinding{GameFn::world_at_destination, &game_function<&world_at_destination>},
    GameBinding{GameFn::world_mark_place, &game_function<&world_mark_place>},
    GameBinding{GameFn::map_item_at_point, &game_function<&map_item_at_point>},
    GameBinding{GameFn::world_cursor_from_place, &game_function<&world_cursor_from_place>},
    GameBinding{GameFn::world_store_cursor_place_terms,
                &game_function<&world_store_cursor_place_terms>},
    GameBinding{GameFn::place_position_in_cell, &game_function<&place_position_in_cell>},
    GameBinding{GameFn::hms_to_travel_time, &game_function<&hms_to_travel_time>},
    GameBinding{GameFn::world_travel_estimate, &game_function<&world_travel_estimate>},
    GameBinding{GameFn::travel_time_breakdown, &game_function<&travel_time_breakdown>},
    GameBinding{GameFn::journey_start, &game_function<&journey_start>},
    GameBinding{GameFn::journey_engage_click, &game_function<&journey_engage_click>},
    GameBinding{GameFn::journey_panel_open, &game_function<&journey_panel_open>},
    GameBinding{GameFn::journey_drive_select, &game_function<&journey_drive_select>},
    GameBinding{GameFn::journey_speed_draw_handler, &game_function<&journey_speed_draw_handler>},
    GameBinding{GameFn::journey_draw_speed, &game_function<&journey_draw_speed>},
    GameBinding{GameFn::journey_speed_up_click, &game_function<&journey_speed_up_click>},
    GameBinding{GameFn::journey_speed_down_click, &game_function<&journey_speed_down_click>},
    GameBinding{GameFn::journey_stop_click, &game_function<&journey_stop_click>},
    GameBinding{GameFn::journey_check_start, &game_function<&journey_check_start>},
    GameBinding{GameFn::journey_plot_course, &game_function<&journey_plot_course>},
    GameBinding{GameFn::world_travel_speed_check, &game_function<&world_travel_speed_check>},
    GameBinding{GameFn::world_update_travel, &game_function<&world_update_travel>},
    GameBinding{GameFn::world_set_current_place, &game_function<&world_set_current_place>},
    GameBinding{GameFn::world_roll_event_variant, &game_function<&world_roll_event_variant>},
};

}  // namespace

// The span points into the constant table, which has static storage, so it stays valid for the
// whole run and the caller has nothing to free.
std::span<const GameBinding> worlddb_bindings() { return kWorlddbBindings; }
