// The dialogue engine's two saved-game chunks, the dialogue tables and the
// six globals, read one after the other from a file through the library's
// stream over a running dialogue state. A chunk may be refused, but a reader
// may neither pass its chunk's end nor write outside a block, and a chunk
// taken must have been read to its end. The history read is then formatted
// as it is shown, which may write nothing outside a block either.
// Input: the dialogue chunk's length (u16), the dialogue chunk, the
// six-globals chunk.
#include <algorithm>
#include <cstdint>
#include <fstream>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "game/binding/game_function.h"
#include "game/scripts/dialogue_chunk.h"
#include "game/scripts/dialogue_records.h"
#include "game/records/dialogue_state.h"
#include "game/shell/node_pool.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

constexpr std::uint32_t kChunkVoiceBuffers = 0x00A00000;
constexpr std::uint32_t kChunkDialogueGlobals = 0x611520;
constexpr std::uint32_t kChunkDialogueGlobalsBytes = 0x24;

// A running state for a chunk to replace: one pooled script of one node
// with two state bytes, and a history block.
void make_running_state() {
  const auto allocate = [](std::uint32_t bytes) {
    return game_call<GameFn::mem_alloc>(bytes, 0u, 0u, 0u);
  };
  kDialogueScriptTable.block.set(allocate(12));
  kDialogueScriptTable.capacity.set(1);
  kDialogueScriptTable.count.set(1);
  kDialogueNodePool.block.set(allocate(12));
  kDialogueNodePool.capacity.set(1);
  kDialogueNodePool.count.set(1);
  kDialogueStatePool.block.set(allocate(2));
  kDialogueStatePool.capacity.set(2);
  kDialogueStatePool.count.set(2);
  const DialogueScriptEntry entry(kDialogueScriptTable.block.get());
  entry.node_count().set(1);
  entry.first_node().set(0);
  DialogueNode(kDialogueNodePool.block.get()).state_count().set(2);
  const std::uint32_t block = allocate(8);
  wr32(block, 8);
  wr32(kDialogueHistory, game_call<GameFn::list_append>(0u, block));
}

// Reads one chunk of `size` bytes from `at` on; the reader's result.
std::int32_t read_chunk(GameFn serializer, std::uint32_t stream, std::int32_t at,
                        std::int32_t size) {
  // A chunk of no bytes reaches no serializer.
  if (size == 0) return 0;
  game_call<GameFn::fseek>(stream, at, 0);
  std::int32_t result = -1;
  // A table too large for the heap ends the game, as the game does.
  if (!ran_to_its_end([&] {
        result = static_cast<std::int32_t>(
            game_call_address(guest_address_of(serializer), stream, size));
      }))
    return -1;
  const auto position = static_cast<std::int32_t>(game_call<GameFn::ftell>(stream));
  if (position > at + size) fail("a reader passed its chunk's end");
  if (result == 0 && position != at + size) fail("a reader took a chunk it did not read to its end");
  if (!overrun_heap_blocks().empty()) fail("a write outside a block");
  return result;
}

}  // namespace

FUZZ_TARGET(dialogue_chunks_fuzz)(const std::uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const std::uint16_t dialogue_bytes = input.take_u16();
  const std::span<const std::uint8_t> chunks = input.rest();

  reset_game_machine();
  use_guarded_heap();
  wr32(kCurrentNodeChunk, 0);
  guest_zero_range(kChunkDialogueGlobals, kChunkDialogueGlobalsBytes);
  wr32(kDialogueHistory, 0);
  for (std::uint32_t i = 0; i < kVoiceNameCount; ++i)
    wr32(kVoiceNameTable + 4 * i, kChunkVoiceBuffers + 16 * i);
  make_running_state();
  {
    std::ofstream file(game_cd_folder().parent_path() / "hd" / "CHUNKS.DAT", std::ios::binary);
    file.write(reinterpret_cast<const char*>(chunks.data()), static_cast<std::streamsize>(chunks.size()));
  }

  const std::uint32_t stream =
      game_call<GameFn::fopen>(guest_text_copy("C:\\CHUNKS.DAT"), guest_text_copy("rb"));
  if (stream == 0) fail("the chunks' file does not open");
  const auto first = static_cast<std::int32_t>(std::min<std::size_t>(dialogue_bytes, chunks.size()));
  read_chunk(GameFn::dialogue_tables_serialize, stream, 0, first);
  read_chunk(GameFn::misc_globals_serialize, stream, first,
             static_cast<std::int32_t>(chunks.size()) - first);
  game_call<GameFn::fclose>(stream);

  for (std::int32_t n = 0; n < kDialogueHistoryBlocks; ++n) {
    if (!ran_to_its_end([n] { game_call<GameFn::dialogue_format_lines>(n); })) break;
    if (!overrun_heap_blocks().empty()) fail("formatting the history wrote outside a block");
  }
  return 0;
}
