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

// `ScriptTrigger` (208 bytes, zeroed): when a group runs. A condition whose
// value is -1 is not tested.
inline constexpr std::uint32_t kScriptTriggerBytes = 208;
inline constexpr std::uint32_t kTriggerKey = 8;  // names the trigger in its list
// i32: the ObjectRef that the action's other object must be; -2: the action
// has none.
inline constexpr std::uint32_t kTriggerOtherObject = 24;
inline constexpr std::int32_t kTriggerNoOtherObject = -2;
// i32: the ObjectRef of the acting object; 16 (the acting object) tests none.
inline constexpr std::uint32_t kTriggerActingObject = 28;
// Four `TriggerSlot`s, each a condition on one object of the location.
inline constexpr std::uint32_t kTriggerSlots = 32;
inline constexpr std::uint32_t kTriggerSlotBytes = 36;
inline constexpr std::uint32_t kTriggerSlotCount = 4;
// i32 each: x, y and depth that the other object must stand at.
inline constexpr std::uint32_t kTriggerOtherX = 176;
inline constexpr std::uint32_t kTriggerOtherY = 180;
inline constexpr std::uint32_t kTriggerOtherDepth = 184;
// i32 each: the point that the acting object must be near; x -1: the
// script's object (or, when that is carried, the acting object itself).
inline constexpr std::uint32_t kTriggerPointX = 188;
inline constexpr std::uint32_t kTriggerPointY = 192;
inline constexpr std::uint32_t kTriggerRadius = 200;  // i16
// i16: the skill number whose digits the acting object's skill is diced
// against.
inline constexpr std::uint32_t kTriggerSkill = 202;
inline constexpr std::uint32_t kTriggerUses = 204;         // i16, counted down
inline constexpr std::uint32_t kTriggerCounterMode = 206;  // signed; -1: no use counter
inline constexpr std::uint32_t kTriggerCounted = 207;      // byte: 1 once the counter was consulted

// `TriggerSlot` (36 bytes): a condition on one object.
// i32: the object's ObjectRef; 16 the player character; -1 no object, the
// point must then be free of characters.
inline constexpr std::uint32_t kSlotObject = 0;
inline constexpr std::int32_t kSlotFreePoint = -1;
inline constexpr std::uint32_t kSlotX = 4;  // i32 each: where it stands
inline constexpr std::uint32_t kSlotY = 8;
// i32 each: the object's place triple at +28, +32 and +36.
inline constexpr std::uint32_t kSlotPlaceX = 16;
inline constexpr std::uint32_t kSlotPlaceY = 20;
inline constexpr std::uint32_t kSlotPlace36 = 24;
// Signed: the object's scene byte; -2 with an object that is no character
// ends the test at this slot.
inline constexpr std::uint32_t kSlotScene = 28;
inline constexpr std::int8_t kSlotEndsTest = -2;
// Signed: 0 the object is not carried; any other value it is carried, or,
// for a character, placed in the location.
inline constexpr std::uint32_t kSlotPresence = 29;
inline constexpr std::uint32_t kSlotState = 32;  // i32: the object's signed state byte
