/*
 * Pairs identifiers of power game functions with adapters built by game_function from the C++
 * functions of the same names, and hands the pairs out as one constant table.
 */
#include "game/space/power/space_power_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/space/power/category_runs.h"
#include "game/space/power/power_generation.h"
#include "game/space/power/power_readouts.h"
#include "game/space/power/power_warnings.h"
#include "game/space/power/system_gauges.h"
#include "game/space/power/system_restoration.h"
#include "game/space/power/system_value_steps.h"

namespace {

// The array takes its length from the entries, so adding a pair needs no count. An entry names its
// function twice, as identifier and as implementation, and both must change together.
constexpr std::array kSpacePowerBindings = {
    GameBinding{GameFn::panel_draw_gauge_readouts, &game_function<&panel_draw_gauge_readouts>},
    GameBinding{GameFn::ship_power_generate, &game_function<&ship_power_generate>},
    GameBinding{GameFn::ship_system_restore_step, &game_function<&ship_system_restore_step>},
    GameBinding{GameFn::ship_system_charge_step, &game_function<&ship_system_charge_step>},
    GameBinding{GameFn::ship_system_supply_step, &game_function<&ship_system_supply_step>},
    GameBinding{GameFn::ship_system_regen_step, &game_function<&ship_system_regen_step>},
    GameBinding{GameFn::ship_set_category_auto_target,
                &game_function<&ship_set_category_auto_target>},
    GameBinding{GameFn::ship_cap_category_auto_allotment,
                &game_function<&ship_cap_category_auto_allotment>},
    GameBinding{GameFn::power_warning_sounds, &game_function<&power_warning_sounds>},
    GameBinding{GameFn::gauge_set_current_pct, &game_function<&gauge_set_current_pct>},
    GameBinding{GameFn::gauge_set_target_pct, &game_function<&gauge_set_target_pct>},
};

}  // namespace

// The span refers to the constant array, which lives for the whole run, so the caller has nothing
// to free.
std::span<const GameBinding> space_power_bindings() { return kSpacePowerBindings; }
