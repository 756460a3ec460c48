// The dialogue engine's saved-game chunk: its layout, a round trip of the
// tables, the history and the voice names, damaged chunks that fail with the
// running game's dialogue state intact, and a load's checking pass, which
// reads and checks a chunk without allocating or changing anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/scripts/dialogue_chunk.h"
#include "game/scripts/dialogue_records.h"
#include "game/shell/saved_game_check.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/scripts/chunk_file_test.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"
#include "tests/support/bytes.h"

namespace {

// The voice-name buffers lie 16 bytes apart from here, at addresses the test picks for the game's
// pointer table.
constexpr std::uint32_t kVoiceBuffers = 0x00A00000;
// One leading byte, six words for the count and capacity of three tables, the history count, and
// three voice names of 14 bytes: 71 in all.
constexpr std::size_t kEmptyDialogueChunkBytes = 1 + 24 + 4 + 42;

// Where the fields of the chunk that make_tables() writes lie.
constexpr std::size_t kScriptCountAt = 1;
// The count comes before the capacity for each table, so the node pair is at 9 and 13 and the
// state pair at 17 and 21.
constexpr std::size_t kNodeCountAt = 9;
constexpr std::size_t kNodeCapacityAt = 13;
constexpr std::size_t kStateCountAt = 17;
constexpr std::size_t kStateCapacityAt = 21;
constexpr std::size_t kScriptTableAt = 25;
// The offsets from here on hold only for the counts make_tables() sets: 25 + 24 = 49 for the
// nodes, then 49 + 36 + 5 = 90 for the history.
constexpr std::size_t kNodePoolAt = kScriptTableAt + 2 * 12;
constexpr std::size_t kHistoryAt = kNodePoolAt + 3 * 12 + 5;

class DialogueChunk : public ChunkFileTest {
 protected:
  void SetUp() override {
    ChunkFileTest::SetUp();
    // The voice names are reached through a table of pointers, which must lead to real buffers
    // before a snapshot or a chunk reads them.
    for (std::uint32_t i = 0; i < kVoiceNameCount; ++i)
      wr32(kVoiceNameTable + 4 * i, kVoiceBuffers + 16 * i);
  }

  static std::uint32_t allocate(std::uint32_t bytes) {
    // Goes through the game's allocator, so that the heap fake tracks the block and sees it freed.
    return game_call<GameFn::mem_alloc>(bytes, 0u, 0u, 0u);
  }
  static void set_table(const DialogueTable& table, std::uint32_t capacity, std::uint32_t count,
                        std::uint32_t element_bytes) {
    // Sized by capacity, not count: 42 entries of 12 bytes take 504 bytes although two or three
    // are used.
    table.block.set(allocate(capacity * element_bytes));
    table.capacity.set(capacity);
    table.count.set(count);
  }
  static void add_history_block(const std::string& text) {
    // The length counts its own word: "newest line" gives 4 + 11 = 15 and "older" gives 4 + 5 = 9.
    const auto bytes = static_cast<std::uint32_t>(4 + text.size());
    const std::uint32_t block = allocate(bytes);
    wr32(block, bytes);
    poke_bytes(block + 4, Bytes(text.begin(), text.end()));
    // The returned head is stored each time, because the first append starts from an empty list.
    wr32(kDialogueHistory, game_call<GameFn::list_append>(rd32(kDialogueHistory), block));
  }
  static void set_voice_names(const std::vector<std::string>& names) {
    for (std::uint32_t i = 0; i < kVoiceNameCount; ++i) {
      // Snapshots compare the whole buffer, so the rest of a longer earlier name must not remain
      // behind a shorter one.
      guest_zero_range(kVoiceBuffers + 16 * i, kVoiceNameBytes);
      poke_text(kVoiceBuffers + 16 * i, names[i]);
    }
  }

  // Two pooled scripts (keys 7,1 with nodes 0 and 1; 7,2 with node 2), the
  // nodes' state bytes 2, 0 and 3 at offsets 0, 2 and 2 of five, two history
  // blocks and three voice names. The records' pointers hold leftovers of
  // the running game.
  static void make_tables() {
    set_table(kDialogueScriptTable, 42, 2, DialogueScriptEntry::kBytes);
    set_table(kDialogueNodePool, 42, 3, DialogueNode::kBytes);
    set_table(kDialogueStatePool, 511, 5, 1);
    const struct {
      std::uint8_t second_key;
      std::int16_t nodes, first;
    } entries[] = {{1, 2, 0}, {2, 1, 2}};
    for (std::uint32_t i = 0; i < 2; ++i) {
      const DialogueScriptEntry entry(kDialogueScriptTable.block.get() + 12 * i);
      entry.first_key().set(7);
      entry.second_key().set(entries[i].second_key);
      entry.node_count().set(entries[i].nodes);
      entry.first_node().set(entries[i].first);
      // A value no load would produce, so a pointer that was not set again shows up in the round
      // trip.
      entry.nodes().set(0xDEAD0000 + i);
    }
    const struct {
      std::int16_t count, offset;
    } nodes[] = {{2, 0}, {0, 2}, {3, 2}};
    for (std::uint32_t i = 0; i < 3; ++i) {
      const DialogueNode node(kDialogueNodePool.block.get() + 12 * i);
      node.state_count().set(nodes[i].count);
      node.state_offset().set(nodes[i].offset);
      node.states().set(0xBEEF0000 + i);
      node.lines().set(0);
    }
    // Node 0 owns the bytes 1 and 2, node 2 owns 3, 4 and 5, and node 1 owns none.
    poke_bytes(kDialogueStatePool.block.get(), {1, 2, 3, 4, 5});
    add_history_block("newest line");
    add_history_block("older");
    set_voice_names({"VOICE1", "VOICE22", "VOICE333"});
  }

  static void clear_state() {
    // Nine words, both ends included: capacity, count and block of the three tables. Only the
    // addresses are dropped; the blocks stay allocated in the heap fake, so live-block counts
    // still include them.
    for (std::uint32_t address = 0x611520; address <= 0x611540; address += 4) wr32(address, 0);
    wr32(kDialogueHistory, 0);
    set_voice_names({"", "", ""});
  }

  std::string written() { return write_chunk(GameFn::dialogue_tables_serialize); }
  ChunkRead read(const std::string& file) { return read_chunk(GameFn::dialogue_tables_serialize, file); }
};

// Works on a copy and keeps the length, so the good chunk can be reused and two calls can be
// nested to change two fields.
std::string with_word(std::string file, std::size_t at, std::uint32_t value) {
  file.replace(at, 4, chunk_word(value));
  return file;
}

TEST_F(DialogueChunk, AnEmptyStateSavesAsItsSeventyOneBytesAndLoadsBackEmpty) {
  // No table has been made yet, so this is the chunk of an untouched state.
  const std::string empty = written();
  EXPECT_EQ(empty, std::string(kEmptyDialogueChunkBytes, '\0'));

  // Loading over a filled state shows that an empty chunk clears it instead of leaving the old
  // values.
  make_tables();
  // Noted before the load, which overwrites the globals that hold them.
  const std::vector<std::uint32_t> old_blocks = {kDialogueScriptTable.block.get(),
                                                 kDialogueNodePool.block.get(),
                                                 kDialogueStatePool.block.get()};
  const ChunkRead loaded = read(empty);
  EXPECT_EQ(loaded.result, 0);
  EXPECT_EQ(loaded.position, static_cast<std::int32_t>(kEmptyDialogueChunkBytes));
  for (std::uint32_t address = 0x611520; address <= 0x611540; address += 4)
    EXPECT_EQ(rd32(address), 0u) << std::hex << address;
  EXPECT_EQ(rd32(kDialogueHistory), 0u);
  EXPECT_EQ(dialogue_snapshot().voice_names, (std::vector<std::string>(3, std::string(kVoiceNameBytes, '\0'))));
  // The tables and the history's blocks were given back.
  EXPECT_EQ(live_heap_blocks().size(), 1u);  // the list node pool
  // Exactly one free for each old block, so a block freed twice fails as well as one forgotten.
  for (const std::uint32_t block : old_blocks)
    EXPECT_EQ(std::count_if(g_shell_fakes.frees.begin(), g_shell_fakes.frees.end(),
                            [&](const FreeCall& call) { return call.block == block; }),
              1);
}

TEST_F(DialogueChunk, ATableWithCapacityButNoCountIsAllocatedOnLoading) {
  // Count 0 with capacity 9: the block is sized by the capacity, 9 * 1 bytes, even though no state
  // byte follows in the chunk.
  const std::string file = with_word(std::string(kEmptyDialogueChunkBytes, '\0'), kStateCapacityAt, 9);
  EXPECT_EQ(read(file).result, 0);
  EXPECT_EQ(kDialogueStatePool.capacity.get(), 9u);
  EXPECT_EQ(kDialogueStatePool.count.get(), 0u);
  ASSERT_NE(kDialogueStatePool.block.get(), 0u);
  EXPECT_EQ(g_shell_fakes.allocs.back().size, 9u);
}

TEST_F(DialogueChunk, TablesHistoryAndVoiceNamesRoundTrip) {
  make_tables();
  const DialogueSnapshot saved = dialogue_snapshot();
  const std::string file = written();
  // Each history block is preceded by a length word of its own, hence the added 4: 71 + 24 + 36 +
  // 5 + 19 + 13 = 168 bytes.
  EXPECT_EQ(file.size(), kEmptyDialogueChunkBytes + 2 * 12 + 3 * 12 + 5 + (4 + 15) + (4 + 9));
  EXPECT_EQ(file.substr(kHistoryAt, 8), chunk_word(2) + chunk_word(15));

  // Without this the comparisons below could pass on data the load never touched.
  clear_state();
  const ChunkRead loaded = read(file);
  EXPECT_EQ(loaded.result, 0);
  EXPECT_EQ(loaded.position, static_cast<std::int32_t>(file.size()));
  const DialogueSnapshot back = dialogue_snapshot();
  EXPECT_EQ(back.history, saved.history);
  EXPECT_EQ(back.voice_names, saved.voice_names);
  // Only the state bytes can be compared whole; the other two tables contain pointers that a load
  // changes.
  EXPECT_EQ(back.tables[2], saved.tables[2]);
  EXPECT_EQ(kDialogueScriptTable.capacity.get(), 42u);
  EXPECT_EQ(kDialogueNodePool.capacity.get(), 42u);
  EXPECT_EQ(kDialogueStatePool.capacity.get(), 511u);

  // Keys, counts, indexes and offsets as saved; the pointers set again from
  // them, and no node has its lines loaded.
  const std::uint32_t pool = kDialogueNodePool.block.get();
  const std::uint32_t states = kDialogueStatePool.block.get();
  const DialogueScriptEntry second(kDialogueScriptTable.block.get() + 12);
  EXPECT_EQ(second.second_key().get(), 2);
  EXPECT_EQ(second.node_count().get(), 1);
  EXPECT_EQ(second.first_node().get(), 2);
  // First node 2 times 12 bytes.
  EXPECT_EQ(second.nodes().get(), pool + 24);
  EXPECT_EQ(DialogueScriptEntry(kDialogueScriptTable.block.get()).nodes().get(), pool);
  // Node 1 has no states but still gets a pointer from its offset.
  const std::uint32_t offsets[] = {0, 2, 2};
  for (std::uint32_t i = 0; i < 3; ++i) {
    const DialogueNode node(pool + 12 * i);
    EXPECT_EQ(node.states().get(), states + offsets[i]) << i;
    EXPECT_EQ(node.lines().get(), 0u);
  }
  EXPECT_EQ(DialogueNode(pool + 24).state_count().get(), 3);
}

// An entry saved before it was pooled has no node array that means anything:
// it loads as a script not loaded yet.
TEST_F(DialogueChunk, AnEntryThatWasNotPooledLoadsAsNotLoaded) {
  make_tables();
  const DialogueScriptEntry second(kDialogueScriptTable.block.get() + 12);
  // Only the index is changed; the count of 1 and the leftover pointer stay, and the load has to
  // discard both.
  second.first_node().set(DialogueScriptEntry::kNotPooled);
  const std::string file = written();
  clear_state();
  ASSERT_EQ(read(file).result, 0);
  const DialogueScriptEntry loaded(kDialogueScriptTable.block.get() + 12);
  EXPECT_EQ(loaded.node_count().get(), 0);
  EXPECT_EQ(loaded.first_node().get(), DialogueScriptEntry::kNotPooled);
  EXPECT_EQ(loaded.nodes().get(), 0u);
}

TEST_F(DialogueChunk, TheCheckingPassReadsTheWholeChunkAndChangesNothing) {
  make_tables();
  const std::string file = written();
  clear_state();
  // Gives the running game something to lose, as the cleared state alone would hide a history that
  // was dropped.
  add_history_block("running");
  const DialogueSnapshot before = dialogue_snapshot();
  const std::size_t allocations = g_shell_fakes.allocs.size();
  // The pass lasts as long as this object, so it must exist before the read and stay alive through
  // it.
  const SavedGameCheckingPass checking;
  const ChunkRead checked = read(file);
  EXPECT_EQ(checked.result, 0);
  EXPECT_EQ(checked.position, static_cast<std::int32_t>(file.size()));
  EXPECT_EQ(dialogue_snapshot(), before);
  EXPECT_EQ(g_shell_fakes.allocs.size(), allocations);
  EXPECT_TRUE(g_shell_fakes.frees.empty());
}

struct DamagedDialogueChunk {
  const char* name;
  std::string file;
  // The chunk size told to the serializer; it can differ from the file's length, which is how a
  // short read is made.
  std::int32_t size;
};

TEST_F(DialogueChunk, ADamagedChunkFailsAndKeepsTheRunningState) {
  make_tables();
  const std::string good = written();
  const auto whole = static_cast<std::int32_t>(good.size());
  std::string wrong_mark = good;
  wrong_mark[0] = 1;
  std::string wrong_block_length = good;
  // The low byte of the first block's own length, at 90 + 8. It says 16 while the length word in
  // front of the block still says 15.
  wrong_block_length[kHistoryAt + 8] = 16;
  // The numbers pass one limit each. 0x15555556 * 12 is 2^32 + 8 and wraps to 8. The states'
  // 100000 is set as both count and capacity, so only the chunk's size is exceeded. 0x00020002
  // sets two nodes from index 2, ending at 4 of 3; 0x0000FFFF sets a count of -1; 0x00030003 sets
  // three states from offset 3, ending at 6 of 5.
  const std::vector<DamagedDialogueChunk> cases = {
      {"a leading byte other than 0", wrong_mark, whole},
      {"a count above its capacity", with_word(good, kScriptCountAt, 43), whole},
      {"a capacity whose bytes wrap 32 bits", with_word(good, kNodeCapacityAt, 0x15555556), whole},
      // A table the game grew holds at most one growth step (42 nodes, 511
      // state bytes) beyond its count.
      {"a capacity of 4 G state bytes", with_word(good, kStateCapacityAt, 0xFFFFFFFF), whole},
      {"a capacity a growth step and one above its count",
       with_word(good, kNodeCapacityAt, 3 + 42 + 1), whole},
      {"counts past the chunk",
       with_word(with_word(good, kStateCapacityAt, 100000), kStateCountAt, 100000), whole},
      {"a history count past the chunk", with_word(good, kHistoryAt, 3), whole},
      {"a history block past the chunk", with_word(good, kHistoryAt + 4, 1000), whole},
      {"a history block shorter than its length word", with_word(good, kHistoryAt + 4, 2), whole},
      {"a history block whose own length differs", wrong_block_length, whole},
      {"a short read: the file ends inside the chunk", good.substr(0, good.size() - 20), whole},
      {"a chunk cut in the voice names", good.substr(0, good.size() - 1), whole - 1},
      {"bytes behind the voice names", good + "xy", whole + 2},
      {"a pooled entry past the node pool",
       with_word(good, kScriptTableAt + 12 + 2, 0x00020002), whole},
      {"a negative node count", with_word(good, kScriptTableAt + 2, 0x0000FFFF), whole},
      {"a node's state bytes past the state pool", with_word(good, kNodePoolAt + 24, 0x00030003),
       whole},
      {"a node count past the node pool", with_word(good, kNodeCountAt, 1), whole},
  };
  const DialogueSnapshot before = dialogue_snapshot();
  // A failed load must free whatever it had allocated, so the number of live blocks may not grow.
  const std::size_t live_before = live_heap_blocks().size();
  for (const bool checking : {true, false}) {
    // Created anew in each round, so the checking pass has ended before the second round applies
    // the same chunks.
    std::optional<SavedGameCheckingPass> pass;
    if (checking) pass.emplace();
    for (const DamagedDialogueChunk& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (checking ? ", checking" : ", applying"));
      EXPECT_EQ(read_chunk(GameFn::dialogue_tables_serialize, c.file, c.size).result, -1);
      EXPECT_EQ(dialogue_snapshot(), before);
      EXPECT_EQ(live_heap_blocks().size(), live_before);
    }
  }
  // A damaged chunk is reported by the result -1 and must not end the game.
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

TEST_F(DialogueChunk, ATableThatCannotBeAllocatedEndsTheGameWithItsTexts) {
  make_tables();
  const std::string file = written();
  poke_text(0x4FDF12, "%s\n");
  poke_text(0x4FDF2D, "%s %d\n");
  // Of the loaded tables only the state pool takes 511 bytes; the other two ask for 504 each and
  // succeed. The rule is set after make_tables(), whose own state pool needs 511 bytes too.
  g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size == 511; };
  expect_game_end([&] { read(file); });
  // The fakes record the raw arguments, so the texts are compared by guest address and not by
  // content.
  EXPECT_EQ(g_service_fakes.prints,
            (std::vector<std::vector<std::uint32_t>>{{0x4FDF12, 0x4FDF0B}, {0x4FDF2D, 0x4FDF16, 1368}}));
  EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{0, 0x4FDF51, 0xFFFFFFFF}}));
}

}  // namespace
