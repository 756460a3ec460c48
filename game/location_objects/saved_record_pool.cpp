#include "game/location_objects/saved_record_pool.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/shell/own_debug_line.h"
#include "game/shell/saved_game_check.h"
#include "game/location_objects/pool_records.h"
#include "game/location_objects/record_pool.h"
#include "game/location_objects/saved_chunk_bound.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int32_t kPoolSectionEnd = -1;
constexpr std::int32_t kPoolSectionRead = 0;
constexpr std::int32_t kPoolSectionDamaged = -1;

// Debug lines of the game's data: a record written (with its owner), and a
// section that does not start with its mark.
constexpr std::uint32_t kPoolRecordSavedLine = 0x500DA5;
constexpr std::uint32_t kNoPoolMarkLine = 0x500DC5;

// The kinds that travel, with the name text that a load hands to
// `record_pool_alloc` for each.
struct SavedPoolKind {
  PoolKind kind;
  std::uint32_t name;
};
constexpr SavedPoolKind kSavedPoolKinds[] = {
    {PoolKind::short_save, 0x500DEB}, {PoolKind::full_save, 0x500DE2},
    {PoolKind::companion_save, 0x500DF5}, {PoolKind::ext8, 0x500DFF},
    {PoolKind::ext16, 0x500E09},
};

std::optional<SavedPoolKind> saved_pool_kind(std::int32_t kind) {
  for (const SavedPoolKind& saved : kSavedPoolKinds)
    if (static_cast<std::int32_t>(saved.kind) == kind) return saved;
  return std::nullopt;
}

std::nullopt_t pool_section_damaged(std::string_view line) {
  debug_line_of_own_format(line);
  return std::nullopt;
}

// A section as read: the clock and the records (each its bytes, header
// included), in their saved order.
struct SavedPool {
  std::uint32_t clock;
  std::vector<SavedBytes> records;
};

std::optional<SavedPool> read_pool_section(SavedChunkReader& in) {
  if (in.word() != kPoolSectionMark) {
    game_call<GameFn::debug_printf>(kNoPoolMarkLine);
    return std::nullopt;
  }
  const std::optional<std::uint32_t> clock = in.word();
  if (!clock) return pool_section_damaged("record pool: no clock\n");
  SavedPool pool{*clock, {}};
  for (;;) {
    const std::optional<std::uint32_t> word = in.word();
    if (!word) return pool_section_damaged("record pool: cut before its end mark\n");
    const auto kind = static_cast<std::int32_t>(*word);
    if (kind == kPoolSectionEnd) return pool;
    const std::optional<SavedPoolKind> saved = saved_pool_kind(kind);
    if (!saved) return pool_section_damaged("record pool: unknown record kind\n");
    std::optional<SavedBytes> record = in.saved_bytes(pool_record_bytes(saved->kind));
    if (!record) return pool_section_damaged("record pool: record cut\n");
    // A record listed under another kind than its size would be read and
    // written past its end by the pool's users.
    if (static_cast<std::int32_t>(saved_word(*record, kPoolRecordKind)) != kind)
      return pool_section_damaged("record pool: record of another kind\n");
    pool.records.push_back(std::move(*record));
  }
}

// The clock goes back to the saved one and the pool is rebuilt from the
// records, after the old pool is freed.
void apply_saved_pool(const SavedPool& pool) {
  wr32(kGameClock, pool.clock);
  if (rd32(kPoolRecords) != 0) game_call<GameFn::object_pools_free>();
  std::uint32_t last = 0;
  for (const SavedBytes& saved : pool.records) {
    const auto kind = static_cast<std::int32_t>(saved_word(saved, kPoolRecordKind));
    const auto bytes = static_cast<std::uint32_t>(saved.size());
    const std::uint32_t record =
        game_call<GameFn::record_pool_alloc>(bytes, saved_pool_kind(kind)->name);
    guest_copy_in(record, saved.data(), bytes);
    wr32(record + kPoolRecordNext, 0);
    wr32(last != 0 ? last + kPoolRecordNext : kPoolRecords, record);
    last = record;
  }
}

}  // namespace

void record_pool_save(std::uint32_t stream) {
  write_chunk_word(stream, kPoolSectionMark);
  write_chunk_word(stream, rd32(kGameClock));
  for (std::uint32_t record = rd32(kPoolRecords); record != 0;
       record = rd32(record + kPoolRecordNext)) {
    const std::int32_t kind = rds32(record + kPoolRecordKind);
    const std::optional<SavedPoolKind> saved = saved_pool_kind(kind);
    if (!saved) continue;
    game_call<GameFn::debug_printf>(kPoolRecordSavedLine, rd32(record + kPoolRecordOwner));
    write_chunk_word(stream, static_cast<std::uint32_t>(kind));
    game_call<GameFn::fwrite>(record, pool_record_bytes(saved->kind), 1u, stream);
  }
  write_chunk_word(stream, static_cast<std::uint32_t>(kPoolSectionEnd));
}

std::int32_t record_pool_load(std::uint32_t stream) {
  SavedChunkReader in(stream);
  const std::optional<SavedPool> pool = read_pool_section(in);
  if (!pool) return kPoolSectionDamaged;
  if (!saved_game_checking()) apply_saved_pool(*pool);
  return kPoolSectionRead;
}
