#include "game/scripts/dialogue_chunk.h"

#include <array>
#include <cstdint>
#include <optional>

#include "game/binding/game_function.h"
#include "game/scripts/dialogue_records.h"
#include "game/scripts/dialogue_tables.h"
#include "game/shell/assertion_end.h"
#include "game/shell/grow_array.h"
#include "game/shell/memory.h"
#include "game/shell/node_pool.h"
#include "game/shell/saved_game_check.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int32_t kDialogueChunkDone = 0;
constexpr std::int32_t kDialogueChunkFailed = -1;
constexpr std::int32_t kDialogueChunkMark = 0;
constexpr std::uint32_t kDialogueChunkWordBytes = 4;
constexpr std::uint32_t kDialogueAllocationExitCode = 0;

// The three tables in the chunk's order, with the game's end when a table
// read from a chunk cannot be allocated.
struct ChunkTable {
  DialogueTable table;
  std::uint32_t element_bytes;
  AssertionFailure no_memory;
};
constexpr std::size_t kChunkTableCount = 3;
constexpr std::size_t kScriptTableIndex = 0;
constexpr std::size_t kNodePoolIndex = 1;
constexpr std::size_t kStatePoolIndex = 2;
constexpr std::array<ChunkTable, kChunkTableCount> kChunkTables = {{
    {kDialogueScriptTable,
     DialogueScriptEntry::kBytes,
     {0x4FDE3C, 0x4FDE35, 0x4FDE57, 0x4FDE40, 1352, 0x4FDE7B}},
    {kDialogueNodePool,
     DialogueNode::kBytes,
     {0x4FDEA7, 0x4FDEA0, 0x4FDEC2, 0x4FDEAB, 1362, 0x4FDEE6}},
    {kDialogueStatePool, 1, {0x4FDF12, 0x4FDF0B, 0x4FDF2D, 0x4FDF16, 1368, 0x4FDF51}},
}};
constexpr AssertionFailure kNoHistoryMemory{0x4FDF7D, 0x4FDF76, 0x4FDF98,
                                            0x4FDF81, 1387,     0x4FDFBC};
// A history block holds its own length word.
constexpr std::uint32_t kShortestHistoryBlock = 4;

std::uint32_t voice_name(std::uint32_t index) { return rd32(kVoiceNameTable + 4 * index); }

// ---- Writing

class DialogueChunkWriter {
 public:
  explicit DialogueChunkWriter(std::uint32_t stream) : stream_(stream) {}

  bool ok() const { return ok_; }
  void bytes(std::uint32_t address, std::uint32_t count) {
    if (ok_ && count != 0)
      ok_ = game_call<GameFn::fwrite>(address, count, 1u, stream_) == 1;
  }
  void word(std::uint32_t value) {
    GuestFrame word(kDialogueChunkWordBytes);
    wr32(word.address(), value);
    bytes(word.address(), kDialogueChunkWordBytes);
  }

 private:
  std::uint32_t stream_;
  bool ok_ = true;
};

std::int32_t write_dialogue_chunk(std::uint32_t stream) {
  if (game_call<GameFn::fputc>(kDialogueChunkMark, stream) != kDialogueChunkMark)
    return kDialogueChunkFailed;
  DialogueChunkWriter out(stream);
  for (const ChunkTable& chunk : kChunkTables) {
    out.word(chunk.table.count.get());
    out.word(chunk.table.capacity.get());
  }
  for (const ChunkTable& chunk : kChunkTables)
    out.bytes(chunk.table.block.get(), chunk.table.count.get() * chunk.element_bytes);

  const std::uint32_t history = rd32(kDialogueHistory);
  out.word(game_call<GameFn::list_length>(history));
  for (std::uint32_t node = history; node != 0; node = rd32(node + kListNodeNext)) {
    const std::uint32_t block = rd32(node + kListNodeData);
    out.bytes(block, kDialogueChunkWordBytes);
    out.bytes(block, rd32(block));
  }

  GuestFrame blank(kVoiceNameBytes);
  guest_zero_range(blank.address(), kVoiceNameBytes);
  for (std::uint32_t i = 0; i < kVoiceNameCount; ++i) {
    const std::uint32_t name = voice_name(i);
    out.bytes(name != 0 ? name : blank.address(), kVoiceNameBytes);
  }
  return out.ok() ? kDialogueChunkDone : kDialogueChunkFailed;
}

// ---- Reading

// Reads from the stream within the chunk's bytes that are left.
class DialogueChunkReader {
 public:
  DialogueChunkReader(std::uint32_t stream, std::int64_t size) : stream_(stream), left_(size) {}

  std::int64_t left() const { return left_; }
  bool mark() {
    if (left_ < 1) return false;
    left_ -= 1;
    return game_call<GameFn::fgetc>(stream_) == kDialogueChunkMark;
  }
  bool bytes(std::uint32_t address, std::uint64_t count) {
    if (count == 0) return true;
    if (static_cast<std::int64_t>(count) > left_) return false;
    left_ -= static_cast<std::int64_t>(count);
    return game_call<GameFn::fread>(address, static_cast<std::uint32_t>(count), 1u, stream_) == 1;
  }
  std::optional<std::uint32_t> word() {
    GuestFrame word(kDialogueChunkWordBytes);
    if (!bytes(word.address(), kDialogueChunkWordBytes)) return std::nullopt;
    return rd32(word.address());
  }
  bool pass_over(std::uint64_t count) {
    if (static_cast<std::int64_t>(count) > left_) return false;
    left_ -= static_cast<std::int64_t>(count);
    return pass_over_saved_bytes(stream_, count);
  }

 private:
  std::uint32_t stream_;
  std::int64_t left_;
};

// What a chunk read so far holds: the new tables and history, which are
// the reader's until they replace the running game's (a checking pass
// allocates no block and keeps only the counts).
struct ReadDialogue {
  std::array<std::uint32_t, kChunkTableCount> counts{}, capacities{}, blocks{};
  std::uint32_t history = 0;

  void discard() const {
    for (const std::uint32_t block : blocks)
      if (block != 0) game_call<GameFn::mem_free>(block, kNoSourceFile, kNoSourceLine);
    game_call<GameFn::list_destroy>(history, guest_address_of(GameFn::mem_free));
  }
};

// A table's capacity lies between its count and the count and one growth
// step of `grow_array`, as a table the game grew holds it: a capacity
// beyond that is damage, and would ask for memory the chunk never held.
bool sound_capacity(std::uint32_t count, std::uint32_t capacity, std::uint32_t element_bytes) {
  const std::uint64_t growth = static_cast<std::uint32_t>(kArrayGrowthBytes) / element_bytes;
  return count <= capacity && capacity <= count + growth;
}

bool read_table_sizes(DialogueChunkReader& in, ReadDialogue& read) {
  std::uint64_t used_bytes = 0;
  for (std::size_t i = 0; i < kChunkTableCount; ++i) {
    const std::optional<std::uint32_t> count = in.word();
    const std::optional<std::uint32_t> capacity = in.word();
    const std::uint32_t element_bytes = kChunkTables[i].element_bytes;
    if (!count || !capacity || !sound_capacity(*count, *capacity, element_bytes)) return false;
    used_bytes += std::uint64_t{*count} * element_bytes;
    read.counts[i] = *count;
    read.capacities[i] = *capacity;
  }
  return used_bytes <= static_cast<std::uint64_t>(in.left());
}

// Whether element `element` of table `table` lies inside the pools read:
// a pooled entry's nodes in the node pool, a node's state bytes in the
// state pool.
bool element_fits_its_pool(std::size_t table, std::uint32_t element, const ReadDialogue& read) {
  if (table == kScriptTableIndex) {
    const DialogueScriptEntry entry(element);
    const std::int32_t nodes = entry.node_count().get();
    const std::int32_t first = entry.first_node().get();
    if (nodes < 0) return false;
    if (first == DialogueScriptEntry::kNotPooled) return true;
    return first >= 0 && std::int64_t{first} + nodes <= read.counts[kNodePoolIndex];
  }
  if (table == kNodePoolIndex) {
    const DialogueNode node(element);
    const std::int32_t states = node.state_count().get();
    const std::int32_t offset = node.state_offset().get();
    if (states < 0) return false;
    return states == 0 ||
           (offset >= 0 && std::int64_t{offset} + states <= read.counts[kStatePoolIndex]);
  }
  return true;
}

// Reads the used part of table `table` into its block, each element checked;
// a checking pass reads the elements one by one into a scratch element and
// passes over the state bytes, which need no check.
bool read_table(DialogueChunkReader& in, const ReadDialogue& read, std::size_t table) {
  const std::uint32_t element_bytes = kChunkTables[table].element_bytes;
  const std::uint32_t count = read.counts[table];
  if (saved_game_checking()) {
    if (table == kStatePoolIndex) return in.pass_over(count);
    const GuestFrame element(element_bytes);
    for (std::uint32_t i = 0; i < count; ++i)
      if (!in.bytes(element.address(), element_bytes) ||
          !element_fits_its_pool(table, element.address(), read))
        return false;
    return true;
  }
  if (!in.bytes(read.blocks[table], std::uint64_t{count} * element_bytes)) return false;
  for (std::uint32_t i = 0; i < count; ++i)
    if (!element_fits_its_pool(table, read.blocks[table] + i * element_bytes, read)) return false;
  return true;
}

bool read_tables(DialogueChunkReader& in, ReadDialogue& read) {
  if (!read_table_sizes(in, read)) return false;
  for (std::size_t i = 0; i < kChunkTableCount && !saved_game_checking(); ++i) {
    if (read.capacities[i] == 0) continue;
    const ChunkTable& chunk = kChunkTables[i];
    const std::uint32_t block = game_call<GameFn::mem_alloc>(
        read.capacities[i] * chunk.element_bytes, kNoAllocationKind, kNoSourceFile, kNoSourceLine);
    if (block == 0)
      fail_assertion(GameFn::dialogue_tables_serialize, kDialogueAllocationExitCode,
                     chunk.no_memory);
    read.blocks[i] = block;
  }
  for (std::size_t i = 0; i < kChunkTableCount; ++i)
    if (!read_table(in, read, i)) return false;
  return true;
}

// Reads a history block of `length` bytes, which begins with its length,
// onto the end of the history read; a checking pass only checks it.
bool read_history_block(DialogueChunkReader& in, std::uint32_t length, ReadDialogue& read) {
  if (saved_game_checking())
    return in.word() == length && in.pass_over(length - kShortestHistoryBlock);
  const std::uint32_t block =
      game_call<GameFn::mem_alloc>(length, kNoAllocationKind, kNoSourceFile, kNoSourceLine);
  if (block == 0)
    fail_assertion(GameFn::dialogue_tables_serialize, kDialogueAllocationExitCode,
                   kNoHistoryMemory);
  read.history = game_call<GameFn::list_append>(read.history, block);
  return in.bytes(block, length) && rd32(block) == length;
}

bool read_history(DialogueChunkReader& in, ReadDialogue& read) {
  const std::optional<std::uint32_t> blocks = in.word();
  if (!blocks) return false;
  for (std::uint32_t i = 0; i < *blocks; ++i) {
    const std::optional<std::uint32_t> length = in.word();
    if (!length || *length < kShortestHistoryBlock || *length > in.left() ||
        !read_history_block(in, *length, read))
      return false;
  }
  return true;
}

// The running game's dialogue state replaced by what was read. Pointers in
// the records mean nothing after a load: a pooled entry's node array and a
// node's state bytes are set again from their index and offset, an entry
// that was not pooled loads its script afresh, and no node has lines loaded.
void replace_dialogue_state(const ReadDialogue& read, std::uint32_t voice_names) {
  for (std::size_t i = 0; i < kChunkTableCount; ++i) {
    const DialogueTable& table = kChunkTables[i].table;
    if (const std::uint32_t old = table.block.get(); old != 0)
      game_call<GameFn::mem_free>(old, kNoSourceFile, kNoSourceLine);
    table.capacity.set(read.capacities[i]);
    table.count.set(read.counts[i]);
    table.block.set(read.blocks[i]);
  }
  for (std::uint32_t i = 0; i < read.counts[kNodePoolIndex]; ++i) {
    const DialogueNode node(read.blocks[kNodePoolIndex] + i * DialogueNode::kBytes);
    if (read.capacities[kStatePoolIndex] != 0) dialogue_pooled_node_states(node);
    node.lines().set(0);
  }
  for (std::uint32_t i = 0; i < read.counts[kScriptTableIndex]; ++i) {
    const DialogueScriptEntry entry(read.blocks[kScriptTableIndex] + i * DialogueScriptEntry::kBytes);
    if (entry.first_node().get() == DialogueScriptEntry::kNotPooled) {
      entry.node_count().set(0);
      entry.nodes().set(0);
    } else {
      dialogue_entry_nodes(entry);
    }
  }
  game_call<GameFn::list_destroy>(rd32(kDialogueHistory), guest_address_of(GameFn::mem_free));
  wr32(kDialogueHistory, read.history);
  for (std::uint32_t i = 0; i < kVoiceNameCount; ++i)
    if (const std::uint32_t name = voice_name(i); name != 0)
      game_call<GameFn::memcpy>(name, voice_names + i * kVoiceNameBytes, kVoiceNameBytes);
}

std::int32_t read_dialogue_chunk(std::uint32_t stream, std::int64_t size) {
  DialogueChunkReader in(stream, size);
  if (!in.mark()) return kDialogueChunkFailed;
  ReadDialogue read;
  GuestFrame voice_names(kVoiceNameCount * kVoiceNameBytes);
  if (!read_tables(in, read) || !read_history(in, read) ||
      !in.bytes(voice_names.address(), kVoiceNameCount * kVoiceNameBytes) || in.left() != 0) {
    read.discard();
    return kDialogueChunkFailed;
  }
  if (saved_game_checking()) return kDialogueChunkDone;
  replace_dialogue_state(read, voice_names.address());
  return kDialogueChunkDone;
}

}  // namespace

std::int32_t dialogue_tables_serialize(std::uint32_t stream, std::int32_t size) {
  if (size == 0) return write_dialogue_chunk(stream);
  return read_dialogue_chunk(stream, size);
}
