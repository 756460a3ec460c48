// The record pool as a saved game's load fills it: the records of the kinds
// that saved games carry, each entry its kind word and the record's bytes as
// they lie in the file, appended in file order (the load keeps only records
// whose header names the kind of their entry). Then every object, companion
// and scene placement that the records name is restored from them and
// committed again, and the walk over the moved objects of each scene runs to
// its end. Whatever the bytes, nothing may be written around the object, its
// companion or the placement, a restored name ends inside its field, and
// every walk ends with one -1.
// Input: the current location (u16), then entries of a kind (u32) and the
// record's bytes; an entry of another kind ends the input.
#include <cstdint>
#include <optional>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "fuzz/world_resources.h"
#include "game/binding/game_function.h"
#include "game/records/location_record.h"
#include "game/location_objects/location_scene.h"
#include "game/records/object_records.h"
#include "game/location_objects/pool_records.h"
#include "game/location_objects/record_pool.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The harness's own records, each between guard bytes.
constexpr std::uint32_t kLocation = 0x00900000;
constexpr std::uint32_t kObject = 0x00910000;
constexpr std::uint32_t kCompanion = 0x00920000;
constexpr std::uint32_t kPlacement = 0x00930000;
constexpr std::uint32_t kGuardBytes = 64;
constexpr std::uint8_t kGuard = 0xA5;
constexpr std::size_t kMostEntries = 64;

void guard(std::uint32_t block, std::uint32_t bytes) {
  for (std::uint32_t i = 0; i < kGuardBytes; ++i) {
    wr8(block - kGuardBytes + i, kGuard);
    wr8(block + bytes + i, kGuard);
  }
  for (std::uint32_t i = 0; i < bytes; ++i) wr8(block + i, 0);
}

void check_guard(std::uint32_t block, std::uint32_t bytes) {
  for (std::uint32_t i = 0; i < kGuardBytes; ++i)
    if (rd8(block - kGuardBytes + i) != kGuard || rd8(block + bytes + i) != kGuard)
      fail("a write beside a record", block);
}

std::optional<std::int32_t> take_i32(FuzzInput& input) {
  const std::span<const std::uint8_t> bytes = input.take_bytes(4);
  if (bytes.size() < 4) return std::nullopt;
  return static_cast<std::int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                   static_cast<std::uint32_t>(bytes[3]) << 24);
}

// The load as the saved game's section is read: a short entry ends it, and
// its record stays off the list.
void load_records(FuzzInput& input) {
  for (std::size_t entry = 0; entry < kMostEntries; ++entry) {
    const std::optional<std::int32_t> kind = take_i32(input);
    const std::optional<PoolKindInfo> info = kind ? pool_kind_info(*kind) : std::nullopt;
    if (!info || info->kind == PoolKind::trigger_save) return;
    const std::uint32_t record = game_call<GameFn::record_pool_alloc>(info->bytes, 0u);
    const std::span<const std::uint8_t> bytes = input.take_bytes(info->bytes);
    if (bytes.size() < info->bytes) return;
    guest_copy_in(record, bytes.data(), bytes.size());
    if (rds32(record + kPoolRecordKind) != *kind) continue;
    game_call<GameFn::record_pool_append>(record);
  }
}

void restore_object(std::int32_t owner) {
  guard(kObject, kObjectRecordBytes);
  guard(kCompanion, kCompanionBytes);
  wr32(kObject + kObjectId, static_cast<std::uint32_t>(owner));
  wr32(kObject + kObjectCompanion, kCompanion);
  game_call<GameFn::object_restore_state>(kObject);
  game_call<GameFn::object_restore_companion>(kObject);
  if (rd8(kObject + kObjectName + kObjectNameBytes - 1) != 0) fail("a name without its end", owner);
  game_call<GameFn::object_has_state_save>(owner);
  game_call<GameFn::object_ext8_value>(owner);
  game_call_address(guest_address_of(GameFn::object_ext8_compare), owner, 0);
  wr32(kObject + kObjectChanges, 0x23);
  wr32(kCompanion + kCompanionFlags, 4);
  game_call<GameFn::object_commit_changes>(kObject);
  game_call<GameFn::object_ext8_add>(kObject, rd8(kObject + kObjectScene));
  check_guard(kObject, kObjectRecordBytes);
  check_guard(kCompanion, kCompanionBytes);

  guard(kPlacement, kPlacementBytes);
  wr16(kPlacement + kPlacementId, static_cast<std::uint16_t>(owner));
  game_call<GameFn::object_ext16_restore>(kPlacement);
  game_call<GameFn::object_ext16_save>(kPlacement);
  game_call<GameFn::object_has_ext16>(owner);
  check_guard(kPlacement, kPlacementBytes);
}

std::vector<std::uint32_t> listed_records() {
  std::vector<std::uint32_t> records;
  for (std::uint32_t record = rd32(kPoolRecords); record != 0;
       record = rd32(record + kPoolRecordNext))
    records.push_back(record);
  return records;
}

// Each call passes at least one record, and a walk already at its end gives
// its -1 at once.
void walk_moved_objects(std::int32_t value, std::int32_t location) {
  const std::size_t records = listed_records().size();
  for (std::size_t call = 0; call <= records; ++call)
    if (game_call<GameFn::object_ext8_next>(value, location) == 0xFFFFFFFF) return;
  fail("a walk without its end", static_cast<std::uint32_t>(value));
}

}  // namespace

FUZZ_TARGET(pool_records_fuzz)(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  reset_game_machine();
  reset_world_resources();
  for (const std::uint32_t global : {kPoolRecords, kPoolBlocks, kExt8Cursor, kCurrentLocationScenes})
    wr32(global, 0);
  wr8(kExt8WalkEnded, 0);
  wr32(kCurrentLocation, kLocation);
  wr32(kLocation + kLocationNumber,
       static_cast<std::uint32_t>(static_cast<std::int16_t>(input.take_u16())));
  load_records(input);

  for (const std::uint32_t record : listed_records())
    restore_object(rds32(record + kPoolRecordOwner));
  for (const std::uint32_t record : listed_records())
    if (rds32(record + kPoolRecordKind) == static_cast<std::int32_t>(PoolKind::ext8))
      walk_moved_objects(rds32(record + kExt8Value), rds32(record + kPoolRecordLocation));
  return 0;
}
