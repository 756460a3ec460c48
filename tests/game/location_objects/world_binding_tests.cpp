// Every built game function of the object world is bound, those reached only
// through pointers in the game's data among them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/support/binding_checks.h"
#include "tests/support/guest_machine_test.h"

namespace {

// Adds nothing to the guest machine fixture; it gives the test a suite name of its own.
class WorldBindings : public GuestMachineTest {};

// Checks only that a binding exists for each listed function; none of them is called, so their
// behaviour is left to other tests.
TEST_F(WorldBindings, EveryBuiltFunctionIsBound) {
  // The list is written by hand and its length follows from the entries. A function left out is
  // not checked and raises no error here, so a newly built function of the object world has to be
  // entered for this test to cover it. The order of the entries does not affect whether the test
  // passes.
  const GameFn functions[] = {
      GameFn::script_instruction_compare, GameFn::script_item_parse,     GameFn::object_desc_parse,
      GameFn::script_entry_create,        GameFn::script_trigger_create, GameFn::script_op0_create,
      GameFn::script_op1_create,          GameFn::script_op2_create,     GameFn::script_op3_create,
      GameFn::script_op4_create,          GameFn::script_op5_create,     GameFn::script_op6_create,
      GameFn::script_op7_create,          GameFn::script_op8_create,     GameFn::script_op9_create,
      GameFn::script_op10_create,         GameFn::script_op11_create,    GameFn::script_item_stub_a,
      GameFn::script_item_stub_b,         GameFn::object_find,           GameFn::object_resolve,
      GameFn::object_test_flags,          GameFn::object_peek_flags,     GameFn::objects_any_flag,
      GameFn::object_create_blank,        GameFn::object_load,           GameFn::object_desc_load,
      GameFn::object_record_from_header,  GameFn::object_dialogue_entry_create,
      GameFn::object_companion_load,      GameFn::object_has_companion,  GameFn::object_table_load,
      GameFn::objects_startup,            GameFn::objects_shutdown,
      GameFn::object_keyed_records_free,  GameFn::object_manager_nop,    GameFn::object_debug_watch,
      GameFn::record_pool_alloc,          GameFn::record_pool_append,    GameFn::record_pool_unlink,
      GameFn::record_pool_find,           GameFn::object_pools_free,     GameFn::object_commit_changes,
      GameFn::object_save_short,          GameFn::object_save_full,      GameFn::object_ext4_get,
      GameFn::object_restore_state,       GameFn::object_restore_short,  GameFn::object_restore_full,
      GameFn::object_restore_companion,   GameFn::object_has_state_save, GameFn::object_save_triggers,
      GameFn::trigger_save_find_item,     GameFn::object_restore_triggers,
      GameFn::object_has_trigger_save,    GameFn::object_ext8_add,       GameFn::object_ext8_remove,
      GameFn::object_ext8_value,          GameFn::object_ext8_compare,   GameFn::object_ext8_next,
      GameFn::object_ext16_save,          GameFn::object_ext16_restore,  GameFn::object_has_ext16,
      GameFn::record_pool_save,           GameFn::record_pool_load,      GameFn::pending_actions_save,
      GameFn::pending_actions_load,
  };
  // Comparing the returned names with an empty list, rather than testing a flag for each function,
  // makes a failure print the unbound functions by name, several at once if several are missing.
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

}  // namespace
