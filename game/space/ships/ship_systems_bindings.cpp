/*
 * Ties the ids of the ship-system functions to the C++ functions that carry them out. Each entry
 * wraps its function in a game_function instance made at compile time, so the table is constant
 * data with nothing to set up or free. The functions come from the included headers: the making
 * and freeing of sets, automatic targets, levels, percentages, values, list helpers and the hit
 * sound. Control never runs through this table's own code; ship_systems_bindings hands out a view,
 * and whoever holds it pairs an id with a wrapper. A function added to one of those headers stays
 * unbound until it has an entry here.
 */
#include "game/space/ships/ship_systems_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/space/ships/automatic_targets.h"
#include "game/space/ships/ship_hit_lists.h"
#include "game/space/ships/ship_system_sets.h"
#include "game/space/ships/system_hit_sound.h"
#include "game/space/ships/system_levels.h"
#include "game/space/ships/system_list_helpers.h"
#include "game/space/ships/system_percentages.h"
#include "game/space/ships/system_values.h"

namespace {

// The array's length is deduced from its entries, so adding a binding needs no count changed. Two
// families are instances of one template. The handlers are numbered from 1 in their ids but from 0
// in their template argument, so auto_target_handler_01 takes 0 and auto_target_handler_11 takes
// 10; a new one must keep that offset. The group percentages differ just in the group constant
// given to ship_group_pct, which must match the range in the id. Mind
// ship_weighted_pct_systems_8_12, which is a function of its own and not the group instance bound
// to ship_pct_systems_8_12.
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
    GameBinding{GameFn::ship_set_system_levels, &game_function<&ship_set_system_levels>},
    GameBinding{GameFn::ship_average_system_level, &game_function<&ship_average_system_level>},
    GameBinding{GameFn::ship_set_system_level, &game_function<&ship_set_system_level>},
    GameBinding{GameFn::ship_get_system_level, &game_function<&ship_get_system_level>},
    GameBinding{GameFn::ship_list_leveled_systems, &game_function<&ship_list_leveled_systems>},
    GameBinding{GameFn::ship_system_pct, &game_function<&ship_system_pct>},
    GameBinding{GameFn::ship_overall_rating, &game_function<&ship_overall_rating>},
    GameBinding{GameFn::ship_weighted_pct_systems_8_12,
                &game_function<&ship_weighted_pct_systems_8_12>},
    GameBinding{GameFn::ship_max_pct_systems_24_26, &game_function<&ship_max_pct_systems_24_26>},
    GameBinding{GameFn::ship_combined_rating, &game_function<&ship_combined_rating>},
    GameBinding{GameFn::ship_play_system_hit_sound, &game_function<&ship_play_system_hit_sound>},
    GameBinding{GameFn::ship_pct_systems_0_5, &game_function<&ship_group_pct<kSystems0To5>>},
    GameBinding{GameFn::ship_pct_systems_17_19, &game_function<&ship_group_pct<kSystems17To19>>},
    GameBinding{GameFn::ship_pct_systems_8_11, &game_function<&ship_group_pct<kSystems8To11>>},
    GameBinding{GameFn::ship_pct_systems_15_16, &game_function<&ship_group_pct<kSystems15To16>>},
    GameBinding{GameFn::ship_pct_systems_0_7, &game_function<&ship_group_pct<kSystems0To7>>},
    GameBinding{GameFn::ship_pct_systems_32_34, &game_function<&ship_group_pct<kSystems32To34>>},
    GameBinding{GameFn::ship_pct_systems_13_18, &game_function<&ship_group_pct<kSystems13To18>>},
    GameBinding{GameFn::ship_pct_systems_27_31, &game_function<&ship_group_pct<kSystems27To31>>},
    GameBinding{GameFn::ship_pct_systems_8_12, &game_function<&ship_group_pct<kSystems8To12>>},
    GameBinding{GameFn::ship_pct_all_systems, &game_function<&ship_pct_all_systems>},
    GameBinding{GameFn::ship_apply_regulators, &game_function<&ship_apply_regulators>},
    GameBinding{GameFn::ship_scale_systems, &game_function<&ship_scale_systems>},
    GameBinding{GameFn::ship_set_system_values, &game_function<&ship_set_system_values>},
    GameBinding{GameFn::ship_set_system_level_values,
                &game_function<&ship_set_system_level_values>},
    GameBinding{GameFn::ship_systems_free_array, &game_function<&ship_systems_free_array>},
    GameBinding{GameFn::system_list_pick_weighted, &game_function<&system_list_pick_weighted>},
    GameBinding{GameFn::system_array_clear_flags, &game_function<&system_array_clear_flags>},
    GameBinding{GameFn::system_list_collect_kind, &game_function<&system_list_collect_kind>},
    GameBinding{GameFn::ship_systems_clear_flags, &game_function<&ship_systems_clear_flags>},
    GameBinding{GameFn::ship_category1_output, &game_function<&ship_category1_output>},
};

}  // namespace

// Returns a view and copies nothing: the span takes its pointer and length from the array. The
// array has static storage, so the span stays valid for the whole run and the caller has nothing
// to free. Because the array is a constant expression, it is ready even when this is called while
// other static objects are still being initialised. The elements are const, so a caller can't
// rebind a function through the view.
std::span<const GameBinding> ship_systems_bindings() { return kShipSystemsBindings; }
