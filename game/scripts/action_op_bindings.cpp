/*
 * Pairs the identifiers of three script handlers with typed adapters around their C++ functions in
 * a constant array, and returns it as a span that stays valid throughout the run.
 */
#include "game/scripts/action_op_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/scripts/action_and_path_ops.h"
#include "game/scripts/location_state_op.h"

namespace {

constexpr std::array kActionOpBindings = {
    GameBinding{GameFn::script_op_object_action, &game_function<&script_op_object_action>},
    GameBinding{GameFn::script_op_location_state, &game_function<&script_op_location_state>},
    GameBinding{GameFn::script_op_areas_and_path, &game_function<&script_op_areas_and_path>},
};

}  // namespace

std::span<const GameBinding> action_op_bindings() { return kActionOpBindings; }
