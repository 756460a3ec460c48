// A ship's tactics program, the outside input of the ship AI: loaded by name
// for a ship of a small scene and run by the interpreter a number of times,
// its start label then started and run again, its rules abandoned, and the
// program freed. Nothing may be written outside the heap's blocks. The
// action table holds the real actions of the ship AI at their fuzz opcodes
// (ai_program_actions.h), with their neighbours that the scene lacks
// (warps, weapons, fades, panel texts, display groups, the player's
// control) as silent fakes; the other conditions and actions are fakes that
// answer from the input. An integer division of the actions ends the game by
// design, so the harness plants their divide cases with the multiply cases.
// The two ships carry system sets and, unless the input says otherwise,
// each other as targets; the real actions may write nothing outside the
// ships' records and their systems. Every run must end (no endless loop) and
// nothing may be read behind the resource; an end of the game (a label
// choice out of range) is an answer too.
// Input: flags (u16: bit 0 the player's ship runs it, bit 1 the player's
// ship is handed to the flight step, bit 2 traced, bit 3 no targets, bits 8
// to 11 the runs less one), the answers' length (u16), the answers (a
// condition holds on a non-zero byte; an action clears the repeat flag on an
// odd one), the resource.
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/ai_program_actions.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "fuzz/world_resources.h"
#include "game/binding/game_function.h"
#include "game/records/ai_program_records.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/ai_action_cases.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr std::uint32_t kFuzzShipList = 0x00C00000;
constexpr std::uint32_t kFuzzOtherShip = 0x00C01000;
constexpr std::uint32_t kFuzzPlayerShip = 0x00C02000;
constexpr std::uint32_t kFuzzNames = 0x00C03000;
// The ships' system sets and their systems.
constexpr std::uint32_t kFuzzPlayerSystems = 0x00C04000;
constexpr std::uint32_t kFuzzOtherSystems = 0x00C04200;
constexpr std::uint32_t kFuzzPlayerSystemArray = 0x00C05000;
constexpr std::uint32_t kFuzzOtherSystemArray = 0x00C07000;
constexpr std::uint32_t kFuzzSceneBytes = 0x8000;
// Behind each record or array, bytes that must keep this value.
constexpr std::uint32_t kGuardBytes = 256;
constexpr std::uint8_t kGuardByte = 0xCD;
// The case of the integer actions' divide codes: their multiply cases.
constexpr std::uint32_t kEvasionDivideEntry = 0x47F234 + 4 * 4;
constexpr std::uint32_t kEvasionMultiplyCase = 0x47F1F5;
constexpr std::uint32_t kSystemFieldDivideEntry = 0x47F490 + 4 * 4;
constexpr std::uint32_t kSystemFieldMultiplyCase = 0x47F451;
// A ship's radius over its size.
constexpr std::uint32_t kNearShipFactor = 0x4FA5D8;
constexpr std::uint32_t kStartLabelText = 0x4F9DDB;
constexpr GameFn kFuzzCondition = GameFn::ship_find_target;
constexpr GameFn kFuzzAction = GameFn::ship_update_step;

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

void fuzz_silent(std::uint32_t) {}
void fuzz_slots_clear() {}

void install_ai_fakes() {
  static std::vector<std::unique_ptr<ScopedGameFunction>> fakes;
  if (!fakes.empty()) return;
  fakes.push_back(
      std::make_unique<ScopedGameFunction>(kFuzzCondition, &game_function<&fuzz_condition>));
  fakes.push_back(std::make_unique<ScopedGameFunction>(kFuzzAction, &game_function<&fuzz_action>));
  for (const GameFn slot : {GameFn::display_slot_add, GameFn::display_slot_remove})
    fakes.push_back(std::make_unique<ScopedGameFunction>(slot, &game_function<&fuzz_silent>));
  fakes.push_back(std::make_unique<ScopedGameFunction>(GameFn::display_slots_clear,
                                                       &game_function<&fuzz_slots_clear>));
  for (const GameFn neighbour :
       {GameFn::N_dbg_warp, GameFn::N_dbg_warp2, GameFn::N_dbg_msg, GameFn::ship_fire_beams,
        GameFn::ship_fire_projectile, GameFn::ship_start_fade_out, GameFn::ship_start_fade_in,
        GameFn::display_slot_add_group, GameFn::display_slot_remove_group,
        GameFn::player_ai_control_set})
    fakes.push_back(std::make_unique<ScopedGameFunction>(neighbour, &game_function<&fuzz_silent>));
}

// `bytes` at `address`, guarded behind.
void guard_behind(std::uint32_t address, std::uint32_t bytes) {
  for (std::uint32_t i = 0; i < kGuardBytes; ++i) wr8(address + bytes + i, kGuardByte);
}

void check_guard(std::uint32_t address, std::uint32_t bytes) {
  for (std::uint32_t i = 0; i < kGuardBytes; ++i)
    if (rd8(address + bytes + i) != kGuardByte) fail("a write behind a scene record", address);
}

struct GuardedRecord {
  std::uint32_t address, bytes;
};
constexpr GuardedRecord kGuardedRecords[] = {
    {kFuzzPlayerShip, ShipRecord::kBytes},
    {kFuzzOtherShip, ShipRecord::kBytes},
    {kFuzzPlayerSystems, ShipSystemSet::kBytes},
    {kFuzzOtherSystems, ShipSystemSet::kBytes},
    {kFuzzPlayerSystemArray, ShipSystem::kBytes* ShipSystemSet::kPlayerSystems},
    {kFuzzOtherSystemArray, ShipSystem::kBytes* ShipSystemSet::kOtherSystems},
};

void give_systems(const ShipRecord& ship, std::uint32_t set_address, std::uint32_t array,
                  std::int32_t count) {
  const ShipSystemSet set(set_address);
  set.systems().set(array);
  set.count().set(count);
  set.owner().set(ship.address());
  ship.systems().set(set_address);
}

void set_up_scene() {
  for (std::uint32_t opcode = 0; opcode < kAiConditionHandlers; ++opcode)
    wr32(kAiConditionTable + 4 * opcode, guest_address_of(kFuzzCondition));
  for (std::uint32_t opcode = 0; opcode < kAiActionHandlers; ++opcode)
    wr32(kAiActionTable + 4 * opcode, guest_address_of(kFuzzAction));
  for (const GameFn action : kAiFuzzActions)
    wr32(kAiActionTable + 4 * ai_fuzz_opcode(action), guest_address_of(action));
  poke_ai_action_cases();
  wr32(kEvasionDivideEntry, kEvasionMultiplyCase);
  wr32(kSystemFieldDivideEntry, kSystemFieldMultiplyCase);
  wrf32(kNearShipFactor, 2.0f);
  poke_text(kStartLabelText, "start");
  guest_zero_range(kFuzzShipList, kFuzzSceneBytes);
  const ShipList list(kFuzzShipList);
  list.count().set(2);
  list.ship(0).set(kFuzzPlayerShip);
  list.ship(1).set(kFuzzOtherShip);
  list.player().set(kFuzzPlayerShip);
  kShipListPointer.set(kFuzzShipList);
  ShipRecord(kFuzzPlayerShip).kind().set(kPlayerShipKind);
  ShipRecord(kFuzzOtherShip).kind().set(5);
  ShipRecord(kFuzzOtherShip).scene_index().set(1);
  give_systems(ShipRecord(kFuzzPlayerShip), kFuzzPlayerSystems, kFuzzPlayerSystemArray,
               ShipSystemSet::kPlayerSystems);
  give_systems(ShipRecord(kFuzzOtherShip), kFuzzOtherSystems, kFuzzOtherSystemArray,
               ShipSystemSet::kOtherSystems);
  for (const GuardedRecord& record : kGuardedRecords) guard_behind(record.address, record.bytes);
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

FUZZ_TARGET(ai_program_fuzz)(const std::uint8_t* data, std::size_t size) {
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
  if ((flags & 8) == 0) {
    ShipRecord(kFuzzPlayerShip).target().set(kFuzzOtherShip);
    ShipRecord(kFuzzOtherShip).target().set(kFuzzPlayerShip);
  }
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
  for (const GuardedRecord& record : kGuardedRecords) check_guard(record.address, record.bytes);
  const std::vector<HeapBlock> overrun = overrun_heap_blocks();
  if (!overrun.empty()) fail("a write outside a heap block", overrun[0].address);
  return 0;
}
