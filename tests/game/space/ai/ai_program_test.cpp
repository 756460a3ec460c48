/*
 * Builds the scene for the AI program tests and turns what the interpreter did into values a test
 * can compare. Setup fills both handler tables with fakes once the base scene exists, so a test
 * replants an opcode after setup, not before. Loading passes a builder's bytes through the
 * resource fakes to the game's own loader. The readers then subtract the program's data address,
 * so expectations do not depend on where the data was allocated.
 */
#include "tests/game/space/ai/ai_program_test.h"

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/resource_blob_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

// The subtraction is unsigned: an address below the data wraps to a huge offset and shows up as a
// mismatch.
std::vector<std::uint32_t> offsets_in(const ShipAiProgram& program,
                                      const std::vector<std::uint32_t>& addresses) {
  std::vector<std::uint32_t> offsets;
  for (const std::uint32_t address : addresses) offsets.push_back(address - program.data().get());
  return offsets;
}

}  // namespace

void AiProgramTest::SetUp() {
  SpaceTest::SetUp();
  fake_neighbour(kFakeCondition, [](const RecordedCall& call) { return rd32(call.arguments[0]); });
  fake_neighbour(kFakeAction);
  for (std::uint32_t opcode = 0; opcode < kAiConditionHandlers; ++opcode)
    plant_condition(opcode, kFakeCondition);
  for (std::uint32_t opcode = 0; opcode < kAiActionHandlers; ++opcode)
    plant_action(opcode, kFakeAction);
  for (const GameFn slots :
       {GameFn::display_slot_add, GameFn::display_slot_remove, GameFn::display_slots_clear})
    fake_neighbour(slots);
  // The loader looks for the start label by this text in guest memory, so it has to be in place
  // before a program with such a label is loaded.
  poke_text(0x4F9DDB, kStartLabel);
}

void AiProgramTest::plant_condition(std::uint32_t opcode, GameFn function) {
  // Entries are 4-byte guest addresses, so opcode 3 is at byte 12 of the table.
  wr32(kAiConditionTable + 4 * opcode, guest_address_of(function));
}

void AiProgramTest::plant_action(std::uint32_t opcode, GameFn function) {
  wr32(kAiActionTable + 4 * opcode, guest_address_of(function));
}

std::uint32_t AiProgramTest::guest_text(std::string_view text) {
  // One byte more than the text, for the terminating zero.
  const std::uint32_t address = allocate(static_cast<std::uint32_t>(text.size()) + 1);
  poke_text(address, text);
  return address;
}

ShipAiProgram AiProgramTest::load(const TacticsBuilder& tactics, const ShipRecord& ship,
                                  std::string_view name) {
  // The blob is registered first because the loader asks for it by name. After a refused load the
  // ship's program is 0, and the returned wrapper then has address 0.
  g_resource_blobs.blobs[std::string(name)] = tactics.bytes();
  game_call<GameFn::ai_load_ship_program>(ship.address(), guest_text(name));
  return ShipAiProgram(ship.ai_program().get());
}

std::vector<std::string> AiProgramTest::handler_calls(const ShipAiProgram& program) const {
  std::vector<std::string> calls;
  for (const RecordedCall& call : calls_among({kFakeCondition, kFakeAction})) {
    // A handler receives the address of its operand, which lies kHeadBytes into the record.
    // Stepping back gives the record itself, so a condition at offset 64 is listed as "c64".
    const std::uint32_t record = call.arguments[0] - AiInstruction::kHeadBytes;
    calls.push_back((call.function == kFakeCondition ? "c" : "a") +
                    std::to_string(offset_of(program, record)));
  }
  return calls;
}

std::vector<std::uint32_t> AiProgramTest::current_rules(const ShipAiProgram& program) {
  return offsets_in(program, list_data(program.current_rules().get()));
}

std::vector<std::uint32_t> AiProgramTest::return_points(const ShipAiProgram& program) {
  return offsets_in(program, list_data(program.return_list().get()));
}

std::size_t AiProgramTest::prints_of(std::uint32_t format) {
  std::size_t count = 0;
  // The first word of a recorded print is the address of its format; the arguments follow.
  for (const auto& print : g_service_fakes.prints) count += print[0] == format ? 1 : 0;
  return count;
}
