// The records of object scripts, built from the script lists of compiled
// object descriptions and run by the script interpreter.
#pragma once

#include <cstdint>

// `ScriptEntry`: one group of a script list (24 bytes, zeroed).
inline constexpr std::uint32_t kScriptEntryBytes = 24;
// Guest pointer to the group's `ScriptTrigger`; 0: the group always runs.
inline constexpr std::uint32_t kScriptEntryTrigger = 0;
// Head of the group's instruction list: `ListNode`s whose data words point to
// `ScriptInstruction` records, in ascending signed order of their order byte.
inline constexpr std::uint32_t kScriptEntryInstructions = 4;

// `ScriptInstruction`: the head that every opcode's record begins with.
// Bytes +8 to +11 form the instruction word that the interpreter reads.
inline constexpr std::uint32_t kInstructionValue = 0;  // i32
inline constexpr std::uint32_t kInstructionByte8 = 8;
inline constexpr std::uint32_t kInstructionByte9 = 9;
inline constexpr std::uint32_t kInstructionOrder = 10;  // signed
inline constexpr std::uint32_t kInstructionOpcode = 11;
inline constexpr std::uint32_t kInstructionStop = 12;  // not 0: the run ends after it

// Opcode 11, the two-answer question: the instruction lists of its answers.
inline constexpr std::uint32_t kQuestionFirstAnswerList = 160;
inline constexpr std::uint32_t kQuestionSecondAnswerList = 164;

// `ScriptTrigger` (208 bytes, zeroed): when a group runs.
inline constexpr std::uint32_t kScriptTriggerBytes = 208;
inline constexpr std::uint32_t kTriggerKey = 8;            // names the trigger in its list
inline constexpr std::uint32_t kTriggerUses = 204;         // i16, counted down
inline constexpr std::uint32_t kTriggerCounterMode = 206;  // signed; -1: no use counter
