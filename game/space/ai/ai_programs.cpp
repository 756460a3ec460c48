/*
 * Loads a tactics resource into a newly allocated program record, ties it to a ship, and tears
 * both down again. ai_program_load checks the signature, sets the bounds that the record walk
 * relies on, puts the program on the global list and looks for the start label.
 * ai_load_ship_program calls it and, on success, sets the owner and switches the ship's AI on.
 * ai_reset_all_programs frees the programs of the listed ships before it drops the interpreter's
 * two global lists.
 */
#include "game/space/ai/ai_programs.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/shell/assertion_end.h"
#include "game/records/ai_program_records.h"
#include "game/space/ai/ai_program_walk.h"
#include "game/space/scene/space_scene_records.h"

namespace {

// Texts of the game's data.
constexpr std::uint32_t kRecordKind = 0x4F9CD7;
constexpr std::uint32_t kSourceName = 0x4F9CC2;
constexpr std::uint32_t kRecordLine = 563;
constexpr AssertionFailure kNoRecord = {0x4F9D08, 0x4F9CDE, 0x4F9D21, 0x4F9D0C, 564, 0x4F9D45};
constexpr std::uint32_t kUnloadedFreeSource = 0x4F9D6F;
constexpr std::uint32_t kUnloadedFreeLine = 606;
constexpr std::uint32_t kNotLoadedFormat = 0x4F9D84;
constexpr std::uint32_t kSignatureFormat = 0x4F9DA5;
constexpr std::uint32_t kDumpByteFormat = 0x4F9DCB;
constexpr std::uint32_t kDumpLineFormat = 0x4F9DCF;
constexpr std::uint32_t kLabelFormat = 0x4F9DD1;
constexpr std::uint32_t kStartLabelName = 0x4F9DDB;
constexpr std::uint32_t kNoShipFormat = 0x4F9C4E;
constexpr std::uint32_t kShipWithoutProgramFormat = 0x4F9C78;
constexpr std::uint32_t kNoShipToFreeFormat = 0x4F9C95;
constexpr std::uint32_t kDataFreeSource = 0x4F9C24;
constexpr std::uint32_t kDataFreeLine = 486;
constexpr std::uint32_t kProgramFreeSource = 0x4F9C39;
constexpr std::uint32_t kProgramFreeLine = 490;

constexpr std::uint32_t kDumpedBytes = 128;
constexpr std::uint32_t kDumpLineBytes = 32;

// Gives a nonzero block or does not come back, so ai_program_load uses the result unchecked.
std::uint32_t allocate_program() {
  const std::uint32_t block =
      game_call<GameFn::mem_alloc>(ShipAiProgram::kBytes, kRecordKind, kSourceName, kRecordLine);
  if (block != 0) return block;
  fail_assertion(GameFn::ai_program_load, 0, kNoRecord);
}

// The signature, and room for the whole header.
bool signed_tactics(const ShipAiProgram& program) {
  const std::uint32_t data = program.data().get();
  // Tested first, so a resource shorter than its header is refused before a byte is read.
  if (program.data_size().get() < kTacticsHeaderBytes) return false;
  for (std::uint32_t i = 0; i < sizeof kTacticsSignature; ++i)
    if (rd8(data + i) != static_cast<std::uint8_t>(kTacticsSignature[i])) return false;
  return true;
}

// The first bytes of a resource that is no tactics program, 32 to a line.
void dump_head(const ShipAiProgram& program) {
  game_call<GameFn::debug_printf>(kSignatureFormat);
  // A resource of 40 bytes is dumped whole; one of 500 stops after 128.
  const std::uint32_t bytes = std::min(program.data_size().get(), kDumpedBytes);
  for (std::uint32_t i = 0; i < bytes; ++i) {
    game_call<GameFn::debug_printf>(kDumpByteFormat, std::uint32_t{rd8(program.data().get() + i)});
    if (i % kDumpLineBytes == 0) game_call<GameFn::debug_printf>(kDumpLineFormat);
  }
}

// The start label's sequence; of several, the last.
void find_start_label(const ShipAiProgram& program) {
  // Needs the data address and end to be set already, since ai_record_fits measures against both.
  for (std::uint32_t record = ai_first_record(program); ai_record_fits(program, record);
       record = ai_record_after(record)) {
    const AiInstruction instruction(record);
    if (instruction.kind().get() != kAiLabel) continue;
    const AiLabelOperand label(instruction.operand());
    // The name must start inside the operand and end inside the data before it is printed and
    // compared.
    if (instruction.operand_length().get() < AiLabelOperand::kNameOffset ||
        !ai_text_in_data(program, label.name()))
      return;  // a damaged label ends the data
    game_call<GameFn::debug_printf>(kLabelFormat, label.name());
    // The comparison ignores case, and the walk goes on after a match. An offset outside the
    // records leaves pending_start at the program's end.
    if (game_call<GameFn::stricmp>(label.name(), kStartLabelName) == 0)
      program.pending_start().set(ai_target(program, label.sequence_offset().get()));
  }
}

void free_program_of(const ShipRecord& ship) {
  if (ship.ai_program().get() != 0) game_call<GameFn::ai_program_free>(ship.ai_program().get());
  // Cleared so that a second call does not free the same program again.
  ship.ai_program().set(0);
}

}  // namespace

std::uint32_t ai_program_load(std::uint32_t name, std::uint32_t) {
  const ShipAiProgram program(allocate_program());
  // Stays 0 when no start label is found, so it has to be set before find_start_label runs.
  program.pending_start().set(0);
  program.data_shared().set(0);
  program.current_level().set(0);
  // load_resource gets the address of the size field, which is read below to place the program's
  // end.
  const std::uint32_t data =
      game_call<GameFn::load_resource>(name, program.data_size().address());
  program.data().set(data);
  if (data == 0) {
    game_call<GameFn::mem_free>(program.address(), kUnloadedFreeSource, kUnloadedFreeLine);
    game_call<GameFn::debug_printf>(kNotLoadedFormat, name);
    return 0;
  }
  game_call<GameFn::strncpy>(program.name(), name, ShipAiProgram::kNameBytes - 1);
  program.cursor().set(data);
  // Capped rather than wrapped: data at 0xFFFFFF00 with 0x200 bytes would give 0x100, and gets
  // 0xFFFFFFFF instead.
  const std::uint64_t end = std::uint64_t{data} + program.data_size().get();
  program.end().set(static_cast<std::uint32_t>(std::min<std::uint64_t>(end, 0xFFFFFFFFu)));
  // Refused before list_push, so the freed record's address never reaches the program list.
  if (!signed_tactics(program)) {
    dump_head(program);
    game_call<GameFn::mem_free>(data, kUnloadedFreeSource, kUnloadedFreeLine);
    game_call<GameFn::mem_free>(program.address(), kUnloadedFreeSource, kUnloadedFreeLine);
    return 0;
  }
  program.cursor().set(ai_first_record(program));
  program.data_shared().set(0);
  for (std::uint32_t level = 0; level < kAiRuleLevels; ++level) program.rule_level(level).set(0);
  AiInterpreterState::program_list.set(
      game_call<GameFn::list_push>(AiInterpreterState::program_list.get(), program.address()));
  program.mode().set(kAiSequenceMode);
  program.trace().set(0);
  program.return_list().set(0);
  program.continuation().set(0);
  find_start_label(program);
  program.cursor().set(ai_first_record(program));
  return program.address();
}

void ai_load_ship_program(std::uint32_t ship_address, std::uint32_t name) {
  if (ship_address == 0) {
    game_call<GameFn::debug_printf>(kNoShipFormat);
    return;
  }
  const ShipRecord ship(ship_address);
  const std::uint32_t loaded = game_call<GameFn::ai_program_load>(name, ship_address);
  // Stored before the test, so a failed load leaves the ship with 0, meaning no program, and ai_on
  // as it was.
  ship.ai_program().set(loaded);
  if (loaded == 0) {
    game_call<GameFn::debug_printf>(kShipWithoutProgramFormat, name);
    return;
  }
  const ShipAiProgram program(loaded);
  program.owner_index().set(ship.scene_index().get());
  program.owner().set(ship_address);
  ship.ai_on().set(1);
}

void ai_program_free(std::uint32_t program_address) {
  const ShipAiProgram program(program_address);
  if (program.return_list().get() != 0) {
    game_call<GameFn::list_destroy>(program.return_list().get(), 0u);
    program.return_list().set(0);
  }
  // The cap keeps a damaged level from running past the rule lists. Levels above the current one
  // are skipped, as ai_pop_rule_level empties a level before leaving it.
  const std::uint32_t top = std::min(program.current_level().get(), kAiRuleLevels - 1);
  for (std::uint32_t level = 0; level <= top; ++level) {
    game_call<GameFn::list_destroy>(program.rule_level(level).get(), 0u);
    program.rule_level(level).set(0);
  }
  // Shared data is left alone; ai_program_load marks its own as not shared, so it is freed here.
  if (program.data_shared().get() == 0)
    game_call<GameFn::mem_free>(program.data().get(), kDataFreeSource, kDataFreeLine);
  // The record goes last because the lists and the data address are read from it.
  game_call<GameFn::mem_free>(program_address, kProgramFreeSource, kProgramFreeLine);
}

void ai_free_ship_program(std::uint32_t ship_address) {
  if (ship_address == 0) {
    game_call<GameFn::debug_printf>(kNoShipToFreeFormat);
    return;
  }
  free_program_of(ShipRecord(ship_address));
}

void ai_reset_all_programs() {
  const ShipList list(kShipListPointer.get());
  for (std::uint32_t i = 0; i < list.ships_to_walk(); ++i) {
    if (list.ship(i).get() != 0) free_program_of(ShipRecord(list.ship(i).get()));
  }
  game_call<GameFn::display_slots_clear>();
  // The loop variable is a handle to a guest global, so set(0) clears the global itself and leaves
  // no pointer to a destroyed list.
  for (const auto& global : {AiInterpreterState::spare_list, AiInterpreterState::program_list}) {
    if (global.get() != 0) game_call<GameFn::list_destroy>(global.get(), 0u);
    global.set(0);
  }
}
