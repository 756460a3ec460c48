/*
 * Builds script records in guest memory and reads back what the faked handlers received. Blocks
 * come from one cursor, next_record_, which SetUp returns to kFixtureRecords and which otherwise
 * only moves forward, so the blocks of one test do not overlap. Triggers and instructions are made
 * before their entry, because make_entry stores their addresses. fake_opcode_handlers has to come
 * before the script run, and handler_calls afterwards picks the handlers' calls out of the
 * recorded ones.
 */
#include "tests/game/support/script_test.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/records/script_context.h"
#include "game/scripts/script_interpreter.h"
#include "game/records/object_records.h"
#include "game/location_objects/script_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The largest instruction record, opcode 4's.
constexpr std::uint32_t kInstructionBytes = 284;

}  // namespace

void ScriptTest::SetUp() {
  ObjectTest::SetUp();
  next_record_ = kFixtureRecords;
}

std::uint32_t ScriptTest::fixture_block(std::uint32_t bytes) {
  const std::uint32_t block = next_record_;
  // The cursor moves by the size rounded up to 16, so each block starts on a 16-byte boundary: 20
  // bytes move it by 32.
  next_record_ += (bytes + 15) & ~15u;
  guest_zero_range(block, bytes);
  return block;
}

std::uint32_t ScriptTest::make_context(std::uint8_t action, std::uint32_t object,
                                       std::int32_t other, std::int32_t acting, std::int32_t first,
                                       std::int32_t second) {
  const std::uint32_t context = fixture_block(kScriptContextBytes);
  wr8(context + kContextAction, action);
  wr32(context + kContextObject, object);
  wr32(context + kContextOther, static_cast<std::uint32_t>(other));
  wr32(context + kContextActing, static_cast<std::uint32_t>(acting));
  wr32(context + kContextFirstArgument, static_cast<std::uint32_t>(first));
  wr32(context + kContextSecondArgument, static_cast<std::uint32_t>(second));
  return context;
}

std::uint32_t ScriptTest::make_object(std::int32_t id, std::uint8_t flags, std::int32_t x,
                                      std::int32_t y) {
  const std::uint32_t object = fixture_block(kObjectRecordBytes);
  wr32(object + kObjectId, static_cast<std::uint32_t>(id));
  wr8(object + kObjectFlags, flags);
  wr32(object + kObjectX, static_cast<std::uint32_t>(x));
  wr32(object + kObjectY, static_cast<std::uint32_t>(y));
  wr32(object + kObjectTag, kObjectTagValue);
  // The push may change the head of the list, so its answer goes back into the game's variable.
  wr32(kLoadedObjects, game_call<GameFn::list_push>(rd32(kLoadedObjects), object));
  return object;
}

std::uint32_t ScriptTest::make_trigger() {
  const std::uint32_t trigger = fixture_block(kScriptTriggerBytes);
  // Whole words are set to -1 up to the radius. The radius, the skill and the counter mode are
  // narrower and are set in their own widths, which leaves the bytes beside them zero.
  for (std::uint32_t at = kTriggerOtherObject; at < kTriggerRadius; at += 4)
    wr32(trigger + at, 0xFFFFFFFF);
  wr16(trigger + kTriggerRadius, 0xFFFF);
  wr16(trigger + kTriggerSkill, 0xFFFF);
  wr8(trigger + kTriggerCounterMode, 0xFF);
  return trigger;
}

std::uint32_t ScriptTest::make_instruction(std::uint8_t opcode, std::uint32_t answer) {
  // Each opcode gets the size of the largest record, so a read of a field that only a longer
  // instruction has still finds zeros of this block.
  const std::uint32_t instruction = fixture_block(kInstructionBytes);
  wr32(instruction + kInstructionValue, answer);
  wr8(instruction + kInstructionOpcode, opcode);
  return instruction;
}

std::uint32_t ScriptTest::make_entry(std::uint32_t trigger,
                                     const std::vector<std::uint32_t>& instructions) {
  const std::uint32_t entry = fixture_block(kScriptEntryBytes);
  wr32(entry + kScriptEntryTrigger, trigger);
  wr32(entry + kScriptEntryInstructions, make_list(instructions));
  return entry;
}

std::uint32_t ScriptTest::make_list(const std::vector<std::uint32_t>& data) {
  // An empty vector leaves the head 0, the empty list.
  std::uint32_t head = 0;
  for (const std::uint32_t word : data) head = game_call<GameFn::list_append>(head, word);
  return head;
}

void ScriptTest::fake_opcode_handlers() {
  for (std::uint32_t slot = 0; slot < kOpcodeHandlerFunctions.size(); ++slot) {
    const GameFn handler = kOpcodeHandlerFunctions[slot];
    // The table must hold the guest address of the same function that is faked next, or a call
    // through the slot would miss the recorder.
    wr32(kOpcodeHandlers + 4 * slot, guest_address_of(handler));
    fake_neighbour(handler, [](const RecordedCall& call) { return rd32(call.arguments[1]); });
  }
}

std::vector<ScriptTest::HandlerCall> ScriptTest::handler_calls() const {
  std::vector<HandlerCall> calls;
  // Other faked functions are recorded in the same list, so calls that are not opcode handlers are
  // passed over. A handler's first argument is the context, its second the instruction.
  for (const RecordedCall& call : neighbour_calls())
    if (std::find(kOpcodeHandlerFunctions.begin(), kOpcodeHandlerFunctions.end(), call.function) !=
        kOpcodeHandlerFunctions.end())
      calls.push_back({call.function, call.arguments[0], call.arguments[1]});
  return calls;
}
