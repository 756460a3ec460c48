/*
 * Ties the ids of the space scene's ship functions to their C++ implementations, through wrappers
 * chosen at compile time. The table is constant data: space_ship_bindings hands out a view of it,
 * and the order in which the bound functions must run is left to their callers. A new function
 * needs its header included and an entry here.
 */
#include "game/space/ships/space_ship_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/space/ships/picture_objects.h"
#include "game/space/ships/ship_creation.h"
#include "game/space/ships/ship_hit_effect.h"
#include "game/space/ships/ship_list.h"
#include "game/space/ships/ship_write_back.h"

namespace {

constexpr std::array kSpaceShipBindings = {
    GameBinding{GameFn::space_location_setup, &game_function<&space_location_setup>},
    GameBinding{GameFn::space_location_free, &game_function<&space_location_free>},
    GameBinding{GameFn::space_debug_list_ships, &game_function<&space_debug_list_ships>},
    GameBinding{GameFn::space_create_picture_object,
                &game_function<&space_create_picture_object>},
    GameBinding{GameFn::space_free_picture_object, &game_function<&space_free_picture_object>},
    GameBinding{GameFn::ship_show_hit_effect, &game_function<&ship_show_hit_effect>},
    GameBinding{GameFn::ship_hit_effect_step, &game_function<&ship_hit_effect_step>},
    GameBinding{GameFn::ship_load_hit_sprites, &game_function<&ship_load_hit_sprites>},
    GameBinding{GameFn::ship_free_hit_sprites, &game_function<&ship_free_hit_sprites>},
    GameBinding{GameFn::ship_create, &game_function<&ship_create>},
    GameBinding{GameFn::space_store_ships_to_objects,
                &game_function<&space_store_ships_to_objects>},
    GameBinding{GameFn::space_scale_model_vertices, &game_function<&space_scale_model_vertices>},
};

}  // namespace

// The view points into static storage, so it stays valid for the whole run, and its length follows
// the number of entries.
std::span<const GameBinding> space_ship_bindings() { return kSpaceShipBindings; }
