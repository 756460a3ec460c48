// A ship's tactics program, the outside input of the ship AI: loaded by name
// for a ship of a small scene and run by the interpreter a number of times,
// its start label then started and run again, its rules abandoned, and the
// program freed. Nothing may be written outside the heap's blocks. Conditions and actions are fakes that answer from the
// input. Every run must end (no endless loop) and nothing may be read behind
// the resource; an end of the game (a label choice out of range) is an
// answer too.
// Input: flags (u16: bit 0 the player's ship runs it, bit 1 the player's
// ship is handed to the flight step, bit 2 traced, bits 8 to 11 the runs
// less one), the answers' length (u16), the answers (a condition holds on a
// non-zero byte; an action clears the repeat flag on an odd one), the
// resource.
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/game_machine.h"
#include "fuzz/world_resources.h"
#include "game/binding/game_function.h"
#include "game/space/ai/ai_program_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr std::uint32_t kFuzzShipList = 0x00C00000;
constexpr std::uint32_t kFuzzOtherShip = 0x00C01000;
constexpr std::uint32_t kFuzzPlayerShip = 0x00C02000;
constexpr std::uint32_t kFuzzNames = 0x00C03000;
constexpr std::uint32_t kStartLabelText = 0x4F9DDB;
constexpr GameFn kFuzzCondition = GameFn::ai_test_ship_flag;
constexpr GameFn kFuzzAction = GameFn::ai_adjust_ship_value;

std::vector<std::uint8_t> g_answers;
std::size_t g_next_answer = 0;

std::uint8_t next_answer() {
  if (g_answers.empty()) return 0;
  return g_answers[g_next_answer++ % g_answers.size()];
}

std::uint32_t fuzz_condition(std::uint32_t) { return next_answer(); }

void fuzz_action(std::uint32_t) {
  if ((next_answer() & 1) != 0) AiInterpreterState::repeat.set(0);
}

void fuzz_slot(std::uint32_t) {}
void fuzz_slots_clear() {}

void install_ai_fakes() {
  static std::vector<std::unique_ptr<ScopedGameFunction>> fakes;
  if (!fakes.empty()) return;
  fakes.push_back(std::make_unique<ScopedGameFunction>(kFuzzCondition,
                                                       &game_function<&fuzz_condition>));
  fakes.push_back(
      std::make_unique<ScopedGameFunction>(kFuzzAction, &game_function<&fuzz_action>));
  for (const GameFn slot : {GameFn::display_slot_add, GameFn::display_slot_remove})
    fakes.push_back(std::make_unique<ScopedGameFunction>(slot, &game_function<&fuzz_slot>));
  fakes.push_back(std::make_unique<ScopedGameFunction>(GameFn::display_slots_clear,
                                                       &game_function<&fuzz_slots_clear>));
}

void set_up_scene() {
  for (std::uint32_t opcode = 0; opcode < kAiConditionHandlers; ++opcode)
    wr32(kAiConditionTable + 4 * opcode, guest_address_of(kFuzzCondition));
  for (std::uint32_t opcode = 0; opcode < kAiActionHandlers; ++opcode)
    wr32(kAiActionTable + 4 * opcode, guest_address_of(kFuzzAction));
  poke_text(kStartLabelText, "start");
  guest_zero_range(kFuzzShipList, 0x3000);
  const ShipList list(kFuzzShipList);
  list.count().set(2);
  list.ship(0).set(kFuzzPlayerShip);
  list.ship(1).set(kFuzzOtherShip);
  list.player().set(kFuzzPlayerShip);
  kShipListPointer.set(kFuzzShipList);
  ShipRecord(kFuzzPlayerShip).kind().set(kPlayerShipKind);
  ShipRecord(kFuzzOtherShip).kind().set(5);
  ShipRecord(kFuzzOtherShip).scene_index().set(1);
  for (const auto global : {AiInterpreterState::program_list, AiInterpreterState::spare_list})
    global.set(0);
  AiInterpreterState::repeat.set(0);
}

void check_inside(const ShipAiProgram& program) {
  const std::uint32_t cursor = program.cursor().get();
  if (cursor < program.data().get() || cursor > program.end().get())
    fail("the cursor left the program's data", cursor);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  reset_game_machine();
  reset_world_resources();
  // The loader frees the resource's data as a heap block; the guarded heap
  // takes a block it did not hand out as a stray release.
  use_guarded_heap();
  install_ai_fakes();
  set_up_scene();
  FuzzInput input(data, size);
  const std::uint16_t flags = input.take_u16();
  const auto answers = input.take_bytes(input.take_u16());
  g_answers.assign(answers.begin(), answers.end());
  g_next_answer = 0;
  serve_resource("FUZZ", input.rest());
  poke_text(kFuzzNames, "FUZZ");

  const ShipRecord ship((flags & 1) != 0 ? kFuzzPlayerShip : kFuzzOtherShip);
  AiInterpreterState::player_handed_over.set((flags & 2) != 0 ? 1 : 0);
  const int runs = 1 + ((flags >> 8) & 15);
  ran_to_its_end([&] {
    game_call<GameFn::ai_load_ship_program>(ship.address(), kFuzzNames);
    const ShipAiProgram program(ship.ai_program().get());
    if (program.address() == 0) return;
    program.trace().set((flags & 4) != 0 ? 1 : 0);
    for (int run = 0; run < runs; ++run) {
      game_call<GameFn::run_ship_ai>(program.address());
      check_inside(program);
    }
    game_call<GameFn::ai_start_pending_program>(program.address());
    game_call<GameFn::run_ship_ai>(program.address());
    check_inside(program);
    game_call<GameFn::ai_abandon_rules>(program.address());
    game_call<GameFn::run_ship_ai>(program.address());
    check_inside(program);
  });
  ran_to_its_end([] { game_call<GameFn::ai_reset_all_programs>(); });
  check_nothing_read_behind_resources();
  const std::vector<HeapBlock> overrun = overrun_heap_blocks();
  if (!overrun.empty()) fail("a write outside a heap block", overrun[0].address);
  return 0;
}
