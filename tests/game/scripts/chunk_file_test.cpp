/*
 * Carries a dialogue chunk between a serializer and a host file through the game's own stream
 * calls, and captures the dialogue state for comparison. The same serializer goes both ways: it
 * gets size 0 for a write and the chunk's byte count for a read. The guest path and the host path
 * name one file, so a write is read back from the host side and a read starts by creating that
 * file. The snapshot copies guest bytes into host strings, so it stays as it was when the guest
 * blocks change later.
 */
#include "tests/game/scripts/chunk_file_test.h"

#include "game/binding/game_function.h"
#include "game/scripts/dialogue_chunk.h"
#include "game/scripts/dialogue_records.h"
#include "game/shell/node_pool.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/support/bytes.h"
#include "tests/support/guest_machine_test.h"

namespace {

constexpr const char* kChunkFileName = "C:\\CHUNK.DAT";
constexpr const char* kChunkHostFile = "hd/CHUNK.DAT";

std::string guest_string(std::uint32_t address, std::uint32_t bytes) {
  const Bytes raw = peek_bytes(address, bytes);
  return {raw.begin(), raw.end()};
}

}  // namespace

void ChunkFileTest::SetUp() {
  CrtTest::SetUp();
  install_shell_fakes(fakes_);
  reset_shell_heap_fakes(true);
}

void ChunkFileTest::TearDown() {
  expect_no_heap_overruns();
  fakes_.clear();
  CrtTest::TearDown();
}

std::string ChunkFileTest::write_chunk(GameFn serializer) {
  const std::uint32_t stream = game_call<GameFn::fopen>(guest_text(kChunkFileName), guest_text("wb"));
  const auto result = static_cast<std::int32_t>(game_call_address(guest_address_of(serializer), stream, 0u));
  EXPECT_EQ(result, 0);
  // Closing comes before the host read, because a stream may hold written bytes in its buffer
  // until then.
  game_call<GameFn::fclose>(stream);
  return host_file(kChunkHostFile);
}

ChunkFileTest::ChunkRead ChunkFileTest::read_chunk(GameFn serializer, const std::string& file,
                                                   std::int32_t size) {
  make_file(kChunkHostFile, file);
  const std::uint32_t stream = game_call<GameFn::fopen>(guest_text(kChunkFileName), guest_text("rb"));
  const auto result = static_cast<std::int32_t>(game_call_address(guest_address_of(serializer), stream, size));
  // Taken while the stream is open; it counts the bytes consumed, not what the stream buffered
  // ahead.
  const auto position = static_cast<std::int32_t>(game_call<GameFn::ftell>(stream));
  game_call<GameFn::fclose>(stream);
  return {result, position};
}

std::string chunk_word(std::uint32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
  return bytes;
}

DialogueSnapshot dialogue_snapshot() {
  DialogueSnapshot shot;
  for (const DialogueTable& table : {kDialogueStatePool, kDialogueNodePool, kDialogueScriptTable})
    for (const GuestField<std::uint32_t>& word : {table.capacity, table.count, table.block})
      shot.globals.push_back(word.get());
  // The order here is scripts, nodes, states, the reverse of the globals above, so tables[2] is
  // the state pool. A state takes one byte, hence its bare count.
  shot.tables = {
      guest_string(kDialogueScriptTable.block.get(),
                   kDialogueScriptTable.count.get() * DialogueScriptEntry::kBytes),
      guest_string(kDialogueNodePool.block.get(), kDialogueNodePool.count.get() * DialogueNode::kBytes),
      guest_string(kDialogueStatePool.block.get(), kDialogueStatePool.count.get())};
  for (std::uint32_t node = rd32(kDialogueHistory); node != 0; node = rd32(node + kListNodeNext)) {
    // A history block begins with its own total length, so the copied string includes that word.
    const std::uint32_t block = rd32(node + kListNodeData);
    shot.history.push_back(guest_string(block, rd32(block)));
  }
  for (std::uint32_t i = 0; i < kVoiceNameCount; ++i)
    shot.voice_names.push_back(guest_string(rd32(kVoiceNameTable + 4 * i), kVoiceNameBytes));
  return shot;
}
