#include "game/space/ships/ship_systems_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/space/ships/automatic_targets.h"
#include "game/space/ships/ship_hit_lists.h"
#include "game/space/ships/ship_system_sets.h"

namespace {

constexpr std::array kShipSystemsBindings = {
    GameBinding{GameFn::ship_systems_startup, &game_function<&ship_systems_startup>},
    GameBinding{GameFn::ship_systems_shutdown, &game_function<&ship_systems_shutdown>},
    GameBinding{GameFn::ship_reset_player_systems, &game_function<&ship_reset_player_systems>},
    GameBinding{GameFn::ship_init_regulators, &game_function<&ship_init_regulators>},
    GameBinding{GameFn::ship_reset_system_state, &game_function<&ship_reset_system_state>},
    GameBinding{GameFn::ship_setup_systems, &game_function<&ship_setup_systems>},
    GameBinding{GameFn::ship_clear_systems, &game_function<&ship_clear_systems>},
    GameBinding{GameFn::link_ship_systems, &game_function<&link_ship_systems>},
    GameBinding{GameFn::unlink_ship_systems, &game_function<&unlink_ship_systems>},
    GameBinding{GameFn::system_list_lower_auto_target,
                &game_function<&system_list_lower_auto_target>},
    GameBinding{GameFn::system_list_set_auto_target, &game_function<&system_list_set_auto_target>},
    GameBinding{GameFn::system_list_auto_target_from_value,
                &game_function<&system_list_auto_target_from_value>},
    GameBinding{GameFn::ship_init_auto_targets, &game_function<&ship_init_auto_targets>},
    GameBinding{GameFn::ship_restore_all_systems, &game_function<&ship_restore_all_systems>},
    GameBinding{GameFn::auto_target_handler_01, &game_function<&auto_target_handler<0>>},
    GameBinding{GameFn::auto_target_handler_02, &game_function<&auto_target_handler<1>>},
    GameBinding{GameFn::auto_target_handler_03, &game_function<&auto_target_handler<2>>},
    GameBinding{GameFn::auto_target_handler_04, &game_function<&auto_target_handler<3>>},
    GameBinding{GameFn::auto_target_handler_05, &game_function<&auto_target_handler<4>>},
    GameBinding{GameFn::auto_target_handler_06, &game_function<&auto_target_handler<5>>},
    GameBinding{GameFn::auto_target_handler_07, &game_function<&auto_target_handler<6>>},
    GameBinding{GameFn::auto_target_handler_08, &game_function<&auto_target_handler<7>>},
    GameBinding{GameFn::auto_target_handler_09, &game_function<&auto_target_handler<8>>},
    GameBinding{GameFn::auto_target_handler_10, &game_function<&auto_target_handler<9>>},
    GameBinding{GameFn::auto_target_handler_11, &game_function<&auto_target_handler<10>>},
};

}  // namespace

std::span<const GameBinding> ship_systems_bindings() { return kShipSystemsBindings; }
