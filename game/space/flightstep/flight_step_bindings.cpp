/*
 * Pairs the identifiers of the flight step's game functions with the C++ functions that carry them
 * out and hands the pairs out as one read-only table. Nothing is registered here; the caller of
 * the accessor receives a view and decides what to do with it.
 */
#include "game/space/flightstep/flight_step_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/space/flightstep/flight_step.h"
#include "game/space/flightstep/manoeuvre_orders.h"
#include "game/space/flightstep/ship_fade.h"
#include "game/space/flightstep/system_pickers.h"
#include "game/space/flightstep/target_search.h"

namespace {

// Each entry gets its own adapter, built from the function's address alone, so the signature in
// the header settles which arguments and result the adapter handles.
constexpr std::array kFlightStepBindings = {
    GameBinding{GameFn::ship_update_step, &game_function<&ship_update_step>},
    GameBinding{GameFn::ship_warp_away, &game_function<&ship_warp_away>},
    GameBinding{GameFn::ship_set_attack_point, &game_function<&ship_set_attack_point>},
    GameBinding{GameFn::ship_weakest_system_index, &game_function<&ship_weakest_system_index>},
    GameBinding{GameFn::ship_strongest_system_index,
                &game_function<&ship_strongest_system_index>},
    GameBinding{GameFn::ship_set_evasion_offsets, &game_function<&ship_set_evasion_offsets>},
    GameBinding{GameFn::ship_close_in_and_fire, &game_function<&ship_close_in_and_fire>},
    GameBinding{GameFn::ship_find_target, &game_function<&ship_find_target>},
    GameBinding{GameFn::ship_start_fade_out, &game_function<&ship_start_fade_out>},
    GameBinding{GameFn::ship_start_fade_in, &game_function<&ship_start_fade_in>},
    GameBinding{GameFn::ship_update_fade, &game_function<&ship_update_fade>},
    GameBinding{GameFn::ship_set_parts_value, &game_function<&ship_set_parts_value>},
    GameBinding{GameFn::ship_fade_decide, &game_function<&ship_fade_decide>},
};

}  // namespace

// The table is constexpr at namespace scope, so the span stays valid for the whole run.
std::span<const GameBinding> flight_step_bindings() { return kFlightStepBindings; }
