/*
 * Pairs game function identifiers with the native functions that carry them out, so that code
 * elsewhere can reach them by identifier, as the state steps do when they call character_play_pose
 * through game_call.
 */
#include "game/location_objects/object_timing_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/location_objects/object_animation.h"
#include "game/location_objects/object_moves.h"
#include "game/location_objects/object_state_steps.h"
#include "game/location_objects/scaled_random.h"
#include "game/location_objects/timed_objects.h"

namespace {

// Each adapter is instantiated from the function's own pointer, so a changed signature changes the
// adapter too.
constexpr std::array kObjectTimingBindings = {
    GameBinding{GameFn::object_animate_blocking, &game_function<&object_animate_blocking>},
    GameBinding{GameFn::framed_box_is_active, &game_function<&framed_box_is_active>},
    GameBinding{GameFn::sprite_hotspot_offset, &game_function<&sprite_hotspot_offset>},
    GameBinding{GameFn::object_step_state, &game_function<&object_step_state>},
    GameBinding{GameFn::character_play_pose, &game_function<&character_play_pose>},
    GameBinding{GameFn::sprite_object_point, &game_function<&sprite_object_point>},
    GameBinding{GameFn::object_moves_update, &game_function<&object_moves_update>},
    GameBinding{GameFn::location_run_timed_objects,
                &game_function<&location_run_timed_objects>},
    GameBinding{GameFn::random_scaled, &game_function<&random_scaled>},
};

}  // namespace

// The span only views the array, which has static storage, so it stays valid after the return.
std::span<const GameBinding> object_timing_bindings() { return kObjectTimingBindings; }
