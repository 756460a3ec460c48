#include "game/location_objects/record_pool.h"

#include <optional>

#include "game/binding/game_function.h"
#include "game/shell/message_end.h"
#include "game/shell/node_pool.h"
#include "game/records/location_record.h"
#include "game/location_objects/pool_records.h"
#include "game/location_objects/record_fields.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr RecordAllocation kBlockAllocation{
    kPoolBlockHeaderBytes + kPoolBlockDataBytes,
    0x500D2B,
    0x500D18,
    126,
    {0x500D4F, 0x500D34, 0x500D66, 0x500D53, 127, 0x500D8A}};

// A record is carved from the head block only when this many bytes of its
// data area are left behind it.
constexpr std::int32_t kBlockMargin = 4;

// Debug lines of the game's data: the first record listed, a record listed
// behind others, and an unlink of a record that is not listed.
constexpr std::uint32_t kFirstRecordLine = 0x500EB4;
constexpr std::uint32_t kAppendedLine = 0x500EC8;
constexpr std::uint32_t kNotListedLine = 0x500ED5;

std::uint32_t next_record(std::uint32_t record) { return rd32(record + kPoolRecordNext); }

std::uint32_t new_block() {
  const std::uint32_t block = allocate_record(GameFn::record_pool_alloc, kBlockAllocation);
  wr32(block + kPoolBlockCapacity, kPoolBlockDataBytes);
  wr32(block + kPoolBlockUsed, 0);
  wr32(block + kPoolBlockData, block + kPoolBlockHeaderBytes);
  wr32(kPoolBlocks, game_call<GameFn::list_push>(rd32(kPoolBlocks), block));
  return block;
}

bool has_room(std::uint32_t block, std::uint32_t size) {
  return static_cast<std::int32_t>(size) + kBlockMargin + rds32(block + kPoolBlockUsed) <
         rds32(block + kPoolBlockCapacity);
}

bool record_matches(std::uint32_t record, std::int32_t owner, std::int32_t kind) {
  if (rds32(record + kPoolRecordKind) != kind || rds32(record + kPoolRecordOwner) != owner)
    return false;
  const std::optional<PoolKindInfo> info = pool_kind_info(kind);
  if (!info) return false;
  return !info->location_bound || rd32(record + kPoolRecordLocation) ==
                                      rd32(current_location() + kLocationNumber);
}

}  // namespace

std::uint32_t record_pool_alloc(std::uint32_t size, std::uint32_t /*name*/) {
  // No block could hold more; a signed reading of such a size would move the
  // carving point back into records already handed out.
  if (size > kPoolBlockDataBytes)
    fail_with_message(GameFn::record_pool_alloc, "Record pool request larger than a block",
                      "%s: %u bytes\n", size);
  // Only the head block is tried; the rest of an older block stays unused.
  const std::uint32_t head = rd32(kPoolBlocks);
  std::uint32_t block = head != 0 ? rd32(head + kListNodeData) : 0;
  if (head == 0 || !has_room(block, size)) block = new_block();
  const std::uint32_t used = rd32(block + kPoolBlockUsed);
  wr32(block + kPoolBlockUsed, used + size);
  return rd32(block + kPoolBlockData) + used;
}

void record_pool_append(std::uint32_t record) {
  std::uint32_t last = rd32(kPoolRecords);
  if (last == 0) {
    game_call<GameFn::debug_printf>(kFirstRecordLine);
    wr32(kPoolRecords, record);
    wr32(record + kPoolRecordNext, 0);
    return;
  }
  while (next_record(last) != 0) last = next_record(last);
  wr32(last + kPoolRecordNext, record);
  wr32(record + kPoolRecordNext, 0);
  game_call<GameFn::debug_printf>(kAppendedLine);
}

void record_pool_unlink(std::uint32_t record) {
  const std::uint32_t head = rd32(kPoolRecords);
  if (head == 0) return;
  if (head == record) {
    wr32(kPoolRecords, next_record(record));
    wr32(record + kPoolRecordNext, 0);
    return;
  }
  for (std::uint32_t previous = head; next_record(previous) != 0; previous = next_record(previous)) {
    if (next_record(previous) == record) {
      wr32(previous + kPoolRecordNext, next_record(record));
      return;
    }
  }
  game_call<GameFn::debug_printf>(kNotListedLine);
}

std::uint32_t record_pool_find(std::int32_t owner, std::int32_t kind) {
  for (std::uint32_t record = rd32(kPoolRecords); record != 0; record = next_record(record))
    if (record_matches(record, owner, kind)) return record;
  return 0;
}

void object_pools_free() {
  if (rd32(kPoolRecords) == 0) return;
  game_call<GameFn::list_destroy>(rd32(kPoolBlocks), guest_address_of(GameFn::mem_free));
  wr32(kPoolRecords, 0);
  wr32(kPoolBlocks, 0);
  // The walk over kind-8 records must not go on inside a freed block.
  wr32(kExt8Cursor, 0);
  wr8(kExt8WalkEnded, 0);
}

std::uint32_t find_pool_record(std::int32_t owner, PoolKind kind) {
  return game_call<GameFn::record_pool_find>(owner, static_cast<std::int32_t>(kind));
}

std::uint32_t new_pool_record(std::int32_t owner, PoolKind kind, std::uint32_t name) {
  const std::uint32_t record = game_call<GameFn::record_pool_alloc>(pool_record_bytes(kind), name);
  wr32(record + kPoolRecordOwner, static_cast<std::uint32_t>(owner));
  wr32(record + kPoolRecordKind, static_cast<std::uint32_t>(kind));
  game_call<GameFn::record_pool_append>(record);
  return record;
}

std::uint32_t pool_record_of(std::int32_t owner, PoolKind kind, std::uint32_t name) {
  const std::uint32_t record = find_pool_record(owner, kind);
  return record != 0 ? record : new_pool_record(owner, kind, name);
}
