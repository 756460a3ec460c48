/*
 * Lists the host routines that stand behind the script-building game functions. Each routine's
 * address goes into one constant table beside its id, wrapped by `game_function`, and
 * `world_bindings` hands the table out; nothing is called here.
 */
#include "game/world/world_bindings.h"

#include <array>

#include "game/binding/game_function.h"
#include "game/world/script_instruction_builders.h"
#include "game/world/script_list_parser.h"
#include "game/world/script_trigger_builder.h"

namespace {

// An id need not match its routine's name: both stub ids share `script_item_stub`, so a change to
// that routine affects the two of them. The opcode 11 row stands before the opcode 10 row; each is
// paired with its own builder.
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
};

}  // namespace

// The span points into the table, which has static storage, so it stays valid for the whole run.
std::span<const GameBinding> world_bindings() { return kWorldBindings; }
