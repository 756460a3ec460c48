#include "game/space/scene/space_scene_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/space/scene/ship_placement.h"

namespace {

constexpr std::array kSpaceSceneBindings = {
    GameBinding{GameFn::ship_set_position, &game_function<&ship_set_position>},
    GameBinding{GameFn::ship_set_angles, &game_function<&ship_set_angles>},
};

}  // namespace

std::span<const GameBinding> space_scene_bindings() { return kSpaceSceneBindings; }
