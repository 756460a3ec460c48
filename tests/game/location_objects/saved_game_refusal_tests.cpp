// A whole saved game over a running game (the fixture of whole_saved_game.h).
// A damaged file is refused and the running game goes on exactly as it was:
// a save taken after the refusal holds the same bytes as one taken before
// it. A whole file loads and saves back to its bytes, and so does a file of
// the format as it has always been written.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/shell/saved_games.h"
#include "game/location_objects/location_lists.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/shell/saved_game_bytes.h"
#include "tests/game/shell/saved_game_test.h"
#include "tests/game/support/area_resource_builder.h"
#include "tests/game/support/library_index_builder.h"
#include "tests/game/support/scene_state_bytes.h"
#include "tests/game/location_objects/whole_saved_game.h"

namespace {

// Where a section of the object world's chunk starts: the first place of its
// tag at or after `from` inside the chunk.
std::size_t section_at(const std::string& file, const char* tag, std::size_t from = 0) {
  const ChunkPlace scene = chunk_place(file, 0);
  const std::size_t at = file.find(std::string(4, tag[0]), scene.data + from);
  EXPECT_LT(at, scene.data + scene.size) << "no section " << std::hex << int{tag[0]};
  return at;
}

// Chunk `chunk` made `bytes` longer (negative: shorter) at its end, its
// length with it, so that the file's framing stays whole.
void resize_chunk(std::string& file, std::uint32_t chunk, int bytes) {
  const ChunkPlace place = chunk_place(file, chunk);
  const std::size_t end = place.data + place.size;
  if (bytes < 0)
    file.erase(end - static_cast<std::size_t>(-bytes), static_cast<std::size_t>(-bytes));
  else
    file.insert(end, static_cast<std::size_t>(bytes), '\0');
  set_word(file, place.data - kSaveWordBytes,
           static_cast<std::uint32_t>(kSaveWordBytes + place.size + static_cast<std::size_t>(bytes)));
}

// The file with the pointers that the dialogue tables' records hold as they
// stood in memory (the one entry's node array, the one node's state bytes and
// lines) set to 0: a load sets them again to blocks of its own.
std::string without_dialogue_pointers(std::string file) {
  const std::size_t tables = chunk_place(file, 1).data + 25;
  file.replace(tables + 8, 4, 4, '\0');
  file.replace(tables + 12 + 4, 8, 8, '\0');
  return file;
}

TEST_F(WholeSavedGame, LoadsTheSavedGameAndSavesItBackToTheSameBytes) {
  play_the_saved_game();
  game_call<GameFn::save_game>(kSavedSlot);
  const std::string saved = file_of(kSavedSlot);
  play_on();
  EXPECT_NE(save_running_game(), saved);

  EXPECT_EQ(load(kSavedSlot), static_cast<std::int32_t>(0xFF00 | kSavedLocation));
  EXPECT_EQ(game_clock(), 10000u);
  EXPECT_EQ(list_ids(LocationList::carried), std::vector<std::int32_t>{kInThePocket});
  EXPECT_EQ(recorded_texts(), std::vector<std::string>{"hello there"});
  EXPECT_EQ(without_dialogue_pointers(save_running_game()), without_dialogue_pointers(saved));
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

// A file as the game has always written it (no tables in the dialogue
// chunk, whose record pointers a load sets again), built from the chunks'
// layouts, loads and saves back to the same bytes.
TEST_F(WholeSavedGame, AFileOfTheFormatAsWrittenBeforeLoads) {
  SceneStateChunk scene;
  scene.texts = {"an old text"};
  std::string dialogue(1, '\0');
  // Empty tables with room, one history block of 12 bytes, a voice name.
  for (const std::uint32_t word : {0u, 4u, 0u, 4u, 0u, 16u, 1u, 12u, 12u})
    dialogue += chunk_word(word);
  dialogue += "old line" + std::string("OLDVOICE\0\0\0\0\0\0", 14) + std::string(28, '\0');
  std::string globals;
  for (std::uint32_t tag = 0; tag < 6; ++tag) {
    const std::uint32_t bytes[] = {4, 4, 32, 4, 1, 4};
    globals += chunk_word(tag) + std::string(bytes[tag], static_cast<char>('a' + tag));
  }
  globals += chunk_word(0xFFFFFFFF);
  const Bytes flags = area_flag_chunk({{kSavedLocation, kSavedScene, {1, 1, 0}}});
  std::vector<std::string> chunks{chunk_text(scene.bytes()), dialogue, globals, chunk_text(flags)};
  for (std::uint32_t i = 4; i < kSaveChunkCount; ++i) chunks.push_back(g_serializers[i].data);
  chunks[kLibraryChunk] = chunk_text(library_saved_block({1}, {{30011, 9}}));
  const std::string file = saved_game_file(chunks);
  make_file("hd/GAME1.SAV", file);

  play_the_saved_game();
  play_on();
  EXPECT_EQ(load(kSavedSlot), static_cast<std::int32_t>(0xFF00 | kSavedLocation));
  EXPECT_EQ(recorded_texts(), std::vector<std::string>{"an old text"});
  EXPECT_EQ(save_running_game(), file);
}

struct Damage {
  std::string name;
  std::function<void(std::string&)> damage;
};

void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

Damage word_damage(std::string name, std::function<std::size_t(const std::string&)> place,
                   std::uint32_t word) {
  return {std::move(name), [place, word](std::string& file) { set_word(file, place(file), word); }};
}

std::vector<Damage> damages() {
  std::vector<Damage> all;
  for (std::uint32_t chunk = 0; chunk < kSaveChunkCount; ++chunk) {
    const std::string name = "Chunk" + std::to_string(chunk);
    all.push_back({name + "CutInside", [chunk](std::string& file) {
                     const ChunkPlace place = chunk_place(file, chunk);
                     file.resize(place.data + place.size / 2);
                   }});
  }
  // The chunks of the game's own readers a byte short or a byte long, their
  // lengths told so.
  for (const std::uint32_t chunk : {0u, 1u, 2u, 3u, kLibraryChunk}) {
    const std::string name = "Chunk" + std::to_string(chunk);
    all.push_back({name + "AByteShort", [chunk](std::string& file) { resize_chunk(file, chunk, -1); }});
    all.push_back({name + "AByteLong", [chunk](std::string& file) { resize_chunk(file, chunk, 1); }});
  }
  const auto scene = [](std::size_t offset) {
    return [offset](const std::string& file) { return chunk_place(file, 0).data + offset; };
  };
  // The events' sections are looked for behind the scene lists, whose
  // objects' texts come before them.
  const auto after_tag = [](const char* tag, std::size_t offset) {
    return [tag, offset](const std::string& file) {
      const bool event_section = tag[0] == '\x30' || tag[0] == '\x03';
      const std::size_t from =
          event_section ? section_at(file, "\x20") - chunk_place(file, 0).data : 0;
      return section_at(file, tag, from) + offset;
    };
  };
  const auto dialogue = [](std::size_t offset) {
    return [offset](const std::string& file) { return chunk_place(file, 1).data + offset; };
  };
  // The last recorded text's length word: before its 12 bytes and the end.
  const auto text_length = [](const std::string& file) {
    const ChunkPlace place = chunk_place(file, 0);
    return place.data + place.size - 4 - 12 - 4;
  };
  const std::vector<Damage> words = {
      // The record pool: its tag, and the kind of its record.
      word_damage("PoolTag", scene(0), 0x01010102),
      word_damage("PoolRecordKind", scene(8), 3),
      // The location header's tag.
      word_damage("HeaderTag", after_tag("\x10", 0), 0x10101011),
      // The pending actions: each section's tag, the other section's tag
      // in its place, its counts.
      word_damage("ArrivalActionsTag", after_tag("\x40", 0), 0x40404041),
      word_damage("ArrivalActionsWithTheDeferredTag", after_tag("\x40", 0), 0x04040404),
      word_damage("ArrivalActionCountOfFive", after_tag("\x40", 4), 5),
      word_damage("ArrivalActionCountOfTwoToTheThirtyOne", after_tag("\x40", 4), 0x7FFFFFFF),
      word_damage("DeferredActionsWithTheArrivalTag", after_tag("\x04", 0), 0x40404040),
      word_damage("DeferredActionCountOfFive", after_tag("\x04", 4), 5),
      // The object states and the scene lists: tags, an index.
      word_damage("ObjectStatesTag", after_tag("\x02", 0), 0x02020203),
      word_damage("SceneListsTag", after_tag("\x20", 0), 0x20202021),
      word_damage("SceneListIndexPastTheLists", after_tag("\x20", 4), 18),
      // The timed events: tags, counts and lengths, the end markers.
      word_damage("ChangedEventsTag", after_tag("\x30", 0), 0x30303031),
      word_damage("ChangedEventCountOfFive", after_tag("\x30", 4), 5),
      word_damage("ChangedEventsEnd", after_tag("\x30", 8), 0x06060607),
      word_damage("CreatedEventsTag", after_tag("\x03", 0), 0x03030304),
      word_damage("CreatedEventsLengthOfThirteen", after_tag("\x03", 4), 13),
      word_damage("CreatedEventsEnd", after_tag("\x03", 8), 0x06060607),
      // The recorded texts' lengths.
      word_damage("TextLengthZero", text_length, 0),
      word_damage("TextLengthThirteen", text_length, 13),
      word_damage("TextLengthTwoToTheThirtyOne", text_length, 0x7FFFFFFF),
      // The dialogue tables: the leading byte, a count above its capacity,
      // an entry's nodes past the node pool, the history's count and a
      // block's length.
      {"DialogueMark", [dialogue](std::string& file) { file[dialogue(0)(file)] = 1; }},
      word_damage("DialogueScriptCountAboveCapacity", dialogue(1), 3),
      word_damage("DialogueEntryPastTheNodePool", dialogue(25 + 2), 0x00050001),
      word_damage("DialogueNodeStatesPastTheStatePool", dialogue(37), 0x00010003),
      word_damage("DialogueHistoryCountOfFive", dialogue(51), 5),
      word_damage("DialogueHistoryBlockPastTheChunk", dialogue(55), 1000),
      word_damage("DialogueHistoryBlockOwnLength", dialogue(59), 16),
      // The six globals: an unknown tag. The area flags: a record's count,
      // the end mark.
      word_damage("GlobalsUnknownTag",
                  [](const std::string& file) { return chunk_place(file, 2).data; }, 9),
      word_damage("AreaFlagRecordCount",
                  [](const std::string& file) { return chunk_place(file, 3).data; }, 16),
      word_damage("AreaFlagsEndMark",
                  [](const std::string& file) {
                    const ChunkPlace place = chunk_place(file, 3);
                    return place.data + place.size - 4;
                  },
                  0xFFFFFFFE),
      // The library: its read-list count past the list.
      word_damage("LibraryReadListCountOf36",
                  [](const std::string& file) { return chunk_place(file, kLibraryChunk).data + 256; },
                  36),
  };
  all.insert(all.end(), words.begin(), words.end());
  return all;
}

class RefusedSavedGame : public WholeSavedGame, public ::testing::WithParamInterface<Damage> {};

TEST_P(RefusedSavedGame, IsRefusedAndTheRunningGameGoesOnAsItWas) {
  play_the_saved_game();
  game_call<GameFn::save_game>(kSavedSlot);
  std::string file = file_of(kSavedSlot);
  const std::string whole = file;
  GetParam().damage(file);
  ASSERT_NE(file, whole);
  make_file("hd/GAME" + std::to_string(kDamagedSlot + 1) + ".SAV", file);
  play_on();
  const std::string before = save_running_game();
  g_events.clear();

  EXPECT_EQ(load(kDamagedSlot), kFailed);
  EXPECT_EQ(rd8(kMenuState), 1);
  EXPECT_TRUE(g_service_fakes.fatals.empty());
  for (const std::string& event : g_events) EXPECT_EQ(event.find("read "), std::string::npos);
  EXPECT_EQ(g_events.back(), "busy 0");  // no release of the screen, no fade
  EXPECT_EQ(save_running_game(), before);
  EXPECT_EQ(rd32(L + kLocationNumber), 9u);
}

INSTANTIATE_TEST_SUITE_P(WholeSavedGame, RefusedSavedGame, ::testing::ValuesIn(damages()),
                         [](const auto& test) { return test.param.name; });

}  // namespace
