/*
 * Ties the ids of the script interpreter, the dialogue engine and the timed events to their
 * functions. The code behind these rows calls its neighbours by id and not directly:
 * object_run_scripts reaches script_entry_evaluate and script_run through game_call, and the event
 * switch handler reaches event_find the same way. A row therefore concerns callers in other files
 * as well as the function it names. The table is constant and is read through the span returned at
 * the end.
 */
#include "game/scripts/script_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/scripts/dialogue_chunk.h"
#include "game/scripts/dialogue_history_lines.h"
#include "game/scripts/dialogue_loader.h"
#include "game/scripts/dialogue_play_node.h"
#include "game/scripts/dialogue_start.h"
#include "game/scripts/dialogue_tables.h"
#include "game/scripts/dialogue_text_block.h"
#include "game/scripts/dialogue_voices.h"
#include "game/scripts/due_events.h"
#include "game/scripts/event_list.h"
#include "game/scripts/event_sections.h"
#include "game/scripts/location_object_list.h"
#include "game/scripts/misc_globals_chunk.h"
#include "game/scripts/script_interpreter.h"
#include "game/scripts/script_triggers.h"

namespace {

// A row stores the address of a game_function instance made for one particular function. That
// gives functions of different shapes a common form: script_run takes two arguments and returns a
// result word, script_records_free takes one and returns nothing, yet both fit in the same array.
// When a function's parameters change, its callers by id have to change with it. The event rows
// are not the full set: events_restart_periodic is bound in request_op_bindings, so adding it here
// would give one id two rows.
constexpr std::array kScriptBindings = {
    GameBinding{GameFn::object_run_scripts, &game_function<&object_run_scripts>},
    GameBinding{GameFn::script_run, &game_function<&script_run>},
    GameBinding{GameFn::script_records_free, &game_function<&script_records_free>},
    GameBinding{GameFn::location_list_add_object, &game_function<&location_list_add_object>},
    GameBinding{GameFn::points_within_distance, &game_function<&points_within_distance>},
    GameBinding{GameFn::script_entry_evaluate, &game_function<&script_entry_evaluate>},
    GameBinding{GameFn::dialogue_load_script, &game_function<&dialogue_load_script>},
    GameBinding{GameFn::dialogue_unload_script, &game_function<&dialogue_unload_script>},
    GameBinding{GameFn::dialogue_tables_serialize, &game_function<&dialogue_tables_serialize>},
    GameBinding{GameFn::misc_globals_serialize, &game_function<&misc_globals_serialize>},
    GameBinding{GameFn::dialogue_play_node, &game_function<&dialogue_play_node>},
    GameBinding{GameFn::dialogue_start, &game_function<&dialogue_start>},
    GameBinding{GameFn::dialogue_run_script, &game_function<&dialogue_run_script>},
    GameBinding{GameFn::dialogue_set_line_state, &game_function<&dialogue_set_line_state>},
    GameBinding{GameFn::dialogue_text_begin, &game_function<&dialogue_text_begin>},
    GameBinding{GameFn::dialogue_text_commit, &game_function<&dialogue_text_commit>},
    GameBinding{GameFn::dialogue_text_add, &game_function<&dialogue_text_add>},
    GameBinding{GameFn::dialogue_text_reset, &game_function<&dialogue_text_reset>},
    GameBinding{GameFn::dialogue_append_line, &game_function<&dialogue_append_line>},
    GameBinding{GameFn::dialogue_format_lines, &game_function<&dialogue_format_lines>},
    GameBinding{GameFn::dialogue_voice_name, &game_function<&dialogue_voice_name>},
    GameBinding{GameFn::dialogue_play_voice, &game_function<&dialogue_play_voice>},
    GameBinding{GameFn::event_create, &game_function<&event_create>},
    GameBinding{GameFn::event_remove, &game_function<&event_remove>},
    GameBinding{GameFn::event_find, &game_function<&event_find>},
    GameBinding{GameFn::event_discard, &game_function<&event_discard>},
    GameBinding{GameFn::events_free, &game_function<&events_free>},
    GameBinding{GameFn::events_load_initial, &game_function<&events_load_initial>},
    GameBinding{GameFn::events_run_due, &game_function<&events_run_due>},
    GameBinding{GameFn::events_set_context, &game_function<&events_set_context>},
    GameBinding{GameFn::event_test_always, &game_function<&event_test_always>},
    GameBinding{GameFn::event_test_period, &game_function<&event_test_period>},
    GameBinding{GameFn::event_test_proximity, &game_function<&event_test_proximity>},
    GameBinding{GameFn::event_test_arm, &game_function<&event_test_arm>},
    GameBinding{GameFn::invoke_record_callback, &game_function<&invoke_record_callback>},
    GameBinding{GameFn::get_record_callback, &game_function<&get_record_callback>},
    GameBinding{GameFn::events_save, &game_function<&events_save>},
    GameBinding{GameFn::events_load, &game_function<&events_load>},
    GameBinding{GameFn::events_save_changed, &game_function<&events_save_changed>},
    GameBinding{GameFn::events_save_created, &game_function<&events_save_created>},
};

}  // namespace

// Returns a view and copies no rows. The array is a compile-time constant with static storage, so
// the span may be kept for as long as the program runs.
std::span<const GameBinding> script_bindings() { return kScriptBindings; }
