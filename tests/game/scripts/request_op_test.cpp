/*
 * Prepares the game state in which one script instruction runs through the real interpreter while
 * the game functions around it are recorders. SetUp has to come first, since it makes the context
 * that run hands over. make_op then builds an instruction and enters its handler in the opcode
 * table, and run puts that instruction in a list of its own. Recorded calls and prints are cleared
 * at the start of a run, so a test reads the traces of its last run alone.
 */
#include "tests/game/scripts/request_op_test.h"

#include "game/binding/game_function.h"
#include "game/screen/frame_globals.h"
#include "game/records/event_records.h"
#include "game/scripts/script_interpreter.h"
#include "game/location_objects/object_actions.h"
#include "game/location_objects/script_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

// The largest header of an event record, kind 2's.
constexpr std::uint32_t kEventBytes = 40;

}  // namespace

void RequestOpTest::SetUp() {
  ObjectOpTest::SetUp();
  for (const GameFn neighbour :
       {GameFn::sound_service, GameFn::movie_play_by_number, GameFn::apply_palette,
        GameFn::clear_screen, GameFn::mark_rect_dirty, GameFn::N_hr_flush,
        GameFn::sound_play_blocking, GameFn::world_mark_place, GameFn::ui_wait_seconds,
        GameFn::ship_set_system_levels, GameFn::ship_reset_player_systems,
        GameFn::library_entry_load_by_id, GameFn::library_entry_set_by_id,
        GameFn::library_entry_clear_by_id, GameFn::script_run_message_request,
        GameFn::dialogue_set_line_state})
    fake_neighbour(neighbour);
  // The box is built in its block, which closing it gives back.
  fake_neighbour(GameFn::open_message_box,
                 [](const RecordedCall& call) { return call.arguments[0]; });
  fake_neighbour(GameFn::close_message_box,
                 [](const RecordedCall& call) { return call.arguments[0]; });
  fake_neighbour(GameFn::run_modal_dialog, 0xFFFFFFFF);
  wr32(kScreenPitch, kOpFrameWidth);
  wr32(kScreenHeight, kOpFrameHeight);
  context = make_context(0, make_op_object(kScriptUser), -1, kOpPlayer);
}

std::uint32_t RequestOpTest::make_op(std::uint8_t opcode, bool stop) {
  const std::uint32_t instruction = make_instruction(opcode);
  wr8(instruction + kInstructionStop, stop ? 1 : 0);
  // A table entry takes four bytes, so the handler of opcode 3 is entered at +12.
  wr32(kOpcodeHandlers + 4u * opcode, guest_address_of(kOpcodeHandlerFunctions.at(opcode)));
  return instruction;
}

void RequestOpTest::act_end_to_end() {
  poke_script_opcode_table();
  wr32(kActionBodies, guest_address_of(GameFn::object_action_use));
  for (const GameFn neighbour : {GameFn::set_busy_cursor, GameFn::dialogue_find_response})
    fake_neighbour(neighbour);
  // Replaces the answer 0xFFFFFFFF set for each box in SetUp: a call whose second argument is 1
  // now answers 1, and other calls keep the old answer.
  fake_neighbour(GameFn::run_modal_dialog, [](const RecordedCall& call) {
    return call.arguments[1] == 1 ? 1u : 0xFFFFFFFFu;
  });
}

std::uint32_t RequestOpTest::run(std::uint32_t instruction) {
  g_service_fakes = {};
  clear_neighbour_calls();
  return game_call<GameFn::script_run>(context, make_list({instruction}));
}

std::uint32_t RequestOpTest::make_event(std::uint32_t kind, std::uint32_t id, bool active,
                                        std::uint32_t word24) {
  const EventRecord event(fixture_block(kEventBytes));
  event.id().set(id);
  event.kind().set(kind);
  event.active().set(active ? 1 : 0);
  wr32(event.address() + 24, word24);
  // The guest list is built anew from all the addresses made so far, so the events stand in the
  // order of the calls.
  events_.push_back(event.address());
  kEventList.set(make_list(events_));
  return event.address();
}

const std::vector<std::string>& RequestOpTest::printed() { return g_service_fakes.print_formats; }
