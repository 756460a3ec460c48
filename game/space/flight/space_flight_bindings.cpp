/*
 * Pairs the GameFn identifiers of the backdrop, camera turn, leave check, space chunk and system
 * profiles with the functions that implement them. The space code calls many of these by
 * identifier through game_call, as backdrop_points_draw does for the camera's turn, and not
 * directly.
 */
#include "game/space/flight/space_flight_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/space/flight/backdrop_points.h"
#include "game/space/flight/camera_turn.h"
#include "game/space/flight/space_leave_check.h"
#include "game/space/flight/space_state_chunk.h"
#include "game/space/flight/system_profiles.h"

namespace {

// Nothing here checks that an identifier stands beside its own function, and a swapped pair would
// still compile. The array takes its size from the list, so a further entry needs no count
// changed.
constexpr std::array kSpaceFlightBindings = {
    GameBinding{GameFn::ship_select_system_profile, &game_function<&ship_select_system_profile>},
    GameBinding{GameFn::ship_select_system_profile_click,
                &game_function<&ship_select_system_profile_click>},
    GameBinding{GameFn::ship_apply_group7_state, &game_function<&ship_apply_group7_state>},
    GameBinding{GameFn::ship_release_system_profiles,
                &game_function<&ship_release_system_profiles>},
    GameBinding{GameFn::space_after_mode_check, &game_function<&space_after_mode_check>},
    GameBinding{GameFn::space_state_serializer, &game_function<&space_state_serializer>},
    GameBinding{GameFn::space_state_write, &game_function<&space_state_write>},
    GameBinding{GameFn::space_state_read, &game_function<&space_state_read>},
    GameBinding{GameFn::backdrop_points_create, &game_function<&backdrop_points_create>},
    GameBinding{GameFn::backdrop_points_fill, &game_function<&backdrop_points_fill>},
    GameBinding{GameFn::backdrop_points_free, &game_function<&backdrop_points_free>},
    GameBinding{GameFn::backdrop_points_draw, &game_function<&backdrop_points_draw>},
    GameBinding{GameFn::backdrop_points_move_and_draw,
                &game_function<&backdrop_points_move_and_draw>},
    GameBinding{GameFn::backdrop_point_plot, &game_function<&backdrop_point_plot>},
    GameBinding{GameFn::camera_turn_update, &game_function<&camera_turn_update>},
    GameBinding{GameFn::matrix_to_view_angles, &game_function<&matrix_to_view_angles>},
};

}  // namespace

// The span refers to a constant with static storage, so it stays valid throughout the program.
std::span<const GameBinding> space_flight_bindings() { return kSpaceFlightBindings; }
