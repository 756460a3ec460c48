/*
 * Copies the state of an object and its companion into pool records found by the object's id and a
 * record kind, and back again. A commit chooses between the short and the full save, then adds
 * triggers and the companion when those are marked as changed. A restore takes whichever of the
 * two saves it finds and finishes with the companion. Change words are zeroed once the copying is
 * done, so the next commit starts from a blank mark.
 */
#include "game/location_objects/object_state_saves.h"

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/records/object_records.h"
#include "game/location_objects/pool_records.h"
#include "game/location_objects/record_pool.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The name texts that each save hands to the pool's allocation.
constexpr std::uint32_t kShortSaveName = 0x500EF3;
constexpr std::uint32_t kFullSaveName = 0x500F7D;
constexpr std::uint32_t kCompanionSaveName = 0x501007;

// Read signed, so a negative id also counts as below kCharacterCount in the commit.
std::int32_t id_of(std::uint32_t object) { return rds32(object + kObjectId); }

}  // namespace

std::uint32_t object_commit_changes(std::uint32_t object) {
  const std::int32_t id = id_of(object);
  // Characters keep no saves.
  if (id < kCharacterCount) return object;
  const std::uint32_t changes = rd32(object + kObjectChanges);
  // Once a full save exists, later commits keep refreshing it, even for a small change: word 0x01
  // makes a short save for an object without a full one, but refreshes the full save otherwise. A
  // short save beside it would win on restore and hide the fuller state.
  if ((changes & kChangedForFullSave) != 0 || find_pool_record(id, PoolKind::full_save) != 0)
    game_call<GameFn::object_save_full>(object);
  else
    game_call<GameFn::object_save_short>(object);
  if ((changes & kChangedTriggers) != 0) game_call<GameFn::object_save_triggers>(object);
  const std::uint32_t companion = rd32(object + kObjectCompanion);
  if (companion != 0 && rd32(companion + kCompanionFlags) != 0)
    game_call<GameFn::object_ext4_get>(object);
  wr32(object + kObjectChanges, 0);
  return object;
}

void object_save_short(std::uint32_t object) {
  const std::uint32_t save = pool_record_of(id_of(object), PoolKind::short_save, kShortSaveName);
  copy_record_fields(save, object, kShortSaveFields);
}

void object_save_full(std::uint32_t object) {
  const std::int32_t id = id_of(object);
  // Restore looks for the short save first, so an outdated one must leave the pool before the full
  // save takes over.
  if (const std::uint32_t short_save = find_pool_record(id, PoolKind::short_save); short_save != 0)
    game_call<GameFn::record_pool_unlink>(short_save);
  fill_full_save(pool_record_of(id, PoolKind::full_save, kFullSaveName), object);
}

std::uint32_t object_ext4_get(std::uint32_t object) {
  if (object == 0) return object;
  const std::uint32_t companion = rd32(object + kObjectCompanion);
  if (companion == 0) return object;
  const std::uint32_t save =
      pool_record_of(id_of(object), PoolKind::companion_save, kCompanionSaveName);
  copy_record_fields(save, companion, kCompanionSaveFields);
  // The subtraction may wrap below zero, and the addition on restore wraps back: a crossing at
  // 1000 saved at clock 1500 is kept as -500, and restored at clock 4000 it becomes 3500, still
  // 500 ago.
  wr32(save + kCompanionSaveTimeCopy, rd32(companion + kCompanionCrossingTimeCopy) - game_clock());
  wr32(save + kCompanionSaveTime, rd32(companion + kCompanionCrossingTime) - game_clock());
  // Zero tells the commit that this companion has nothing new to save.
  wr32(companion + kCompanionFlags, 0);
  return companion;
}

std::uint32_t object_restore_state(std::uint32_t object) {
  const std::int32_t id = id_of(object);
  if (find_pool_record(id, PoolKind::short_save) != 0)
    game_call<GameFn::object_restore_short>(object);
  else if (find_pool_record(id, PoolKind::full_save) != 0)
    game_call<GameFn::object_restore_full>(object);
  // Cleared even when no save was found; the object now matches what the pool holds.
  wr32(object + kObjectChanges, 0);
  return object;
}

void object_restore_short(std::uint32_t object) {
  if (object == 0) return;
  const std::uint32_t save = find_pool_record(id_of(object), PoolKind::short_save);
  if (save == 0) return;
  copy_record_fields_back(object, save, kShortSaveFields);
  // The companion follows only after a short or full save was applied; a companion save alone is
  // not reached from object_restore_state.
  game_call<GameFn::object_restore_companion>(object);
}

void object_restore_full(std::uint32_t object) {
  if (object == 0) return;
  const std::uint32_t save = find_pool_record(id_of(object), PoolKind::full_save);
  if (save == 0) return;
  apply_full_save(object, save);
  game_call<GameFn::object_restore_companion>(object);
}

void object_restore_companion(std::uint32_t object) {
  if (object == 0) return;
  const std::uint32_t companion = rd32(object + kObjectCompanion);
  if (companion == 0) return;
  const std::uint32_t save = find_pool_record(id_of(object), PoolKind::companion_save);
  if (save == 0) return;
  copy_record_fields_back(companion, save, kCompanionSaveFields);
  wr32(companion + kCompanionCrossingTimeCopy, game_clock() + rd32(save + kCompanionSaveTimeCopy));
  wr32(companion + kCompanionCrossingTime, game_clock() + rd32(save + kCompanionSaveTime));
  wr32(companion + kCompanionFlags, 0);
}

std::uint8_t object_has_state_save(std::int32_t id) {
  return find_pool_record(id, PoolKind::short_save) != 0 ||
                 find_pool_record(id, PoolKind::full_save) != 0
             ? 1
             : 0;
}

void fill_full_save(std::uint32_t record, std::uint32_t object) {
  copy_record_fields(record, object, kFullSaveFields);
  // A due time of 5000 at clock 4200 is stored as 800; applied at clock 100, it becomes 900.
  wr32(record + kFullSaveTimeLeft, rd32(object + kObjectTime) - game_clock());
}

void apply_full_save(std::uint32_t object, std::uint32_t record) {
  wr32(object + kObjectTime, game_clock() + rd32(record + kFullSaveTimeLeft));
  copy_record_fields_back(object, record, kFullSaveFields);
}
