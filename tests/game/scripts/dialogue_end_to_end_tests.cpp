// The dialogue state end to end: a script read from a loose file through
// the resource layer into a new entry of the script table, a state byte
// changed and the script pooled, both chunks written to a saved game's
// stream and read back into a cleared state.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/scripts/dialogue_chunk.h"
#include "game/scripts/dialogue_records.h"
#include "game/records/dialogue_state.h"
#include "game/scripts/dialogue_tables.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/resources/resource_test.h"
#include "tests/game/scripts/chunk_file_test.h"
#include "tests/game/support/dialogue_script_builder.h"
#include "tests/game/support/game_call_recorder.h"

namespace {

// The voice-name buffers lie 16 bytes apart from here, so name 1 starts at 0x00A00010.
constexpr std::uint32_t kEndToEndVoices = 0x00A00000;
// The fixture stores "D%d_%d.DLG" at this address. Keys 7 and 1 then give D7_1.DLG, which has to
// match the name the test registers with add_loose_file.
constexpr std::uint32_t kEndToEndNameFormat = 0x4FDA75;
constexpr std::uint32_t kEndToEndWindowPosition = 0x502F18;

// The 12-byte records of a table with the pointer at `pointer_at` of each
// left out.
std::string without_pointers(std::string table, std::size_t pointer_at) {
  // With `pointer_at` 8 this zeroes bytes 8 to 11, 20 to 23 and so on. Four bytes replace four, so
  // the length stays the same and a lost or extra record still fails the comparison. The bound
  // keeps a cut-off last record from being written past its end.
  for (std::size_t at = pointer_at; at + 4 <= table.size(); at += 12) table.replace(at, 4, 4, '\0');
  return table;
}

class DialogueEndToEnd : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    use_loose_file_paths();
    poke_text(kEndToEndNameFormat, "D%d_%d.DLG");
    // Each slot points at its own buffer with its own text, VOICE0, VOICE1 and so on, so names
    // that come back swapped or skipped are noticed.
    for (std::uint32_t i = 0; i < kVoiceNameCount; ++i) {
      wr32(kVoiceNameTable + 4 * i, kEndToEndVoices + 16 * i);
      poke_text(kEndToEndVoices + 16 * i, "VOICE" + std::to_string(i));
    }
  }

  // A new entry of the script table, as the conversation start appends one.
  static DialogueScriptEntry append_entry(std::uint8_t first_key, std::uint8_t second_key) {
    // The old count is the index of the new entry. It is needed three times: for the size asked of
    // the growth, for the entry's address and for the new count.
    const std::uint32_t index = kDialogueScriptTable.count.get();
    game_call<GameFn::grow_array>(kDialogueScriptTable.block.address(),
                                  kDialogueScriptTable.capacity.address(), index + 1,
                                  DialogueScriptEntry::kBytes, 0u);
    // The block address is read after the growth, because growing may move the table; an address
    // taken earlier could point into the old block.
    const DialogueScriptEntry entry(kDialogueScriptTable.block.get() +
                                    index * DialogueScriptEntry::kBytes);
    entry.first_key().set(first_key);
    entry.second_key().set(second_key);
    entry.node_count().set(0);
    // An entry that has not been loaded yet has neither pooled nodes nor nodes of its own, so both
    // words must say so before the loader sees it.
    entry.first_node().set(DialogueScriptEntry::kNotPooled);
    entry.nodes().set(0);
    kDialogueScriptTable.count.set(index + 1);
    return entry;
  }

  // A history block starts with a length word that counts itself: "second" has 6 characters, so
  // the word is 10. The append returns the list head, which must be stored back or the first block
  // added to an empty list would be lost.
  static void add_history(const std::string& text) {
    const auto bytes = static_cast<std::uint32_t>(4 + text.size());
    const std::uint32_t block = game_call<GameFn::mem_alloc>(bytes, 0u, 0u, 0u);
    wr32(block, bytes);
    poke_text(block + 4, text);
    wr32(kDialogueHistory, game_call<GameFn::list_append>(rd32(kDialogueHistory), block));
  }

  std::uint32_t open(const char* mode) {
    return game_call<GameFn::fopen>(guest_text("C:\\SAVE.DAT"), guest_text(mode));
  }
  // The serializer is picked at run time, so it is called by its guest address and not through the
  // game_call template. The tests pass size 0 when writing and the chunk's byte count when
  // reading, and expect 0 back.
  static std::int32_t serialize(GameFn serializer, std::uint32_t stream, std::int32_t size) {
    return static_cast<std::int32_t>(
        game_call_address(guest_address_of(serializer), stream, size));
  }
  static std::int32_t position(std::uint32_t stream) {
    return static_cast<std::int32_t>(game_call<GameFn::ftell>(stream));
  }
};

TEST_F(DialogueEndToEnd, TablesHistoryAndGlobalsComeBackFromASavedGame) {
  add_loose_file("hd/GAME/D7_1.DLG", "D7_1.DLG", 0x40, rich_dialogue_script().bytes());
  // This entry is filler. It pushes the one under test to index 1, so a load that mixes up table
  // positions cannot pass by accident.
  append_entry(3, 3);
  const DialogueScriptEntry entry = append_entry(7, 1);
  game_call<GameFn::dialogue_load_script>(entry.address(), 1);
  ASSERT_EQ(entry.node_count().get(), 2);
  // The second node starts one record after the first. The assertion that there are two nodes
  // keeps this address inside the array.
  const DialogueNode asked(entry.nodes().get() + DialogueNode::kBytes);
  wr8(asked.states().get() + 2, 4);
  // The state byte is changed before unloading so that the value 4 is carried into the pools, from
  // which the saved game is written.
  game_call<GameFn::dialogue_unload_script>(entry.address());
  add_history("first words");
  add_history("second");
  wr32(kEndToEndWindowPosition, 0x00640020);

  const std::uint32_t out = open("wb");
  ASSERT_EQ(serialize(GameFn::dialogue_tables_serialize, out, 0), 0);
  // The stream position after each chunk gives its size: the first ends at `dialogue_bytes`, and
  // the second takes `all_bytes - dialogue_bytes`. The reads below are given these sizes and must
  // follow the same order.
  const std::int32_t dialogue_bytes = position(out);
  ASSERT_EQ(serialize(GameFn::misc_globals_serialize, out, 0), 0);
  const std::int32_t all_bytes = position(out);
  game_call<GameFn::fclose>(out);
  // The snapshot has to be taken here, before the live state is cleared, since it is what the
  // loaded state is compared with.
  const DialogueSnapshot saved = dialogue_snapshot();

  // With capacity, count and block all zero, the load has to build the three tables from nothing,
  // so no match below can come from leftovers.
  for (const DialogueTable& table : {kDialogueStatePool, kDialogueNodePool, kDialogueScriptTable})
    for (const GuestField<std::uint32_t>& word : {table.capacity, table.count, table.block}) word.set(0);
  wr32(kDialogueHistory, 0);
  for (std::uint32_t i = 0; i < kVoiceNameCount; ++i) poke_text(kEndToEndVoices + 16 * i, "");
  wr32(kEndToEndWindowPosition, 0);

  const std::uint32_t in = open("rb");
  EXPECT_EQ(serialize(GameFn::dialogue_tables_serialize, in, dialogue_bytes), 0);
  // The first read must stop exactly where its chunk ends, because the second serializer starts
  // from the stream position it leaves.
  EXPECT_EQ(position(in), dialogue_bytes);
  EXPECT_EQ(serialize(GameFn::misc_globals_serialize, in, all_bytes - dialogue_bytes), 0);
  EXPECT_EQ(position(in), all_bytes);
  game_call<GameFn::fclose>(in);

  const DialogueSnapshot loaded = dialogue_snapshot();
  // The explicit lengths are needed because the length word contains zero bytes, which would end a
  // plain literal. "first words" has 11 characters, so the block is 15 bytes and starts with 0x0F.
  EXPECT_EQ(loaded.history, (std::vector<std::string>{std::string("\x0F\0\0\0first words", 15),
                                                      std::string("\x0A\0\0\0second", 10)}));
  EXPECT_EQ(loaded.history, saved.history);
  EXPECT_EQ(loaded.voice_names, saved.voice_names);
  // The records as saved but for their pointers, which the pools' new places
  // give; the capacities and counts as saved.
  EXPECT_EQ(without_pointers(loaded.tables[0], 8), without_pointers(saved.tables[0], 8));
  EXPECT_EQ(without_pointers(loaded.tables[1], 4), without_pointers(saved.tables[1], 4));
  EXPECT_EQ(loaded.tables[2], saved.tables[2]);
  ASSERT_EQ(loaded.globals.size(), 9u);
  // Words 2, 5 and 8 are left out, as the tables' block addresses may differ after a load. The
  // size assertion above keeps these indices in range.
  for (const std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u}) EXPECT_EQ(loaded.globals[i], saved.globals[i]) << i;
  EXPECT_EQ(rd32(kEndToEndWindowPosition), 0x00640020u);

  // The conversation start finds the script through the loaded tables and
  // loads its lines again; the changed state byte stays.
  const DialogueScriptEntry back(kDialogueScriptTable.block.get() + DialogueScriptEntry::kBytes);
  EXPECT_EQ(back.first_key().get(), 7);
  game_call<GameFn::dialogue_load_script>(back.address(), 0);
  const DialogueNode node(dialogue_entry_nodes(back) + DialogueNode::kBytes);
  EXPECT_NE(node.lines().get(), 0u);
  EXPECT_EQ(rd8(dialogue_pooled_node_states(node) + 2), 4);
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

// A conversation from a loose file: the player picks the second of two
// lines, its partner answers, its state change and its script run, and the
// history shows what was said.
TEST_F(DialogueEndToEnd, AConversationIsPlayedFromItsFileAndRecorded) {
  constexpr std::uint32_t kLocation = 0x00B00000;
  constexpr std::uint32_t kObjects = 0x00B10000;
  const std::pair<std::uint32_t, const char*> texts[] = {
      {0x4FDDC0, "\n"}, {0x4FDDC9, "%s:"}, {0x4FDDCD, "%s>"}, {0x50143F, "V%d_%d_%d_%d"}};
  // These texts shape the formatted history: "%s:" gives "Ann:" for the player, "%s>" gives "Bob>"
  // for the partner, and the line break ends each line.
  for (const auto& [address, text] : texts) poke_text(address, text);
  DialogueScriptBuilder script;
  script.line(0, DialogueLinePlan(0).text("Ask").state(2).partner('2').next_node(-1))
      .participants({16})
      .replies({DialogueReplyPlan("Answer")})
      .state_changes(2, {{1, 0}})
      .scripts(one_group_script_list())
      .line(0, DialogueLinePlan(1).text("Tell").state(2).partner(-1).next_node(-1))
      .participants({16})
      .line(1, DialogueLinePlan(0).text("Thanks").state(0).partner(-1))
      .end();
  add_loose_file("hd/GAME/D7_1.DLG", "D7_1.DLG", 0x40, script.bytes());

  wr32(kCurrentLocation, kLocation);
  wr32(kLocation + kLocationNumber, 5);
  for (const auto& [ref, name] : {std::pair<std::uint32_t, const char*>{0, "Ann"}, {2, "Bob"}}) {
    // Object 2 lies at 0x00B10400. The object_resolve fake below uses the same formula, so the two
    // must change together.
    const std::uint32_t object = kObjects + ref * 0x200;
    poke_text(object + kObjectName, name);
    wr32(object + kObjectFlags, 0x20);
    const std::uint32_t placed = kLocation + location_list(LocationList::placed);
    wr32(placed, game_call<GameFn::list_push>(rd32(placed), object));
  }
  kDialogueLogSwitch.set(1);

  GameCallRecorder neighbours;
  neighbours.fake(GameFn::object_resolve, 1, [](const RecordedCall& call) {
    return call.arguments[0] == 0 || call.arguments[0] == 2 ? kObjects + call.arguments[0] * 0x200 : 0u;
  });
  std::vector<std::string> listed, shown;
  neighbours.fake(GameFn::open_choice_list, 5, [&](const RecordedCall& call) {
    // Argument 4 is the number of choices and argument 3 the array of text pointers. The texts are
    // copied during the call, as the list need not outlive it.
    for (std::uint32_t i = 0; i < call.arguments[4]; ++i)
      listed.push_back(peek_text(rd32(call.arguments[3] + 4 * i)));
    return call.arguments[0];
  });
  neighbours.fake(GameFn::close_choice_list, 1, [](const RecordedCall& call) { return call.arguments[0]; });
  neighbours.fake(GameFn::open_conversation_window, 6, [&](const RecordedCall& call) {
    shown.push_back(peek_text(call.arguments[3]));
    return call.arguments[0];
  });
  neighbours.fake(GameFn::close_conversation_window, 1,
                  [](const RecordedCall& call) { return call.arguments[0]; });
  // The answer 1 picks the row at index 1, counted from zero. The rows are "Tell" and "Ask", the
  // reverse of their order in the script, so "Ask" is played.
  neighbours.fake(GameFn::run_modal_dialog, 2, [](const RecordedCall&) { return 1u; });
  neighbours.fake(GameFn::sound_set_volume, 2);
  neighbours.fake(GameFn::N_hr_flush, 0);
  neighbours.fake(GameFn::scene_update, 2);
  neighbours.fake(GameFn::object_run_scripts, 2);

  // The byte starts as '?', so finding 1 afterwards proves that the conversation wrote it.
  const std::uint32_t said = guest_text("?");
  const DialogueScriptEntry entry(game_call<GameFn::dialogue_start>(7, 1, 0, 0, 1, said));
  EXPECT_EQ(rd8(said), 1);
  EXPECT_EQ(listed, (std::vector<std::string>{"Tell", "Ask"}));
  EXPECT_EQ(shown, (std::vector<std::string>{"Ask", "Answer"}));
  ASSERT_EQ(neighbours.calls_of(GameFn::object_run_scripts).size(), 1u);
  EXPECT_NE(neighbours.calls_of(GameFn::object_run_scripts)[0].arguments[1], 0u);
  // The script is unloaded and pooled again; the answered line set the other.
  EXPECT_EQ(entry.node_count().get(), 2);
  const DialogueNode other(dialogue_entry_nodes(entry) + DialogueNode::kBytes);
  EXPECT_EQ(rd8(dialogue_pooled_node_states(other)), 2);
  EXPECT_EQ(other.lines().get(), 0u);

  // A recorded line holds keys and numbers, not words, so the formatter has to fetch the script's
  // texts again although the conversation has already unloaded them.
  const std::uint32_t text = game_call<GameFn::dialogue_format_lines>(0);
  ASSERT_NE(text, 0u);
  EXPECT_EQ(peek_text(text), "Ann: Ask\nBob> Answer\n");
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

}  // namespace
