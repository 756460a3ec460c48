#include "game/locations/area_flag_chunk.h"

#include "game/binding/game_function.h"
#include "game/records/walk_area_records.h"
#include "game/shell/node_pool.h"
#include "game/shell/saved_game_check.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kEndMark = 0xFFFFFFFF;
constexpr std::uint32_t kChunkWordBytes = 4;
// A record holds its header and its three zero bytes at least: the record of
// a view whose area table is empty has no enabled bytes.
constexpr std::uint32_t kShortestRecord = AreaFlagRecord::kBytesBesideAreas;
// The allocation of a record read: its kind and source-file texts and line.
constexpr std::uint32_t kReadRecordKind = 0x4F4874;
constexpr std::uint32_t kReadRecordSource = 0x4F485D;
constexpr std::uint32_t kReadRecordLine = 1066;

constexpr std::int32_t kChunkDone = 1;
constexpr std::int32_t kChunkFailed = -1;

bool write_item(std::uint32_t stream, std::uint32_t address, std::uint32_t bytes) {
  return game_call<GameFn::fwrite>(address, bytes, 1u, stream) == 1;
}

bool read_item(std::uint32_t stream, std::uint32_t address, std::uint32_t bytes) {
  return game_call<GameFn::fread>(address, bytes, 1u, stream) == 1;
}

std::int32_t write_records(std::uint32_t stream) {
  GuestFrame word(kChunkWordBytes);
  for (std::uint32_t node = area_flag_records().get(); node != 0;
       node = rd32(node + kListNodeNext)) {
    const AreaFlagRecord record(rd32(node + kListNodeData));
    const std::uint32_t bytes =
        static_cast<std::uint32_t>(record.area_count().get()) + AreaFlagRecord::kBytesBesideAreas;
    wr32(word.address(), bytes);
    if (!write_item(stream, word.address(), kChunkWordBytes) ||
        !write_item(stream, record.address(), bytes))
      return kChunkFailed;
  }
  wr32(word.address(), kEndMark);
  return write_item(stream, word.address(), kChunkWordBytes) ? kChunkDone : kChunkFailed;
}

void free_read_record(std::uint32_t block) {
  game_call<GameFn::mem_free>(block, kReadRecordSource, kReadRecordLine);
}

// Frees the records of a list and its nodes.
void destroy_records(std::uint32_t records) {
  game_call<GameFn::list_destroy>(records, guest_address_of(GameFn::mem_free));
}

// Whether a record of `bytes` bytes holds as many as its area count tells.
bool record_fills_its_bytes(const AreaFlagRecord& record, std::uint32_t bytes) {
  return std::uint64_t{static_cast<std::uint32_t>(record.area_count().get())} +
             AreaFlagRecord::kBytesBesideAreas ==
         bytes;
}

// Checks a record of `bytes` bytes without keeping it.
bool check_record(std::uint32_t stream, std::uint32_t bytes) {
  const GuestFrame header(AreaFlagRecord::kHeaderBytes);
  return read_item(stream, header.address(), AreaFlagRecord::kHeaderBytes) &&
         record_fills_its_bytes(AreaFlagRecord(header.address()), bytes) &&
         pass_over_saved_bytes(stream, bytes - AreaFlagRecord::kHeaderBytes);
}

// Reads a record of `bytes` bytes into a new block at the end of `records`.
bool append_record(std::uint32_t stream, std::uint32_t bytes, std::uint32_t& records) {
  const std::uint32_t block =
      game_call<GameFn::mem_alloc>(bytes, kReadRecordKind, kReadRecordSource, kReadRecordLine);
  if (block == 0) return false;
  if (!read_item(stream, block, bytes) || !record_fills_its_bytes(AreaFlagRecord(block), bytes)) {
    free_read_record(block);
    return false;
  }
  records = game_call<GameFn::list_append>(records, block);
  return true;
}

// Reads the records of a chunk of `size` bytes onto the end of `records`
// (only checking them in a load's checking pass); every count and record
// must lie inside it, each record's count must be its area count plus the
// bytes beside the areas, and the end mark must close the chunk.
bool read_chunk_records(std::uint32_t stream, std::int64_t size, std::uint32_t& records) {
  GuestFrame word(kChunkWordBytes);
  std::int64_t left = size;
  while (true) {
    if (left < kChunkWordBytes || !read_item(stream, word.address(), kChunkWordBytes)) return false;
    left -= kChunkWordBytes;
    const std::uint32_t bytes = rd32(word.address());
    if (bytes == kEndMark) return left == 0;
    if (bytes < kShortestRecord || bytes > left) return false;
    if (!(saved_game_checking() ? check_record(stream, bytes)
                                : append_record(stream, bytes, records)))
      return false;
    left -= bytes;
  }
}

// The records of a whole chunk replace the list; a damaged chunk leaves the
// list of the running game as it was.
std::int32_t read_records(std::uint32_t stream, std::int64_t size) {
  std::uint32_t records = 0;
  if (!read_chunk_records(stream, size, records)) {
    destroy_records(records);
    return kChunkFailed;
  }
  if (saved_game_checking()) return kChunkDone;
  destroy_records(area_flag_records().get());
  area_flag_records().set(records);
  return kChunkDone;
}

}  // namespace

std::int32_t serialize_area_flags(std::uint32_t stream, std::int32_t size) {
  if (size == 0) return write_records(stream);
  return read_records(stream, size);
}
