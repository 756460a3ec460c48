/*
 * Keeps changes to objects and scene placements in pool records, found by owner id and kind. An
 * ext8 record holds a scene value beside the scene the object had when the record was made; an
 * ext16 record holds a copy of a placement's fields. Saving creates a record on demand and notes
 * the current location in it, and restoring copies the fields back over the placement.
 * object_ext8_next walks the pool one match per call, keeping its position, value and end mark in
 * game globals between calls.
 */
#include "game/location_objects/location_bound_records.h"

#include <span>

#include "game/binding/game_function.h"
#include "game/shell/node_pool.h"
#include "game/records/location_record.h"
#include "game/location_objects/location_scene.h"
#include "game/records/object_records.h"
#include "game/location_objects/pool_records.h"
#include "game/location_objects/record_pool.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The name texts handed to the pool's allocation.
constexpr std::uint32_t kExt8Name = 0x5010C6;
constexpr std::uint32_t kExt16Name = 0x501113;

// Debug lines of the game's data, each with a record's owner and value: a
// kind-8 record dropped, set, and found by the walk.
constexpr std::uint32_t kExt8DroppedLine = 0x5010CF;
constexpr std::uint32_t kExt8SetLine = 0x5010F3;
constexpr std::uint32_t kExt8FoundLine = 0x5010A6;

// The value that the walk of `object_ext8_next` was last asked for.
constexpr std::uint32_t kExt8WalkValue = 0x568480;

std::uint32_t find_ext8(std::int32_t id) { return find_pool_record(id, PoolKind::ext8); }

std::uint32_t find_ext16(std::uint32_t placement) {
  return find_pool_record(rds16(placement + kPlacementId), PoolKind::ext16);
}

bool holds_no_value(std::uint32_t address, std::uint32_t bytes) {
  // A field counts as unset only when all its bytes are 0xFF: the word 0xFFFF is unset, 0x00FF is
  // not.
  for (std::uint32_t i = 0; i < bytes; ++i)
    if (rd8(address + i) != 0xFF) return false;
  return true;
}

// The placement of the current location's scene `number`, 0 when its scene
// list has none.
std::uint32_t scene_placement(std::int32_t number) {
  for (std::uint32_t node = rd32(kCurrentLocationScenes); node != 0;
       node = rd32(node + kListNodeNext)) {
    const std::uint32_t scene = rd32(node + kListNodeData);
    // The result points into the scene record itself, not to a copy.
    if (rds32(scene + kSceneNumber) == number) return scene + kScenePlacement;
  }
  return 0;
}

// A new copy starts from the scene's own placement, or without texts.
void write_ext16_defaults(std::uint32_t record, std::int32_t id) {
  if (const std::uint32_t defaults = scene_placement(id); defaults != 0) {
    copy_record_fields(record, defaults, kExt16Fields);
    copy_record_fields(record, defaults, kExt16MarkedFields);
    return;
  }
  // All ones is the pattern that holds_no_value takes as unset.
  wr16(record + kExt16FirstText, 0xFFFF);
  wr16(record + kExt16SecondText, 0xFFFF);
}

}  // namespace

// The stamp is written only when the record is made. An object in scene 3 that is set to 5 gets
// stamp 3 and value 5; a later 3 drops the record, but a character's record stays, with value 3.
void object_ext8_add(std::uint32_t object, std::int32_t value) {
  const std::int32_t id = rds32(object + kObjectId);
  std::uint32_t record = find_ext8(id);
  if (record != 0) {
    // Found records are of the current location. An object other than a
    // character that is back in its first scene needs no record.
    if (value == rds32(record + kExt8Stamp) && id >= kCharacterCount) {
      game_call<GameFn::record_pool_unlink>(record);
      game_call<GameFn::debug_printf>(kExt8DroppedLine, id, value);
      return;
    }
    wr32(record + kExt8Value, static_cast<std::uint32_t>(value));
    wr32(record + kPoolRecordLocation, static_cast<std::uint32_t>(current_location_number()));
  } else {
    record = new_pool_record(id, PoolKind::ext8, kExt8Name);
    wr32(record + kExt8Stamp, static_cast<std::uint32_t>(rds8(object + kObjectScene)));
    wr32(record + kExt8Value, static_cast<std::uint32_t>(value));
    wr32(record + kPoolRecordLocation, static_cast<std::uint32_t>(current_location_number()));
  }
  game_call<GameFn::debug_printf>(kExt8SetLine, id, value);
}

void object_ext8_remove(std::int32_t id) {
  if (rd32(kPoolRecords) == 0) return;
  if (const std::uint32_t record = find_ext8(id); record != 0)
    game_call<GameFn::record_pool_unlink>(record);
}

std::int32_t object_ext8_value(std::int32_t id) {
  const std::uint32_t record = find_ext8(id);
  return record != 0 ? rds32(record + kExt8Value) : -1;
}

// With stamp 3 and value 5, asking for 3 gives -1, 5 gives 1 and 4 gives 0. The stamp is tested
// first, so a record whose stamp and value are equal gives -1.
std::int32_t object_ext8_compare(std::int32_t id, std::int32_t value) {
  if (rd32(kPoolRecords) == 0) return 0;
  const std::uint32_t record = find_ext8(id);
  if (record == 0) return 0;
  if (value == rds32(record + kExt8Stamp)) return -1;
  return value == rds32(record + kExt8Value) ? 1 : 0;
}

std::int32_t object_ext8_next(std::int32_t value, std::int32_t location) {
  // A new value restarts the walk from the head of the list; a new location alone does not, and
  // the walk goes on from the cursor.
  if (static_cast<std::uint32_t>(value) != rd32(kExt8WalkValue)) wr32(kExt8Cursor, 0);
  wr32(kExt8WalkValue, static_cast<std::uint32_t>(value));
  if (rd32(kPoolRecords) == 0) return -1;
  if (rd32(kExt8Cursor) == 0) {
    // The walk before ended on the list's last record: this call gives the
    // -1 that closes it.
    if (rd8(kExt8WalkEnded) != 0) {
      wr8(kExt8WalkEnded, 0);
      return -1;
    }
    wr32(kExt8Cursor, rd32(kPoolRecords));
  }
  for (std::uint32_t record = rd32(kExt8Cursor); record != 0;
       record = rd32(record + kPoolRecordNext)) {
    if (rds32(record + kPoolRecordKind) != static_cast<std::int32_t>(PoolKind::ext8) ||
        rds32(record + kExt8Value) != value || rds32(record + kPoolRecordLocation) != location)
      continue;
    // The cursor moves past the match before the return, so the next call does not read this
    // record again. A cursor of 0 also means a fresh start, so the end mark is what tells a walk
    // that just returned the last record from one not begun.
    const std::uint32_t next = rd32(record + kPoolRecordNext);
    wr32(kExt8Cursor, next);
    if (next == 0) wr8(kExt8WalkEnded, 1);
    const std::int32_t owner = rds32(record + kPoolRecordOwner);
    game_call<GameFn::debug_printf>(kExt8FoundLine, owner, value);
    return owner;
  }
  // This -1 already closes the walk, so the mark is cleared and the next call starts at the head.
  wr8(kExt8WalkEnded, 0);
  wr32(kExt8Cursor, 0);
  return -1;
}

void object_ext16_save(std::uint32_t placement) {
  const std::int32_t id = rds16(placement + kPlacementId);
  std::uint32_t record = find_ext16(placement);
  // Defaults go only into a new record and before the copies below, so a marked field that the
  // placement leaves unset keeps its default or the value of an earlier save.
  if (record == 0) {
    record = new_pool_record(id, PoolKind::ext16, kExt16Name);
    write_ext16_defaults(record, id);
  }
  wr32(record + kPoolRecordLocation, static_cast<std::uint32_t>(current_location_number()));
  copy_record_fields(record, placement, kExt16Fields);
  for (const RecordField& field : kExt16MarkedFields)
    if (!holds_no_value(placement + field.payload, field.bytes))
      copy_record_fields(record, placement, std::span<const RecordField>(&field, 1));
}

void object_ext16_restore(std::uint32_t placement) {
  const std::uint32_t record = find_ext16(placement);
  // Without a record the placement stays as it is.
  if (record == 0) return;
  copy_record_fields_back(placement, record, kExt16Fields);
  copy_record_fields_back(placement, record, kExt16MarkedFields);
}

std::uint8_t object_has_ext16(std::int32_t id) {
  return find_pool_record(id, PoolKind::ext16) != 0 ? 1 : 0;
}
