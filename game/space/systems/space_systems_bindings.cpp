/*
 * Pairs five game function identifiers with the C++ functions that carry them out, so that calls
 * made by identifier can reach them.
 */
#include "game/space/systems/space_systems_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/space/systems/control_toggles.h"
#include "game/space/systems/damage_check.h"
#include "game/space/systems/ship_systems_step.h"

namespace {

constexpr std::array kSpaceSystemsBindings = {
    GameBinding{GameFn::ship_systems_step, &game_function<&ship_systems_step>},
    GameBinding{GameFn::ship_damage_check, &game_function<&ship_damage_check>},
    GameBinding{GameFn::ship_damage_check_other, &game_function<&ship_damage_check_other>},
    GameBinding{GameFn::ship_damage_check_player, &game_function<&ship_damage_check_player>},
    GameBinding{GameFn::space_refresh_screen_panel, &game_function<&space_refresh_screen_panel>},
};

}  // namespace

// The span views a constant array with static storage, so it stays valid for the whole run.
std::span<const GameBinding> space_systems_bindings() { return kSpaceSystemsBindings; }
