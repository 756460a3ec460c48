/*
 * Ties the GameFn identifiers of the scripted object operations to the built functions that carry
 * them out. Each row wraps its function with game_function, so the whole table is built at compile
 * time. Its single accessor lends the rows out as a span for registration.
 */
#include "game/scripts/object_op_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/scripts/character_activation.h"
#include "game/scripts/object_group.h"
#include "game/scripts/object_update_op.h"
#include "game/scripts/object_update_steps.h"

namespace {

// Both halves of a row must name the same operation, because callers such as the object update
// pick a step by its GameFn value alone.
constexpr std::array kObjectOpBindings = {
    GameBinding{GameFn::script_op_update_object, &game_function<&script_op_update_object>},
    GameBinding{GameFn::script_op_object_group, &game_function<&script_op_object_group>},
    GameBinding{GameFn::object_group_mode_lower, &game_function<&object_group_mode_lower>},
    GameBinding{GameFn::object_group_mode_empty, &game_function<&object_group_mode_empty>},
    GameBinding{GameFn::object_take_into_panel, &game_function<&object_take_into_panel>},
    GameBinding{GameFn::object_put_down, &game_function<&object_put_down>},
    GameBinding{GameFn::object_activate, &game_function<&object_activate>},
    GameBinding{GameFn::object_inactivate, &game_function<&object_inactivate>},
    GameBinding{GameFn::object_set_flag_20, &game_function<&object_set_flag_20>},
    GameBinding{GameFn::object_withdraw, &game_function<&object_withdraw>},
    GameBinding{GameFn::object_op_note, &game_function<&object_op_note>},
    GameBinding{GameFn::object_stop_moving, &game_function<&object_stop_moving>},
    GameBinding{GameFn::object_show, &game_function<&object_show>},
    GameBinding{GameFn::object_hide, &game_function<&object_hide>},
};

}  // namespace

// The array has static storage, so the span stays valid for the whole run.
std::span<const GameBinding> object_op_bindings() { return kObjectOpBindings; }
