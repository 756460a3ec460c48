/*
 * Runs object scripts as two nested list walks: entries outside, the instructions of an entry
 * inside. A trigger's answer decides whether an entry's instructions run, and handlers are found
 * through a table of guest addresses. Their answers are joined into one result word, which both
 * steers the walk and is returned to the caller.
 */
#include "game/scripts/script_interpreter.h"

#include "game/binding/game_function.h"
#include "game/records/script_context.h"
#include "game/records/script_result.h"
#include "game/shell/node_pool.h"
#include "game/location_objects/script_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Debug lines of the game's data about an instruction whose opcode has no
// handler: the opcode, the context's object id, its action code, its other
// and acting objects, its two further arguments.
constexpr std::uint32_t kBadOpcodeLine = 0x4FF3B4;
constexpr std::uint32_t kBadOpcodeObjectLine = 0x4FF3EF;
constexpr std::uint32_t kBadOpcodeActionLine = 0x4FF3FC;
constexpr std::uint32_t kBadOpcodeOtherLine = 0x4FF407;
constexpr std::uint32_t kBadOpcodeActingLine = 0x4FF411;
constexpr std::uint32_t kBadOpcodeArgumentsLine = 0x4FF419;

// What survives from one entry into the next.
constexpr std::uint32_t kCarriedToNextEntry =
    kScriptPassed | kScriptOtherMatched | kScriptActionQueued;
// What lets an entry run after its trigger test.
constexpr std::uint32_t kLetsEntryRun = kScriptPassed | kScriptOtherMatched;

void report_bad_opcode(std::uint32_t context, std::int32_t opcode) {
  game_call<GameFn::debug_printf>(kBadOpcodeLine, opcode);
  game_call<GameFn::debug_printf>(kBadOpcodeObjectLine, context_object_id(context));
  game_call<GameFn::debug_printf>(kBadOpcodeActionLine,
                                  std::uint32_t{rd8(context + kContextAction)});
  game_call<GameFn::debug_printf>(kBadOpcodeOtherLine, rd32(context + kContextOther));
  game_call<GameFn::debug_printf>(kBadOpcodeActingLine, rd32(context + kContextActing));
  game_call<GameFn::debug_printf>(kBadOpcodeArgumentsLine, rd32(context + kContextFirstArgument),
                                  rd32(context + kContextSecondArgument));
}

std::uint32_t mem_free_address() { return guest_address_of(GameFn::mem_free); }

}  // namespace

std::uint32_t object_run_scripts(std::uint32_t context, std::uint32_t script) {
  std::uint32_t result = 0;
  for (std::uint32_t node = script; node != 0; node = rd32(node + kListNodeNext)) {
    // Tested before the mask below, which keeps only three flags and would wipe out the stop flag.
    if ((result & kScriptStopped) != 0) break;
    result &= kCarriedToNextEntry;
    const std::uint32_t entry = rd32(node + kListNodeData);
    if (const std::uint32_t trigger = rd32(entry + kScriptEntryTrigger); trigger != 0) {
      result |= game_call<GameFn::script_entry_evaluate>(context, trigger);
      // Any bit outside the two allowed ones skips the entry, and an answer of 0 lets it run. A
      // queued-action flag carried from an earlier entry also counts, so it holds back later
      // entries that have a trigger but not those without one.
      if ((result & ~kLetsEntryRun) != 0) continue;
    }
    result |= game_call<GameFn::script_run>(context, rd32(entry + kScriptEntryInstructions));
    result |= kScriptPassed;
  }
  return result;
}

std::uint32_t script_run(std::uint32_t context, std::uint32_t instructions) {
  std::uint32_t result = 0;
  // The next node is read after the handler returns, even when its answer ends the loop, so a
  // handler must not free the list being run.
  for (std::uint32_t node = instructions; node != 0 && result == 0;
       node = rd32(node + kListNodeNext)) {
    game_call<GameFn::sound_service>();
    const std::uint32_t instruction = rd32(node + kListNodeData);
    // The opcode is the top byte of the instruction word, with its sign.
    const std::int32_t opcode = rds8(instruction + kInstructionOpcode);
    // The signed byte 0xFF reads as -1 and is refused, as is 13; 12 is the last valid opcode. A
    // refused instruction leaves the result at 0, so the list goes on.
    if (opcode < 0 || opcode >= kOpcodeCount) {
      report_bad_opcode(context, opcode);
      continue;
    }
    // Table entries are 4 bytes: opcode 7 reads its handler's address from 0x5683EC + 28 =
    // 0x568408.
    const std::uint32_t handler = rd32(kOpcodeHandlers + 4 * static_cast<std::uint32_t>(opcode));
    result |= game_call_address(handler, context, instruction);
  }
  return result;
}

void script_records_free(std::uint32_t script) {
  if (script == 0) return;
  for (std::uint32_t node = script; node != 0; node = rd32(node + kListNodeNext)) {
    const std::uint32_t entry = rd32(node + kListNodeData);
    if (const std::uint32_t instructions = rd32(entry + kScriptEntryInstructions);
        instructions != 0) {
      game_call<GameFn::list_destroy>(instructions, mem_free_address());
      // Cleared so that the entry holds no pointer to freed memory while it still exists.
      wr32(entry + kScriptEntryInstructions, 0);
    }
    if (const std::uint32_t trigger = rd32(entry + kScriptEntryTrigger); trigger != 0) {
      game_call<GameFn::mem_free>(trigger, 0u, 0u);
      wr32(entry + kScriptEntryTrigger, 0);
    }
  }
  // Comes last because the loop above still reads the nodes and entries that this call frees.
  game_call<GameFn::list_destroy>(script, mem_free_address());
}
