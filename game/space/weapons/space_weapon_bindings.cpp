/*
 * Ties the projectile, shot and beam-mount functions to their registry names, so that the guest
 * can reach them through the function table. A constant array pairs each name with a wrapper made
 * from the native function, and the one public function hands out a view of that array.
 */
#include "game/space/weapons/space_weapon_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/space/weapons/beam_mounts.h"
#include "game/space/weapons/projectile_fire.h"
#include "game/space/weapons/projectile_flight.h"
#include "game/space/weapons/projectile_graphics.h"
#include "game/space/weapons/shot_table.h"

namespace {

// The wrapper is built from the native function alone and knows nothing of the `GameFn` beside it,
// so both halves of a row must name the same function. The array takes its length from the rows,
// so a new binding needs only its row here.
constexpr std::array kSpaceWeaponBindings = {
    GameBinding{GameFn::space_shots_alloc, &game_function<&space_shots_alloc>},
    GameBinding{GameFn::space_shots_free, &game_function<&space_shots_free>},
    GameBinding{GameFn::space_shots_cancel_for_ship,
                &game_function<&space_shots_cancel_for_ship>},
    GameBinding{GameFn::ship_create_projectile_graphics,
                &game_function<&ship_create_projectile_graphics>},
    GameBinding{GameFn::ship_free_projectile_graphics,
                &game_function<&ship_free_projectile_graphics>},
    GameBinding{GameFn::ship_setup_beam_mounts, &game_function<&ship_setup_beam_mounts>},
    GameBinding{GameFn::ship_free_beam_mounts, &game_function<&ship_free_beam_mounts>},
    GameBinding{GameFn::ship_fire_projectile, &game_function<&ship_fire_projectile>},
    GameBinding{GameFn::ship_launcher_side, &game_function<&ship_launcher_side>},
    GameBinding{GameFn::ship_mount_offset, &game_function<&ship_mount_offset>},
    GameBinding{GameFn::space_shots_update, &game_function<&space_shots_update>},
    GameBinding{GameFn::shot_turn_step, &game_function<&shot_turn_step>},
    GameBinding{GameFn::shot_find_new_target, &game_function<&shot_find_new_target>},
};

}  // namespace

// The span points into a constant of static storage, so it stays valid for the whole run.
std::span<const GameBinding> space_weapon_bindings() { return kSpaceWeaponBindings; }
