/*
 * Pairs the saved-game chunk's functions, from the serializer down to the filling and applying of
 * one object, with their guest identifiers. The serializer and loader call others of this table
 * through `game_call`, so helpers such as `scene_lists_clear` have entries too.
 */
#include "game/location_objects/scene_state_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/location_objects/scene_state_chunk.h"

namespace {

constexpr std::array kSceneStateBindings = {
    GameBinding{GameFn::scene_state_serialize, &game_function<&scene_state_serialize>},
    GameBinding{GameFn::scene_state_save, &game_function<&scene_state_save>},
    GameBinding{GameFn::scene_list_save, &game_function<&scene_list_save>},
    GameBinding{GameFn::object_state_fill, &game_function<&object_state_fill>},
    GameBinding{GameFn::scene_state_load, &game_function<&scene_state_load>},
    GameBinding{GameFn::scene_lists_clear, &game_function<&scene_lists_clear>},
    GameBinding{GameFn::object_state_apply, &game_function<&object_state_apply>},
};

}  // namespace

std::span<const GameBinding> scene_state_bindings() { return kSceneStateBindings; }
