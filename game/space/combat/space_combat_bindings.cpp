#include "game/space/combat/space_combat_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/space/combat/effect_motion.h"
#include "game/space/combat/ship_queries.h"

namespace {

constexpr std::array kSpaceCombatBindings = {
    GameBinding{GameFn::ship_reference_points, &game_function<&ship_reference_points>},
    GameBinding{GameFn::ship_is_faded_out, &game_function<&ship_is_faded_out>},
    GameBinding{GameFn::effect_object_move, &game_function<&effect_object_move>},
    GameBinding{GameFn::angles_toward_point, &game_function<&angles_toward_point>},
};

}  // namespace

std::span<const GameBinding> space_combat_bindings() { return kSpaceCombatBindings; }
