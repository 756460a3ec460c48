// The object-script interpreter: the walk over a script's entries, the run of
// one instruction list through the opcode table, and the freeing of a script.
//
// A script is a list of `ScriptEntry` records (game/location_objects/script_records.h);
// each entry's trigger decides whether its instructions run, and each
// instruction is run by the handler that its opcode selects in the table of
// the game's data. Handlers may run scripts, dialogs and walks of their own,
// so nothing here keeps state outside the guest stack and the locals.
#pragma once

#include <cstdint>

// The table of the handlers of opcodes 0 to 12 in the game's data: their
// guest code addresses. A handler takes (context, instruction) and answers
// the result word.
inline constexpr std::uint32_t kOpcodeHandlers = 0x5683EC;
inline constexpr std::int32_t kOpcodeCount = 13;

// Game functions (arguments and results as the guest sees them).

// Runs the entries of `script` for the action of `context` whose triggers
// pass; the result word.
std::uint32_t object_run_scripts(std::uint32_t context, std::uint32_t script);
// Runs the instruction list `instructions` until a handler answers other
// than 0; that answer.
std::uint32_t script_run(std::uint32_t context, std::uint32_t instructions);
// Frees the entries of `script` with their triggers, instruction records and
// nodes. The lists inside the instructions of questions are not freed.
void script_records_free(std::uint32_t script);
