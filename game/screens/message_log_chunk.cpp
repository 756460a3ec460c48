// The log's chunk of a saved game: a 0 byte, then per entry, newest first,
// its size word S and S bytes: the record's header (with its event body) as
// it lies in memory, then its first text and, when the record has a second
// text pointer, the second text, each with its NUL.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/screens/message_log.h"
#include "game/shell/memory.h"
#include "game/shell/node_pool.h"
#include "game/shell/saved_game_check.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int32_t kLogChunkDone = 1;
constexpr std::int32_t kLogChunkFailed = -1;
constexpr std::uint32_t kLogChunkMark = 0;
constexpr std::uint32_t kLogSizeBytes = 4;
constexpr std::int32_t kWriteFailed = -1;
// The allocation's kind text of a record read from a chunk.
constexpr std::uint32_t kReadMessageKind = 0x4F70B6;

bool write_log_bytes(std::uint32_t stream, std::uint32_t address, std::uint32_t bytes) {
  return game_call<GameFn::fwrite>(address, bytes, 1u, stream) == 1;
}

bool read_bytes(std::uint32_t stream, std::uint32_t address, std::uint32_t bytes) {
  return game_call<GameFn::fread>(address, bytes, 1u, stream) == 1;
}

bool write_text(std::uint32_t stream, std::uint32_t text) {
  return static_cast<std::int32_t>(game_call<GameFn::fputs>(text, stream)) != kWriteFailed &&
         static_cast<std::int32_t>(game_call<GameFn::fputc>(0u, stream)) != kWriteFailed;
}

bool write_record(std::uint32_t stream, const MessageRecord& record) {
  const std::uint32_t header = record.header_bytes();
  const std::uint32_t second = record.second_text().get();
  std::uint32_t texts = game_call<GameFn::strlen>(record.first_text().get()) + 1;
  if (second != 0) texts += game_call<GameFn::strlen>(second) + 1;
  const GuestFrame size(kLogSizeBytes);
  wr32(size.address(), header + texts);
  return write_log_bytes(stream, size.address(), kLogSizeBytes) &&
         write_log_bytes(stream, record.address(), header) &&
         write_text(stream, record.first_text().get()) &&
         (second == 0 || write_text(stream, second));
}

std::int32_t write_log(std::uint32_t stream) {
  if (static_cast<std::int32_t>(game_call<GameFn::fputc>(kLogChunkMark, stream)) == kWriteFailed)
    return kLogChunkFailed;
  for (std::uint32_t node = kMessageLog.get(); node != 0; node = rd32(node + kListNodeNext))
    if (!write_record(stream, MessageRecord(rd32(node + kListNodeData)))) return kLogChunkFailed;
  return kLogChunkDone;
}

void free_message_record(std::uint32_t block) {
  game_call<GameFn::mem_free>(block, kNoSourceFile, kNoSourceLine);
}

void destroy_log(std::uint32_t log) {
  game_call<GameFn::list_destroy>(log, guest_address_of(GameFn::mem_free));
}

// A saved record holds its header, then its texts, each ended by a NUL:
// the first text, and the second when its header has a second text pointer.
// The header's size and the number of texts come from its first bytes.
std::uint32_t saved_text_count(const MessageRecord& header) {
  return header.second_text().get() != 0 ? 2 : 1;
}

// Whether a record of `bytes` bytes has room for its header and a text.
bool holds_header(const MessageRecord& header, std::uint32_t bytes) {
  return bytes >= header.header_bytes() + 2;
}

std::uint32_t count_nuls(std::uint32_t address, std::uint32_t bytes) {
  std::uint32_t nuls = 0;
  for (std::uint32_t i = 0; i < bytes; ++i)
    if (rd8(address + i) == 0) ++nuls;
  return nuls;
}

// Checks the next record of `bytes` bytes (at least the common header's)
// without keeping it: its texts pass through a small buffer.
bool check_saved_record(std::uint32_t stream, std::uint32_t bytes) {
  constexpr std::uint32_t kPieceBytes = 256;
  const GuestFrame piece(kPieceBytes);
  if (!read_bytes(stream, piece.address(), MessageRecord::kHeaderBytes)) return false;
  const MessageRecord header(piece.address());
  const std::uint32_t texts_needed = saved_text_count(header);
  const std::uint32_t header_bytes = header.header_bytes();
  if (!holds_header(header, bytes) ||
      !pass_over_saved_bytes(stream, header_bytes - MessageRecord::kHeaderBytes))
    return false;
  // The pieces read over the header's bytes from here on.
  std::uint32_t nuls = 0;
  for (std::uint32_t left = bytes - header_bytes; left != 0;) {
    const std::uint32_t part = std::min(left, kPieceBytes);
    if (!read_bytes(stream, piece.address(), part)) return false;
    nuls += count_nuls(piece.address(), part);
    left -= part;
  }
  return nuls >= texts_needed;
}

// Makes the text pointers of a record of `bytes` bytes just read point into
// it and clears the pointers that were only valid in the saved game. False
// when its header and the NUL of each of its texts do not lie inside it.
bool settle_record(const MessageRecord& record, std::uint32_t bytes) {
  if (!holds_header(record, bytes)) return false;
  const std::uint32_t first = record.address() + record.header_bytes();
  const std::uint32_t text_bytes = bytes - record.header_bytes();
  if (count_nuls(first, text_bytes) < saved_text_count(record)) return false;
  record.first_text().set(first);
  if (record.second_text().get() != 0)
    record.second_text().set(first + guest_text_length(first, text_bytes) + 1);
  record.second_text_copy().set(0);
  record.first_text_copy().set(0);
  record.attachment().set(0);
  return true;
}

// Reads the next record of `bytes` bytes into a block of its own; 0 when it
// cannot be allocated, read or made whole.
std::uint32_t read_message_record(std::uint32_t stream, std::uint32_t bytes) {
  const std::uint32_t block =
      game_call<GameFn::mem_alloc>(bytes, kReadMessageKind, kNoSourceFile, kNoSourceLine);
  if (block == 0) return 0;
  if (!read_bytes(stream, block, bytes) || !settle_record(MessageRecord(block), bytes)) {
    free_message_record(block);
    return 0;
  }
  return block;
}

// Reads the entries of a chunk of `size` bytes, its mark already read, onto
// the end of `log` (in a load's checking pass only checking them, without
// allocating or freeing anything): every
// size word and entry must lie inside the chunk and the entries must fill it.
bool read_entries(std::uint32_t stream, std::int64_t size, std::uint32_t& log) {
  const GuestFrame word(kLogSizeBytes);
  for (std::int64_t left = size; left != 0;) {
    if (left < kLogSizeBytes || !read_bytes(stream, word.address(), kLogSizeBytes)) return false;
    left -= kLogSizeBytes;
    const std::uint32_t bytes = rd32(word.address());
    if (bytes < MessageRecord::kHeaderBytes + 2 || bytes > left) return false;
    if (saved_game_checking()) {
      if (!check_saved_record(stream, bytes)) return false;
    } else {
      const std::uint32_t record = read_message_record(stream, bytes);
      if (record == 0) return false;
      log = game_call<GameFn::list_append>(log, record);
    }
    left -= bytes;
  }
  return true;
}

// The entries of a whole chunk replace the log; a damaged chunk leaves the
// running log as it was.
std::int32_t read_log(std::uint32_t stream, std::int64_t size) {
  if (static_cast<std::int32_t>(game_call<GameFn::fgetc>(stream)) !=
      static_cast<std::int32_t>(kLogChunkMark))
    return kLogChunkFailed;
  std::uint32_t log = 0;
  if (!read_entries(stream, size - 1, log)) {
    destroy_log(log);
    return kLogChunkFailed;
  }
  if (saved_game_checking()) return kLogChunkDone;
  destroy_log(kMessageLog.get());
  kMessageLog.set(log);
  return kLogChunkDone;
}

}  // namespace

std::int32_t message_log_serialize(std::uint32_t stream, std::int32_t size) {
  if (size == 0) return write_log(stream);
  if (size < 0) return kLogChunkFailed;
  return read_log(stream, size);
}
