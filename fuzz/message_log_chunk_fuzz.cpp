// The message log's chunk of a saved game, read from a file through the
// library's stream, first by a load's checking pass and then by its applying
// pass: the chunk may be refused, but a refusal must come from both passes
// and leave the running log as it was, the reader may neither pass the
// chunk's end nor write outside a block, and every record it keeps holds its
// texts, each ended inside it, with the saved game's stale pointers cleared.
// Input: the chunk.
#include <cstdint>
#include <fstream>

#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "game/binding/game_function.h"
#include "game/screens/message_log.h"
#include "game/shell/node_pool.h"
#include "game/shell/saved_game_check.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr std::uint32_t kRunningLog = 0x00900000;

struct ChunkRead {
  std::int32_t result;
  std::int32_t position;
};

ChunkRead read_chunk(std::size_t size) {
  const std::uint32_t stream =
      game_call<GameFn::fopen>(guest_text_copy("C:\\LOG.DAT"), guest_text_copy("rb"));
  if (stream == 0) fail("the chunk's file does not open");
  const auto result = static_cast<std::int32_t>(
      game_call<GameFn::message_log_serialize>(stream, static_cast<std::uint32_t>(size)));
  const auto position = static_cast<std::int32_t>(game_call<GameFn::ftell>(stream));
  game_call<GameFn::fclose>(stream);
  if (position > static_cast<std::int32_t>(size)) fail("the reader passed the chunk's end");
  if (result == 1 && position != static_cast<std::int32_t>(size))
    fail("the reader took a chunk that it did not read to its end");
  if (result != 1 && result != -1)
    fail("a result other than 1 or -1", static_cast<std::uint32_t>(result));
  return {result, position};
}

// The block of the guarded heap that holds `address`, or none.
const HeapBlock* block_holding(std::uint32_t address) {
  for (const HeapBlock& block : g_shell_fakes.blocks)
    if (!block.freed && address >= block.address && address - block.address < block.size)
      return &block;
  return nullptr;
}

// The text at `address` ends inside the block that holds it.
bool text_ends_inside(std::uint32_t address, const HeapBlock& block) {
  for (std::uint32_t at = address; at < block.address + block.size; ++at)
    if (rd8(at) == 0) return true;
  return false;
}

void check_kept_records() {
  for (std::uint32_t node = kMessageLog.get(); node != 0; node = rd32(node + kListNodeNext)) {
    const MessageRecord record(rd32(node + kListNodeData));
    const HeapBlock* block = block_holding(record.address());
    if (block == nullptr || block->address != record.address()) fail("a record outside its block");
    if (record.first_text().get() != record.address() + record.header_bytes())
      fail("a first text not behind the header");
    if (!text_ends_inside(record.first_text().get(), *block)) fail("a first text without its end");
    const std::uint32_t second = record.second_text().get();
    if (second != 0 && (block_holding(second) != block || !text_ends_inside(second, *block)))
      fail("a second text outside its record");
    if (record.first_text_copy().get() != 0 || record.second_text_copy().get() != 0 ||
        record.attachment().get() != 0)
      fail("a stale pointer kept");
  }
}

}  // namespace

FUZZ_TARGET(message_log_chunk_fuzz)(const std::uint8_t* data, std::size_t size) {
  reset_game_machine();
  use_guarded_heap();
  wr32(kCurrentNodeChunk, 0);
  {
    std::ofstream file(game_cd_folder().parent_path() / "hd" / "LOG.DAT", std::ios::binary);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  if (size == 0) return 0;  // an empty chunk never reaches its reader
  // A running log of one entry, which a refused chunk must leave in place.
  kMessageLog.set(game_call<GameFn::list_push>(0u, kRunningLog));

  ChunkRead checked{};
  {
    const SavedGameCheckingPass checking;
    checked = read_chunk(size);
  }
  if (kMessageLog.get() == 0 || rd32(kMessageLog.get() + kListNodeData) != kRunningLog)
    fail("the checking pass changed the log");
  const ChunkRead applied = read_chunk(size);
  if (applied.result != checked.result) fail("the two passes disagree");
  if (applied.result != 1 &&
      (kMessageLog.get() == 0 || rd32(kMessageLog.get() + kListNodeData) != kRunningLog))
    fail("a refused chunk changed the log");
  if (!overrun_heap_blocks().empty()) fail("a write outside a block");
  if (applied.result == 1) check_kept_records();
  return 0;
}
