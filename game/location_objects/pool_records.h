// The records of the record pool: what the object world remembers of objects
// beyond their descriptions, kept while the objects come and go and carried
// byte for byte in saved games. Every record of the pool's list starts with
// the same header; its kind gives its size and the rest of its layout.
#pragma once

#include <cstdint>
#include <optional>

#include "game/location_objects/location_scene.h"
#include "game/records/object_records.h"
#include "game/location_objects/record_fields.h"

// `PoolRecord`: the header of every listed record.
inline constexpr std::uint32_t kPoolRecordOwner = 0;  // ObjectRef of the owner (a scene number for kind 16)
inline constexpr std::uint32_t kPoolRecordKind = 4;
inline constexpr std::uint32_t kPoolRecordReserved = 8;  // 0
inline constexpr std::uint32_t kPoolRecordNext = 12;     // the next listed record, 0 at the end

// Kinds 8 and 16 belong to one location as well: its number is their +16,
// and a record is found only while that location is the current one.
inline constexpr std::uint32_t kPoolRecordLocation = 16;

enum class PoolKind : std::int32_t {
  short_save = 1,
  full_save = 2,
  companion_save = 4,
  ext8 = 8,
  ext16 = 16,
  trigger_save = 32,
};

struct PoolKindInfo {
  PoolKind kind;
  std::uint32_t bytes;
  bool location_bound;
};

inline constexpr PoolKindInfo kPoolKinds[] = {
    {PoolKind::short_save, 52, false},     {PoolKind::full_save, 228, false},
    {PoolKind::companion_save, 36, false}, {PoolKind::ext8, 28, true},
    {PoolKind::ext16, 56, true},  {PoolKind::trigger_save, 20, false},
};

// The table's entry of a kind word, none for a word outside the table.
constexpr std::optional<PoolKindInfo> pool_kind_info(std::int32_t kind) {
  for (const PoolKindInfo& info : kPoolKinds)
    if (static_cast<std::int32_t>(info.kind) == kind) return info;
  return std::nullopt;
}

constexpr std::uint32_t pool_record_bytes(PoolKind kind) {
  return pool_kind_info(static_cast<std::int32_t>(kind))->bytes;
}

// The copies between an object and its saves: a record field at `record`
// holds the object's field at `payload`, in its width. The name is copied
// as a text on save and as its 20 bytes, terminated, on restore.
//
// `ObjectShortSave` (kind 1): the flag word, the state and the fields up to
// the place triple; +21 is 0.
inline constexpr RecordField kShortSaveFields[] = {
    {16, kObjectFlags, 4},
    {20, kObjectState, 1},
    {22, kObjectLayer, 6},  // layer, sequence, sprite number
    {28, kObjectX, 24},     // x, y, depth and the place triple
};

// `ObjectFullSave` (kind 2): nearly the whole object; also the layout of the
// objects in the scene-state chunk of saved games. The bytes that no field
// covers are 0.
inline constexpr RecordField kFullSaveFields[] = {
    {16, kObjectFlags, 4},
    {20, kObjectState, 1},
    {22, kObjectLayer, 6},
    {28, kObjectX, 32},         // x to +44
    {60, kObjectScene, 3},      // the scene byte, +49, +50
    {64, kObjectTalkFirst, 14},  // the talk values and the box
    {78, kObjectName, kObjectNameBytes, FieldCopy::text},
    {98, kObjectConversation, kObjectConversationBytes},
    {198, kObjectByte192, 2},
    {200, kObjectWalkArea, 4},
    {204, kObjectByte200, 2},  // +200 and the kind
    {208, kObjectProxy, 8},    // proxy, skill, period
    {220, kObjectSaved240, 2},
};
// The object's due time minus the game clock at the save.
inline constexpr std::uint32_t kFullSaveTimeLeft = 224;

// `CompanionSave` (kind 4): the state of the object's companion, and its two
// crossing times minus the clock at the save, the other way round than the
// companion holds them: +28 is companion +32's, +32 companion +28's.
inline constexpr RecordField kCompanionSaveFields[] = {
    {16, kCompanionSavedValue, 2},
    {18, kCompanionCounterStart, 7},  // +6 to +12; +25 to +27 are 0
};
inline constexpr std::uint32_t kCompanionSaveTimeCopy = 28;
inline constexpr std::uint32_t kCompanionSaveTime = 32;

// `TriggerStateSave` (kind 32): the chain of its items, the newest first.
inline constexpr std::uint32_t kTriggerSaveItems = 16;

// `TriggerStateItem` (20 bytes): the state of one trigger that the counter
// step consulted, carved from the pool but on no list of records.
inline constexpr std::uint32_t kTriggerItemBytes = 20;
inline constexpr std::uint32_t kTriggerItemNext = 0;
// Which of the object's four script lists holds the trigger (0 to 3), and
// the trigger's key in it: together they name the trigger.
inline constexpr std::uint32_t kTriggerItemList = 4;
inline constexpr std::uint32_t kTriggerItemKey = 8;
inline constexpr std::uint32_t kTriggerItemUses = 12;         // the trigger's i16 +204, widened
inline constexpr std::uint32_t kTriggerItemCounterMode = 16;  // its signed +206, widened

// `ObjectExt8Record` (kind 8): the scene of its location that the object
// was moved into (its value), and the object's scene byte when the record
// was made, widened with its sign.
inline constexpr std::uint32_t kExt8Value = 20;
inline constexpr std::uint32_t kExt8Stamp = 24;

// `ObjectExt16Record` (kind 16, owned by a scene number): a copy of the
// scene's `LocationPlacement` as the game last changed it; its fields from
// +4 on lie at +20 + their offset in their widths (+29 to +31 and +55 are 0).
// The fields that are always copied:
inline constexpr RecordField kExt16Fields[] = {
    {20, kPlacementId, 2, FieldCopy::widened},
    {24, kPlacementActionObject, 4},
    {28, kPlacementActionKind, 1},
    {32, kPlacementActor, 16},  // actor, tool, x and y
};
// The fields that a placement may mark as holding no value (all bits set):
// a save keeps what the copy had in their place.
inline constexpr std::uint32_t kExt16FirstText = 48;
inline constexpr std::uint32_t kExt16SecondText = 50;
inline constexpr RecordField kExt16MarkedFields[] = {
    {kExt16FirstText, kPlacementFirstText, 2}, {kExt16SecondText, kPlacementSecondText, 2},
    {52, kPlacementObjectsHidden, 1},  {53, kPlacementPanelButton, 1},
    {54, kPlacementPanelState, 1},
};
