// The records of the game's objects: `ObjectRecord`, its `ObjectCompanion`
// and its `ObjectDialogueEntry` records, the id space of object references
// and the list of loaded objects. All values are little-endian guest words.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_memory.h"

// `ObjectRef`: a signed 32-bit id. 0 to kLastObjectId are objects (0 to 15
// the characters), except kActingObjectRef, which stands for the acting
// object of the current location; the upper 16 bits of an id are the number
// of the location the object belongs to.
inline constexpr std::int32_t kLastObjectId = 0x610000;
inline constexpr std::int32_t kActingObjectRef = 16;
inline constexpr std::int32_t kCharacterCount = 16;
inline constexpr std::int32_t kLastCharacterId = kCharacterCount - 1;


// Head of the chain of `ListNode`s whose data words point to the loaded
// `ObjectRecord`s, the most recently loaded first.
inline constexpr std::uint32_t kLoadedObjects = 0x6115B0;

// `ObjectRecord` (264 bytes, zeroed when made).
inline constexpr std::uint32_t kObjectRecordBytes = 264;
inline constexpr std::uint32_t kObjectId = 0;  // the object's ObjectRef
// Whether the `ObjectRecord` at `object` is a character's (its id, signed,
// below kCharacterCount).
inline bool object_is_character(std::uint32_t object) {
  return rds32(object + kObjectId) < kCharacterCount;
}

// i32; bits 0x20 present in its location, 0x40 carried, 0x80 shown only with
// 0x20, 0x8000 accompanies the player.
inline constexpr std::uint32_t kObjectFlags = 4;
inline constexpr std::uint32_t kObjectPresent = 0x20;
inline constexpr std::uint32_t kObjectCarried = 0x40;
inline constexpr std::uint32_t kObjectAccompanying = 0x8000;
// Whether the object's flags hold kObjectPresent; among the location's
// characters, those that can be the player character.
inline bool object_is_present(std::uint32_t object) {
  return (rd32(object + kObjectFlags) & kObjectPresent) != 0;
}
// Signed byte: the object's state; a character's condition, 0 to 3.
inline constexpr std::uint32_t kObjectState = 8;
// The values of a character's state: able to act at its maximum and below
// it, at or below its critical level, and below 0.
enum class ObjectStage : std::uint8_t { full = 0, above = 1, reached = 2, below = 3 };
inline void set_object_stage(std::uint32_t object, ObjectStage stage) {
  wr8(object + kObjectState, static_cast<std::uint8_t>(stage));
}
inline constexpr std::uint32_t kObjectLayer = 10;         // i16; -1: the y position
inline constexpr std::uint32_t kObjectSequence = 12;      // i16; -1: 0, -2 and below hidden
inline constexpr std::uint32_t kObjectSpriteNumber = 14;  // i16; -1 and -2: no sprite
inline constexpr std::int16_t kNoSpriteNumber = -1;
inline constexpr std::uint32_t kObjectX = 16;             // i32; -1: not placed
inline constexpr std::uint32_t kObjectY = 20;             // i32, the foot of its box
inline constexpr std::int32_t kObjectNotPlaced = -1;
inline constexpr std::uint32_t kObjectDepth = 24;         // i32
// i32 each: place values of moves; +28 and +32 are also the anchor offsets
// from x and y of objects that are not characters (-1: none).
inline constexpr std::uint32_t kObjectPlaceX = 28;
inline constexpr std::uint32_t kObjectPlaceY = 32;
inline constexpr std::uint32_t kObjectPlace36 = 36;
inline constexpr std::uint32_t kObjectValue40 = 40;  // i32
inline constexpr std::uint32_t kObjectValue44 = 44;  // i32
// Signed byte: the scene the object is in; 255 none.
inline constexpr std::uint32_t kObjectScene = 48;
inline constexpr std::uint32_t kObjectByte49 = 49;
inline constexpr std::uint32_t kObjectByte50 = 50;
// Handed to the conversation with the conversation name: two words and an
// i16. The second, 95, also lists a present object in the location's list 8.
inline constexpr std::uint32_t kObjectTalkFirst = 52;
inline constexpr std::uint32_t kObjectTalkSecond = 56;
inline constexpr std::uint32_t kObjectTalkThird = 60;
// i16 each: the object's box, x - w/2 to x + w/2 and y - h to y; -1 none,
// a height of 0 takes the sprite's.
inline constexpr std::uint32_t kObjectWidth = 62;
inline constexpr std::uint32_t kObjectHeight = 64;
inline constexpr std::uint32_t kObjectCompanion = 68;  // ObjectCompanion, 0 none
inline constexpr std::uint32_t kObjectName = 72;       // char[20]
inline constexpr std::uint32_t kObjectNameBytes = 20;
// char[100]; empty: the object does not talk.
inline constexpr std::uint32_t kObjectConversation = 92;
inline constexpr std::uint32_t kObjectConversationBytes = 100;
inline constexpr std::uint32_t kObjectByte192 = 192;
inline constexpr std::uint32_t kObjectByte193 = 193;
inline constexpr std::uint32_t kObjectWalkArea = 196;  // i32
inline constexpr std::uint32_t kObjectByte200 = 200;
inline constexpr std::uint32_t kObjectKind = 201;   // byte: 0 ordinary, 1 walker, 3 area object
inline constexpr std::uint8_t kOrdinaryObject = 0;
inline constexpr std::uint8_t kWalkerObject = 1;
inline constexpr std::uint8_t kAreaObject = 3;
inline constexpr std::uint32_t kObjectProxy = 204;  // ObjectRef, -1 none
// i16: the skill number, diced digit by digit against what a trigger asks.
inline constexpr std::uint32_t kObjectSkill = 208;
// i16: the period of a timed object in steps of 291 clock units; -1 not timed.
inline constexpr std::uint32_t kObjectPeriod = 210;
inline constexpr std::int32_t kObjectPeriodUnits = 291;  // clock units of one period step
// List of `ObjectDialogueEntry` records, in description order.
inline constexpr std::uint32_t kObjectDialogues = 212;
// Lists of `ScriptEntry` groups of action kinds 0 to 3, at +216 + 4 * kind.
inline constexpr std::uint32_t kObjectScripts = 216;
inline constexpr std::uint32_t kObjectActionKinds = 4;
// The sprite (state 1) or hotspot control (state 0), 0 with state -1.
inline constexpr std::uint32_t kObjectSprite = 232;
inline constexpr std::uint32_t kObjectSpriteState = 236;
inline constexpr std::int32_t kNoSpriteState = -1;
inline constexpr std::uint32_t kObjectSaved240 = 240;  // i16, kept in the full state save
inline constexpr std::uint32_t kObjectTag = 244;
inline constexpr std::uint32_t kObjectTagValue = 0x424F214A;  // "J!OB"
inline constexpr std::uint32_t kObjectConditions = 248;
inline constexpr std::uint32_t kObjectWord252 = 252;
// The game clock at creation, later the due time of a timed object.
inline constexpr std::uint32_t kObjectTime = 256;
// Bits 0x01, 0x02 and 0x20: changes to save before the object is unloaded.
inline constexpr std::uint32_t kObjectChanges = 260;

// `ObjectCompanion` (40 bytes, zeroed when made): the object's counter, its
// threshold and three script lists, made from the object's script resource.
inline constexpr std::uint32_t kCompanionBytes = 40;
inline constexpr std::uint32_t kCompanionValue0 = 0;      // i32
inline constexpr std::uint32_t kCompanionSavedValue = 4;  // i16
inline constexpr std::uint32_t kCompanionCounterStart = 6;
// Signed; the word at +4 is below 0x1000000 exactly when it is 0 or less.
inline constexpr std::uint32_t kCompanionCounter = 7;
inline constexpr std::uint32_t kCompanionByte8 = 8;
inline constexpr std::uint32_t kCompanionThreshold = 9;       // signed
inline constexpr std::uint32_t kCompanionThresholdDone = 10;  // 1 once its stage has run
inline constexpr std::uint32_t kCompanionByte11 = 11;
inline constexpr std::uint32_t kCompanionByte12 = 12;
inline constexpr std::uint32_t kCompanionByte13 = 13;
inline constexpr std::uint32_t kCompanionByte14 = 14;
// Script lists: run when the counter first reaches the threshold, the
// second list, and run when the counter reaches zero or below.
inline constexpr std::uint32_t kCompanionThresholdScripts = 16;
inline constexpr std::uint32_t kCompanionSecondScripts = 20;
inline constexpr std::uint32_t kCompanionZeroScripts = 24;
inline constexpr std::uint32_t kCompanionCrossingTime = 28;
inline constexpr std::uint32_t kCompanionCrossingTimeCopy = 32;
// Both crossing times take the game clock's value `clock`.
inline void stamp_companion_crossing(std::uint32_t companion, std::uint32_t clock) {
  wr32(companion + kCompanionCrossingTime, clock);
  wr32(companion + kCompanionCrossingTimeCopy, clock);
}
inline constexpr std::uint32_t kCompanionFlags = 36;
inline constexpr std::uint32_t kCompanionCounterStepped = 0x04;  // a counter step since the save

// `ObjectDialogueEntry` (180 bytes, zeroed when made): one conversation that
// an object answers.
inline constexpr std::uint32_t kDialogueEntryBytes = 180;
inline constexpr std::uint32_t kDialogueKeys = 0;  // byte[15], actor codes
inline constexpr std::uint32_t kDialogueKeyBytes = 15;
// char[150]; empty: the entry is passed over.
inline constexpr std::uint32_t kDialogueConversation = 15;
inline constexpr std::uint32_t kDialogueConversationBytes = 150;
// The extra item's three values, -1 without one: i32, i32 and i16.
inline constexpr std::uint32_t kDialogueFirstValue = 168;
inline constexpr std::uint32_t kDialogueSecondValue = 172;
inline constexpr std::uint32_t kDialogueThirdValue = 176;
