// Every built game function of the script interpreter is bound, the one
// reached only through the game's data among them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/support/binding_checks.h"
#include "tests/support/guest_machine_test.h"

namespace {

class ScriptBindings : public GuestMachineTest {};

// The check covers just the functions written in this array, so a newly built function of the
// interpreter has to be added here by hand to be checked.
TEST_F(ScriptBindings, EveryBuiltFunctionIsBound) {
  const GameFn functions[] = {
      GameFn::object_run_scripts,     GameFn::script_run,
      GameFn::script_records_free,    GameFn::script_entry_evaluate,
      GameFn::points_within_distance, GameFn::location_list_add_object,
      GameFn::dialogue_load_script,   GameFn::dialogue_unload_script,
      GameFn::dialogue_tables_serialize, GameFn::misc_globals_serialize,
      GameFn::dialogue_text_begin,    GameFn::dialogue_text_commit,
      GameFn::dialogue_text_add,      GameFn::dialogue_text_reset,
      GameFn::dialogue_append_line,   GameFn::dialogue_format_lines,
      GameFn::dialogue_voice_name,    GameFn::dialogue_play_voice,
      GameFn::dialogue_start,         GameFn::dialogue_run_script,
      GameFn::dialogue_set_line_state, GameFn::dialogue_play_node,
  };
  // The names of the unbound functions are compared with an empty list instead of counting them,
  // so a failure prints which functions are missing.
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

}  // namespace
