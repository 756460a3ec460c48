/*
 * Gathers the functions of the object world, from script parsing and object loading to saves,
 * actions and scene setup, into one constant table that pairs each GameFn id with its
 * implementation. Callers such as the trigger saves name a function by that id in game_call, while
 * this table supplies the C++ function belonging to it. The table is built at compile time and
 * handed out as a read-only view, so there is no setup step and no state that changes.
 */
#include "game/location_objects/world_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/location_objects/location_bound_records.h"
#include "game/location_objects/location_data.h"
#include "game/location_objects/location_entering.h"
#include "game/location_objects/number_table.h"
#include "game/location_objects/object_actions.h"
#include "game/location_objects/object_companion.h"
#include "game/location_objects/object_deactivation.h"
#include "game/location_objects/object_dialogue.h"
#include "game/location_objects/object_header.h"
#include "game/location_objects/object_loading.h"
#include "game/location_objects/object_manager.h"
#include "game/location_objects/object_placement.h"
#include "game/location_objects/object_queries.h"
#include "game/location_objects/object_references.h"
#include "game/location_objects/object_sprites.h"
#include "game/location_objects/object_state_saves.h"
#include "game/location_objects/pending_actions.h"
#include "game/location_objects/record_pool.h"
#include "game/location_objects/scene_object_sets.h"
#include "game/location_objects/scene_setup.h"
#include "game/location_objects/script_instruction_builders.h"
#include "game/location_objects/script_list_parser.h"
#include "game/location_objects/script_trigger_builder.h"
#include "game/location_objects/trigger_state_saves.h"

namespace {

// Each entry wraps its function by passing the function's address to game_function as a template
// argument, so the function must be declared in one of the headers above and its signature is
// fixed at compile time. The array's length and element type are deduced from the list: a new
// binding needs only its own line, and every initializer must be a GameBinding. The id in an
// entry, not its position, tells which function it binds; script_op11_create, for example, stands
// before script_op10_create. Two ids, script_item_stub_a and script_item_stub_b, share the one
// function script_item_stub, so a change to it affects both.
constexpr std::array kWorldBindings = {
    GameBinding{GameFn::script_instruction_compare, &game_function<&script_instruction_compare>},
    GameBinding{GameFn::script_item_parse, &game_function<&script_item_parse>},
    GameBinding{GameFn::object_desc_parse, &game_function<&object_desc_parse>},
    GameBinding{GameFn::script_entry_create, &game_function<&script_entry_create>},
    GameBinding{GameFn::script_trigger_create, &game_function<&script_trigger_create>},
    GameBinding{GameFn::script_op0_create, &game_function<&script_op0_create>},
    GameBinding{GameFn::script_op1_create, &game_function<&script_op1_create>},
    GameBinding{GameFn::script_op2_create, &game_function<&script_op2_create>},
    GameBinding{GameFn::script_op3_create, &game_function<&script_op3_create>},
    GameBinding{GameFn::script_op4_create, &game_function<&script_op4_create>},
    GameBinding{GameFn::script_op5_create, &game_function<&script_op5_create>},
    GameBinding{GameFn::script_op6_create, &game_function<&script_op6_create>},
    GameBinding{GameFn::script_op7_create, &game_function<&script_op7_create>},
    GameBinding{GameFn::script_op8_create, &game_function<&script_op8_create>},
    GameBinding{GameFn::script_op9_create, &game_function<&script_op9_create>},
    GameBinding{GameFn::script_op11_create, &game_function<&script_op11_create>},
    GameBinding{GameFn::script_op10_create, &game_function<&script_op10_create>},
    GameBinding{GameFn::script_item_stub_a, &game_function<&script_item_stub>},
    GameBinding{GameFn::script_item_stub_b, &game_function<&script_item_stub>},
    GameBinding{GameFn::object_desc_load, &game_function<&object_desc_load>},
    GameBinding{GameFn::object_dialogue_entry_create,
                &game_function<&object_dialogue_entry_create>},
    GameBinding{GameFn::object_record_from_header, &game_function<&object_record_from_header>},
    GameBinding{GameFn::object_companion_load, &game_function<&object_companion_load>},
    GameBinding{GameFn::object_table_load, &game_function<&object_table_load>},
    GameBinding{GameFn::object_keyed_records_free, &game_function<&object_keyed_records_free>},
    GameBinding{GameFn::object_peek_flags, &game_function<&object_peek_flags>},
    GameBinding{GameFn::object_load, &game_function<&object_load>},
    GameBinding{GameFn::object_manager_nop, &game_function<&object_manager_nop>},
    GameBinding{GameFn::object_create_blank, &game_function<&object_create_blank>},
    GameBinding{GameFn::object_find, &game_function<&object_find>},
    GameBinding{GameFn::object_resolve, &game_function<&object_resolve>},
    GameBinding{GameFn::objects_any_flag, &game_function<&objects_any_flag>},
    GameBinding{GameFn::object_debug_watch, &game_function<&object_debug_watch>},
    GameBinding{GameFn::objects_startup, &game_function<&objects_startup>},
    GameBinding{GameFn::objects_shutdown, &game_function<&objects_shutdown>},
    GameBinding{GameFn::object_test_flags, &game_function<&object_test_flags>},
    GameBinding{GameFn::object_has_companion, &game_function<&object_has_companion>},
    GameBinding{GameFn::record_pool_alloc, &game_function<&record_pool_alloc>},
    GameBinding{GameFn::record_pool_append, &game_function<&record_pool_append>},
    GameBinding{GameFn::record_pool_unlink, &game_function<&record_pool_unlink>},
    GameBinding{GameFn::record_pool_find, &game_function<&record_pool_find>},
    GameBinding{GameFn::object_pools_free, &game_function<&object_pools_free>},
    GameBinding{GameFn::object_commit_changes, &game_function<&object_commit_changes>},
    GameBinding{GameFn::object_save_short, &game_function<&object_save_short>},
    GameBinding{GameFn::object_save_full, &game_function<&object_save_full>},
    GameBinding{GameFn::object_ext4_get, &game_function<&object_ext4_get>},
    GameBinding{GameFn::object_restore_state, &game_function<&object_restore_state>},
    GameBinding{GameFn::object_restore_short, &game_function<&object_restore_short>},
    GameBinding{GameFn::object_restore_full, &game_function<&object_restore_full>},
    GameBinding{GameFn::object_restore_companion, &game_function<&object_restore_companion>},
    GameBinding{GameFn::object_has_state_save, &game_function<&object_has_state_save>},
    GameBinding{GameFn::object_save_triggers, &game_function<&object_save_triggers>},
    GameBinding{GameFn::trigger_save_find_item, &game_function<&trigger_save_find_item>},
    GameBinding{GameFn::object_restore_triggers, &game_function<&object_restore_triggers>},
    GameBinding{GameFn::object_has_trigger_save, &game_function<&object_has_trigger_save>},
    GameBinding{GameFn::object_ext8_add, &game_function<&object_ext8_add>},
    GameBinding{GameFn::object_ext8_remove, &game_function<&object_ext8_remove>},
    GameBinding{GameFn::object_ext8_value, &game_function<&object_ext8_value>},
    GameBinding{GameFn::object_ext8_compare, &game_function<&object_ext8_compare>},
    GameBinding{GameFn::object_ext8_next, &game_function<&object_ext8_next>},
    GameBinding{GameFn::object_ext16_save, &game_function<&object_ext16_save>},
    GameBinding{GameFn::object_ext16_restore, &game_function<&object_ext16_restore>},
    GameBinding{GameFn::object_has_ext16, &game_function<&object_has_ext16>},
    GameBinding{GameFn::object_do_action, &game_function<&object_do_action>},
    GameBinding{GameFn::object_action_use, &game_function<&object_action_use>},
    GameBinding{GameFn::object_action_scripts, &game_function<&object_action_scripts>},
    GameBinding{GameFn::object_action_scripts_or_talk,
                &game_function<&object_action_scripts_or_talk>},
    GameBinding{GameFn::object_action_walk, &game_function<&object_action_walk>},
    GameBinding{GameFn::object_action_talk, &game_function<&object_action_talk>},
    GameBinding{GameFn::object_action_scripts_2, &game_function<&object_action_scripts_2>},
    GameBinding{GameFn::object_queue_action, &game_function<&object_queue_action>},
    GameBinding{GameFn::object_run_pending, &game_function<&object_run_pending>},
    GameBinding{GameFn::object_run_arrivals, &game_function<&object_run_arrivals>},
    GameBinding{GameFn::object_actions_pending, &game_function<&object_actions_pending>},
    GameBinding{GameFn::object_walk_ended, &game_function<&object_walk_ended>},
    GameBinding{GameFn::objects_test_condition, &game_function<&objects_test_condition>},
    GameBinding{GameFn::objects_commit_all, &game_function<&objects_commit_all>},
    GameBinding{GameFn::location_find_object, &game_function<&location_find_object>},
    GameBinding{GameFn::object_pick_preferred, &game_function<&object_pick_preferred>},
    GameBinding{GameFn::object_start_dialogue, &game_function<&object_start_dialogue>},
    GameBinding{GameFn::location_load, &game_function<&location_load>},
    GameBinding{GameFn::location_enter, &game_function<&location_enter>},
    GameBinding{GameFn::global_objects_load, &game_function<&global_objects_load>},
    GameBinding{GameFn::location_setup_scene, &game_function<&location_setup_scene>},
    GameBinding{GameFn::location_place_object, &game_function<&location_place_object>},
    GameBinding{GameFn::objects_remove_sprites, &game_function<&objects_remove_sprites>},
    GameBinding{GameFn::scene_load_objects, &game_function<&scene_load_objects>},
    GameBinding{GameFn::scene_unload_objects, &game_function<&scene_unload_objects>},
    GameBinding{GameFn::object_setup_sprite, &game_function<&object_setup_sprite>},
    GameBinding{GameFn::object_has_flags, &game_function<&object_has_flags>},
    GameBinding{GameFn::object_deactivate, &game_function<&object_deactivate>},
    GameBinding{GameFn::objects_deactivate_all, &game_function<&objects_deactivate_all>},
};

}  // namespace

// The array converts to a span that points at the table itself, without a copy. The table has
// static storage, so the view stays valid for the whole run and callers may keep it. The elements
// are const and cannot be replaced through it.
std::span<const GameBinding> world_bindings() { return kWorldBindings; }
