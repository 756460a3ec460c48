/*
 * Pairs identifiers of the game's ship AI functions with the C++ functions that do their work, and
 * hands the pairs out as one read-only list. Each row wraps its function in an instance of
 * game_function and joins it to a GameFn value; space_ai_bindings returns a view of the rows.
 * Nothing is registered here at run time: the table is a compile-time constant, and whoever
 * receives the span decides what to do with it. GameFn values are also what game_call takes as its
 * template argument elsewhere in the AI code.
 */
#include "game/space/ai/space_ai_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/space/ai/ai_attribute_conditions.h"
#include "game/space/ai/ai_distance_conditions.h"
#include "game/space/ai/ai_float_field_actions.h"
#include "game/space/ai/ai_integer_field_actions.h"
#include "game/space/ai/ai_interpreter.h"
#include "game/space/ai/ai_program_flow.h"
#include "game/space/ai/ai_programs.h"
#include "game/space/ai/ai_rule_levels.h"
#include "game/space/ai/ai_scene_actions.h"
#include "game/space/ai/ai_ship_conditions.h"
#include "game/space/ai/ai_timer_conditions.h"
#include "game/space/ai/ai_warp_action.h"

namespace {

// The identifier and the function in a row are independent values, so the compiler accepts a row
// that pairs one name with another name's function; both halves have to be changed together. The
// array's length is deduced from the rows, so a new row needs no count. Functions that return
// nothing, such as ai_set_trace, can stand beside functions with a result, such as ai_chance,
// because game_function hides the signature. ai_never_noted and ai_never_noted_2 keep separate
// rows although both answer 0: each traces with its own text.
constexpr std::array kSpaceAiBindings = {
    GameBinding{GameFn::ai_program_load, &game_function<&ai_program_load>},
    GameBinding{GameFn::ai_load_ship_program, &game_function<&ai_load_ship_program>},
    GameBinding{GameFn::ai_program_free, &game_function<&ai_program_free>},
    GameBinding{GameFn::ai_free_ship_program, &game_function<&ai_free_ship_program>},
    GameBinding{GameFn::ai_reset_all_programs, &game_function<&ai_reset_all_programs>},
    GameBinding{GameFn::run_ship_ai, &game_function<&run_ship_ai>},
    GameBinding{GameFn::ai_run_rules, &game_function<&ai_run_rules>},
    GameBinding{GameFn::ai_step_sequence, &game_function<&ai_step_sequence>},
    GameBinding{GameFn::ai_step_rule, &game_function<&ai_step_rule>},
    GameBinding{GameFn::ai_start_pending_program, &game_function<&ai_start_pending_program>},
    GameBinding{GameFn::ai_push_return, &game_function<&ai_push_return>},
    GameBinding{GameFn::ai_abandon_rules, &game_function<&ai_abandon_rules>},
    GameBinding{GameFn::ai_remove_rules, &game_function<&ai_remove_rules>},
    GameBinding{GameFn::ai_clear_goal_point, &game_function<&ai_clear_goal_point>},
    GameBinding{GameFn::ai_append_continuation, &game_function<&ai_append_continuation>},
    GameBinding{GameFn::ai_run_menu_entry, &game_function<&ai_run_menu_entry>},
    GameBinding{GameFn::ai_push_rule_level, &game_function<&ai_push_rule_level>},
    GameBinding{GameFn::ai_return, &game_function<&ai_return>},
    GameBinding{GameFn::ai_pop_rule_level, &game_function<&ai_pop_rule_level>},
    GameBinding{GameFn::ai_pass, &game_function<&ai_pass>},
    GameBinding{GameFn::ai_toggle_player_slot, &game_function<&ai_toggle_player_slot>},
    GameBinding{GameFn::ai_choose_label, &game_function<&ai_choose_label>},
    GameBinding{GameFn::ai_jump, &game_function<&ai_jump>},
    GameBinding{GameFn::ai_call, &game_function<&ai_call>},
    GameBinding{GameFn::ai_test_ship_flag, &game_function<&ai_test_ship_flag>},
    GameBinding{GameFn::ai_unsupported_condition, &game_function<&ai_unsupported_condition>},
    GameBinding{GameFn::ai_never_noted, &game_function<&ai_never_noted>},
    GameBinding{GameFn::ai_compare_system_field, &game_function<&ai_compare_system_field>},
    GameBinding{GameFn::ai_compare_position, &game_function<&ai_compare_position>},
    GameBinding{GameFn::ai_compare_angle, &game_function<&ai_compare_angle>},
    GameBinding{GameFn::ai_compare_ship_value, &game_function<&ai_compare_ship_value>},
    GameBinding{GameFn::ai_compare_goal_distance, &game_function<&ai_compare_goal_distance>},
    GameBinding{GameFn::ai_compare_target_distance, &game_function<&ai_compare_target_distance>},
    GameBinding{GameFn::ai_timer_elapsed, &game_function<&ai_timer_elapsed>},
    GameBinding{GameFn::ai_chance, &game_function<&ai_chance>},
    GameBinding{GameFn::ai_never_noted_2, &game_function<&ai_never_noted_2>},
    GameBinding{GameFn::ai_start_warp, &game_function<&ai_start_warp>},
    GameBinding{GameFn::ai_unsupported, &game_function<&ai_unsupported>},
    GameBinding{GameFn::ai_do_nothing_noted, &game_function<&ai_do_nothing_noted>},
    GameBinding{GameFn::ai_adjust_ship_value, &game_function<&ai_adjust_ship_value>},
    GameBinding{GameFn::ai_adjust_position, &game_function<&ai_adjust_position>},
    GameBinding{GameFn::ai_adjust_goal_point, &game_function<&ai_adjust_goal_point>},
    GameBinding{GameFn::ai_point_near_ship, &game_function<&ai_point_near_ship>},
    GameBinding{GameFn::ai_adjust_evasion_offset, &game_function<&ai_adjust_evasion_offset>},
    GameBinding{GameFn::ai_adjust_system_field, &game_function<&ai_adjust_system_field>},
    GameBinding{GameFn::ai_debug_text, &game_function<&ai_debug_text>},
    GameBinding{GameFn::ai_post_panel_text, &game_function<&ai_post_panel_text>},
    GameBinding{GameFn::ai_target_ship_of_kind, &game_function<&ai_target_ship_of_kind>},
    GameBinding{GameFn::ai_set_fade, &game_function<&ai_set_fade>},
    GameBinding{GameFn::ai_do_nothing_noted_2, &game_function<&ai_do_nothing_noted_2>},
    GameBinding{GameFn::ai_fire_weapon, &game_function<&ai_fire_weapon>},
    GameBinding{GameFn::ai_set_trace, &game_function<&ai_set_trace>},
    GameBinding{GameFn::ai_toggle_secondary_slot, &game_function<&ai_toggle_secondary_slot>},
    GameBinding{GameFn::ai_set_computer_control, &game_function<&ai_set_computer_control>},
};

}  // namespace

// The span points into the table and copies nothing. The table lives as long as the program, so a
// caller may keep the span, and its elements are const, so it cannot be used to replace a binding.
// Because the table is constant-initialised, the call also works while the globals of other
// translation units are still being built.
std::span<const GameBinding> space_ai_bindings() { return kSpaceAiBindings; }
