/*
 * Ties the space combat functions to the ids under which the game knows them. Each table entry
 * pairs an id with a `game_function` wrapper instantiated for one C++ function, and the accessor
 * hands the whole table out as a read-only span.
 */
#include "game/space/combat/space_combat_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/space/combat/effect_motion.h"
#include "game/space/combat/ship_event_scripts.h"
#include "game/space/combat/ship_queries.h"
#include "game/space/combat/subscreen_requests.h"

namespace {

// The array takes its length from the list, so a new entry needs no count to be changed; an id
// must stand beside its own function, as nothing here compares the two.
constexpr std::array kSpaceCombatBindings = {
    GameBinding{GameFn::ship_reference_points, &game_function<&ship_reference_points>},
    GameBinding{GameFn::ship_is_faded_out, &game_function<&ship_is_faded_out>},
    GameBinding{GameFn::effect_object_move, &game_function<&effect_object_move>},
    GameBinding{GameFn::angles_toward_point, &game_function<&angles_toward_point>},
    GameBinding{GameFn::ship_fire_event_script, &game_function<&ship_fire_event_script>},
    GameBinding{GameFn::ship_fire_event_scripts, &game_function<&ship_fire_event_scripts>},
    GameBinding{GameFn::ship_run_object_script_a, &game_function<&ship_run_object_script_a>},
    GameBinding{GameFn::ship_run_object_script_b, &game_function<&ship_run_object_script_b>},
    GameBinding{GameFn::ship_react_by_condition, &game_function<&ship_react_by_condition>},
    GameBinding{GameFn::ship_condition_balance_code,
                &game_function<&ship_condition_balance_code>},
    GameBinding{GameFn::ship_do_action_subscreen, &game_function<&ship_do_action_subscreen>},
    GameBinding{GameFn::space_run_subscreen_request,
                &game_function<&space_run_subscreen_request>},
    GameBinding{GameFn::subscreen_request_clear, &game_function<&subscreen_request_clear>},
};

}  // namespace

// The table has static storage, so the span stays valid after the call.
std::span<const GameBinding> space_combat_bindings() { return kSpaceCombatBindings; }
