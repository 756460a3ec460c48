/*
 * Pairs the identifier of each ship motion function with a `game_function` wrapper instantiated
 * for it, in one constant table handed out as a read-only span.
 */
#include "game/space/motion/space_motion_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/space/motion/collision_course.h"
#include "game/space/motion/combat_step.h"
#include "game/space/motion/flight_model.h"
#include "game/space/motion/ship_performance.h"
#include "game/space/motion/steering.h"

namespace {

// The array takes its size from its entries, so a new binding needs only one more line. The
// identifier and the wrapped function of an entry are written separately and must name the same
// function.
constexpr std::array kSpaceMotionBindings = {
    GameBinding{GameFn::ship_manoeuvre_step, &game_function<&ship_manoeuvre_step>},
    GameBinding{GameFn::ship_apply_rotation_rates, &game_function<&ship_apply_rotation_rates>},
    GameBinding{GameFn::ship_filter_speed, &game_function<&ship_filter_speed>},
    GameBinding{GameFn::ship_update_drive_load, &game_function<&ship_update_drive_load>},
    GameBinding{GameFn::ship_update_performance, &game_function<&ship_update_performance>},
    GameBinding{GameFn::ship_sync_object, &game_function<&ship_sync_object>},
    GameBinding{GameFn::ship_steer_toward_point, &game_function<&ship_steer_toward_point>},
    GameBinding{GameFn::ship_smooth_commands, &game_function<&ship_smooth_commands>},
    GameBinding{GameFn::ship_on_collision_course, &game_function<&ship_on_collision_course>},
    GameBinding{GameFn::points_closer_than, &game_function<&points_closer_than>},
    GameBinding{GameFn::ship_combat_step, &game_function<&ship_combat_step>},
};

}  // namespace

// The span refers to an array of static storage, so it stays valid for the whole run.
std::span<const GameBinding> space_motion_bindings() { return kSpaceMotionBindings; }
