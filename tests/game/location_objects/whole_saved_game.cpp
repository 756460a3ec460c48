/*
 * Builds a running game in guest memory, in one state to be saved and a later one to be
 * overwritten by a load, and finds chunks inside the resulting file. The set-up puts the
 * saved-game fakes over the scene fixture and gives the library state and voice names memory of
 * their own. The first state creates the dialogue pools that the second one changes, so
 * play_the_saved_game must come before play_on. The file helpers work on the saved bytes alone and
 * need no guest memory.
 */
#include "tests/game/location_objects/whole_saved_game.h"

#include "game/binding/game_function.h"
#include "game/scripts/dialogue_chunk.h"
#include "game/scripts/dialogue_records.h"
#include "game/scripts/dialogue_tables.h"
#include "game/records/library_records.h"
#include "game/records/game_clock.h"
#include "game/shell/saved_games.h"
#include "game/location_objects/location_lists.h"
#include "game/records/object_records.h"
#include "game/location_objects/pending_actions.h"
#include "game/location_objects/pool_records.h"
#include "game/location_objects/record_pool.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/shell/saved_game_test.h"
#include "tests/game/support/area_resource_builder.h"
#include "tests/game/support/library_index_builder.h"

namespace {

// Fixed guest addresses for the voice names, one every 16 bytes, and for the library's state
// record.
constexpr std::uint32_t kVoiceBuffers = 0x00A40000;
constexpr std::uint32_t kLibraryStateRecord = 0x00A48000;
// Two of the six globals that travel in their chunk.
constexpr std::uint32_t kChoiceListPosition = 0x502F14, kSliderValue = 0x60FDC8;

// A pending action of `object` with `x` to tell it by.
std::uint32_t new_pending_action(std::uint32_t object, std::int32_t x) {
  // Only byte 0 and the words at +4 and +16 are written; the rest of the 24 bytes is left as
  // allocated.
  const std::uint32_t action = game_call<GameFn::mem_alloc>(24u, 0u, 0u, 0u);
  wr8(action, 1);
  wr32(action + 4, object);
  wr32(action + 16, static_cast<std::uint32_t>(x));
  return action;
}

std::uint32_t allocate(std::uint32_t bytes) { return game_call<GameFn::mem_alloc>(bytes, 0u, 0u, 0u); }

// A history block starts with its own size, that word included, and its text has no terminator: "a
// line said" has 11 characters and makes a block of 15 bytes.
void add_history_block(const std::string& text) {
  const auto bytes = static_cast<std::uint32_t>(4 + text.size());
  const std::uint32_t block = allocate(bytes);
  wr32(block, bytes);
  poke_bytes(block + 4, Bytes(text.begin(), text.end()));
  wr32(kDialogueHistory, game_call<GameFn::list_append>(rd32(kDialogueHistory), block));
}

void add_area_flags(const AreaFlagPlan& plan) {
  const Bytes bytes = area_flag_record(plan);
  const std::uint32_t record = allocate(static_cast<std::uint32_t>(bytes.size()));
  poke_bytes(record, bytes);
  const std::uint32_t list = L + kLocationAreaFlags;
  // The append's result is stored back as the list's head, since an empty list has no node until
  // then.
  wr32(list, game_call<GameFn::list_append>(rd32(list), record));
}

}  // namespace

// Reads a little-endian word from its top byte down. The cast keeps bytes from 0x80 up from being
// sign-extended, and at() throws when the word runs past the file.
std::uint32_t file_word(const std::string& file, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(file.at(at + i));
  return value;
}

// Four bytes must exist at `at`: replace would lengthen a file that ends sooner, and throw past
// its end.
void set_word(std::string& file, std::size_t at, std::uint32_t value) {
  file.replace(at, 4, chunk_word(value));
}

// Walks the chunks after the signature, each a word, a length and its data. The length counts its
// own word, so a length of 20 means 16 bytes of data, starting 8 bytes into the chunk, and the
// next chunk 24 bytes on. A chunk number past the last one ends in file_word's exception once the
// walk leaves the file.
ChunkPlace chunk_place(const std::string& file, std::uint32_t chunk) {
  std::size_t at = kSaveSignatureBytes;
  for (std::uint32_t i = 0;; ++i) {
    const std::uint32_t length = file_word(file, at + kSaveWordBytes);
    if (i == chunk) return {at + 2 * kSaveWordBytes, length - kSaveWordBytes};
    at += kSaveWordBytes + length;
  }
}

void WholeSavedGame::SetUp() {
  SceneStateTest::SetUp();
  set_up_saved_games(saved_games_,
                     {GameFn::scene_state_serialize, GameFn::dialogue_tables_serialize,
                      GameFn::misc_globals_serialize, GameFn::serialize_area_flags,
                      GameFn::library_save_chunk});
  // Setting a scene up frees the texts recorded in the one before.
  fake(GameFn::location_setup_scene, [](const RecordedCall&) {
    const std::uint32_t texts = L + kLocationConversationTexts;
    // Passing mem_free has each recorded text freed with its node; the head is then cleared so
    // that nothing refers to them.
    game_call<GameFn::list_destroy>(rd32(texts), guest_address_of(GameFn::mem_free));
    wr32(texts, 0);
    return 0u;
  });
  guest_zero_range(kLibraryStateRecord, LibraryState::kBytes);
  kLibraryState.set(kLibraryStateRecord);
  for (std::uint32_t i = 0; i < kVoiceNameCount; ++i) {
    // Each table entry gets a zeroed buffer, so a voice name is empty until a test writes one.
    wr32(kVoiceNameTable + 4 * i, kVoiceBuffers + 16 * i);
    guest_zero_range(kVoiceBuffers + 16 * i, kVoiceNameBytes);
  }
}

void WholeSavedGame::TearDown() {
  // The fakes go first, while the fixture they were laid over still stands.
  saved_games_.clear();
  SceneStateTest::TearDown();
}

void WholeSavedGame::play_the_saved_game() {
  wr32(kGameClock, 10000);
  set_list(LocationList::placed, {kLeader, kBystander});
  set_list(LocationList::waiting, {kLatecomer});
  set_list(LocationList::carried, {kInThePocket});
  wr32(L + kLocationActor, static_cast<std::uint32_t>(kLeader));
  // 0x5AFE is a marker by which the record can be recognised after a load.
  wr32(new_pool_record(kLatecomer, PoolKind::short_save, 0) + 16, 0x5AFE);
  wr32(kArrivalActions, game_call<GameFn::list_append>(0u, new_pending_action(object(kBystander), 7)));
  record_text("hello there");

  // The script table and the state pool have more capacity than entries in use, so count and
  // capacity can be told apart.
  kDialogueScriptTable.block.set(allocate(2 * DialogueScriptEntry::kBytes));
  kDialogueScriptTable.capacity.set(2);
  kDialogueScriptTable.count.set(1);
  kDialogueNodePool.block.set(allocate(DialogueNode::kBytes));
  kDialogueNodePool.capacity.set(1);
  kDialogueNodePool.count.set(1);
  kDialogueStatePool.block.set(allocate(4));
  kDialogueStatePool.capacity.set(4);
  kDialogueStatePool.count.set(2);
  const DialogueScriptEntry entry(kDialogueScriptTable.block.get());
  entry.first_key().set(7);
  entry.second_key().set(1);
  entry.node_count().set(1);
  entry.first_node().set(0);
  dialogue_entry_nodes(entry);
  const DialogueNode node(kDialogueNodePool.block.get());
  node.state_count().set(2);
  node.state_offset().set(0);
  dialogue_pooled_node_states(node);
  node.lines().set(0);
  // These are the two state bytes that the node claims with count 2 and offset 0; play_on
  // overwrites the second.
  poke_bytes(kDialogueStatePool.block.get(), {1, 2});
  add_history_block("a line said");
  poke_text(kVoiceBuffers, "VOICE1");

  add_area_flags({kSavedLocation, kSavedScene, {1, 0, 1}});
  wr32(kChoiceListPosition, 0x00400030);
  wr32(kSliderValue, 9);
  poke_bytes(LibraryState(kLibraryStateRecord).saved_block(),
             library_saved_block({3, 40}, {{30011, 0}}));
}

// Moves the game away from the saved state: the leader goes from placed to carried, the waiting
// list empties, and the new pending action is deferred instead of waiting for an arrival. What a
// load fails to bring back then shows as a difference.
void WholeSavedGame::play_on() {
  wr32(kGameClock, 50000);
  set_list(LocationList::placed, {kNewcomer, kBystander});
  set_list(LocationList::waiting, {});
  set_list(LocationList::carried, {kLeader});
  wr32(L + kLocationNumber, 9);
  wr32(L + kLocationScene, 1);
  wr32(L + kLocationActor, static_cast<std::uint32_t>(kNewcomer));
  new_pool_record(kLeader, PoolKind::short_save, 0);
  wr32(kDeferredActions, game_call<GameFn::list_append>(0u, new_pending_action(0, 9)));
  record_text("later");
  // Writes into the pool allocated by play_the_saved_game, turning the states 1, 2 into 1, 5.
  wr8(kDialogueStatePool.block.get() + 1, 5);
  add_history_block("another line");
  add_area_flags({9, 1, {0, 0}});
  wr32(kSliderValue, 3);
  poke_bytes(LibraryState(kLibraryStateRecord).saved_block(),
             library_saved_block({5}, {{50022}, {30011}}));
  // The text is appended, so the kept data of these chunks differs from what was saved whatever it
  // held before.
  for (std::uint32_t i = 4; i < kSaveChunkCount; ++i) g_serializers[i].data += "+later";
}
