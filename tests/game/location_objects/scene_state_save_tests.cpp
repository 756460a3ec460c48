// Writing the object world's saved-game chunk: the bytes of every section as
// the chunk lays them out, the objects of lists 2, 1 and 12 in full, the
// other lists as ids, and a save that changes nothing of the running game
// but its committed objects.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/location_objects/location_lists.h"
#include "game/records/object_records.h"
#include "game/location_objects/record_pool.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/field_bytes.h"
#include "tests/game/support/scene_state_bytes.h"
#include "tests/game/location_objects/scene_state_test.h"
#include "tests/support/guest_machine_test.h"

namespace {


// Checks the bytes that saving writes, mostly at offsets worked out by hand. One test compares a
// whole chunk with an expected one built from SceneStateChunk; the next fills lists and picks
// single fields out of the chunk, using the section offsets below and word_at, which puts a
// little-endian word together from its highest byte down. Since word_at reads through at(), a
// chunk that is too short raises an exception instead of giving a stray value. The remaining tests
// save twice to see what the running game keeps, and save into a file that cannot be written.
std::int32_t word_at(const std::string& chunk, std::size_t offset) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(chunk.at(offset + i));
  return static_cast<std::int32_t>(value);
}

// Where the sections of a chunk with these object runs and listed ids start.
constexpr std::size_t kHeaderAt = 12;  // after the empty pool section
// An empty pool section of 12 bytes, the 45-byte header and a pending-actions section of 16 bytes
// put the states at 73. A test that adds pool records or pending actions before saving cannot use
// this offset.
constexpr std::size_t kObjectStatesAt = kHeaderAt + 45 + 16;
constexpr std::size_t kRecordBytes = 228;

class SceneStateSave : public SceneStateTest {};

TEST_F(SceneStateSave, AnEmptySceneBeingLeftIsTheGoldenChunk) {
  // Leaving location 3 for scene 7 of location 5.
  wr8(L + kLocationRebuildPending, 1);
  const std::int32_t header[] = {2, -1, -1, kSavedScene, kSavedLocation, 0x81, 44, 7, 5, 1};
  // These stand in the order of the chunk's header words and pair up by position with the values
  // above, so the two arrays must be changed together.
  const std::uint32_t fields[] = {kLocationLevel,   kLocationActor,           kLocationSecondActor,
                                  kLocationScene,   kLocationNumber,          kLocationArrivalVariant,
                                  kLocationValue44, kLocationDestinationScene, kLocationDestination,
                                  kLocationDestinationVariant};
  for (std::size_t i = 0; i < std::size(fields); ++i)
    wr32(L + fields[i], static_cast<std::uint32_t>(header[i]));
  wr8(L + kLocationByte96, 0x96);
  wr32(L + kLocationValue100, 100);
  // The bytes 1 to 12 are read back below as three little-endian words: 01 02 03 04 becomes
  // 0x04030201.
  for (std::uint32_t i = 0; i < 12; ++i) wr8(L + kLocationValues104 + i, static_cast<std::uint8_t>(i + 1));
  wr8(L + kLocationByte184, 0xB8);
  wr32(L + kLocationValue196, 196);
  wr32(L + kLocationValue192, 192);
  wr32(L + kLocationValues200, 200);
  wr32(L + kLocationValues200 + 4, 204);
  wr32(L + kLocationTextValue, 228);

  SceneStateChunk expected;
  expected.rebuild = 1;
  std::copy(std::begin(header), std::end(header), expected.header.begin());
  // The fields are packed without padding, so words follow single bytes at odd offsets such as 1
  // and 5. Offset 18 is the id of the object at kLocationObject188, here -1 for none, and value
  // 196 goes ahead of 192.
  expected.trailer = FieldBytes(42)
                         .set(0, 1, 0x96)
                         .set(1, 4, 100)
                         .set(5, 4, 0x04030201)
                         .set(9, 4, 0x08070605)
                         .set(13, 4, 0x0C0B0A09)
                         .set(17, 1, 0xB8)
                         .set(18, 4, -1)
                         .set(22, 4, 196)
                         .set(26, 4, 192)
                         .set(30, 4, 200)
                         .set(34, 4, 204)
                         .set(38, 4, 228)
                         .bytes();

  const std::string chunk = save_chunk();

  EXPECT_EQ(chunk, chunk_text(expected.bytes()));
  // Pool 12, header 45, pending actions 16, three end records, the end
  // entry, the trailer, the two empty event sections and the texts' end.
  EXPECT_EQ(chunk.size(), 12u + 45 + 16 + (4 + 3 * 228) + (4 + 8) + 42 + 24 + 4);
  EXPECT_EQ(calls_of(GameFn::objects_commit_all).size(), 1u);
}

TEST_F(SceneStateSave, ObjectsOfListsTwoOneAndTwelveAreWrittenWholeTheOthersAsIds) {
  const std::int32_t a = saved_object_id(0x20), b = saved_object_id(0x21),
                     c = saved_object_id(0x22), carried = saved_object_id(0x23);
  set_list(LocationList::placed, {a, b});
  set_list(LocationList::waiting, {c});
  set_list(LocationList::every_scene, {a});  // an object in two lists is written twice
  set_list(LocationList::global, {b});
  set_list(LocationList::carried, {carried, 0x7002});
  set_list(LocationList::spare_16, {c});
  wr32(kGameClock, 10000);
  // Times are saved relative to the clock: 10500 - 10000 gives 500 and 9000 - 10000 gives -1000,
  // so an overdue time stays negative instead of becoming 0.
  wr32(object(a) + kObjectTime, 10500);  // due in 500
  wr32(object(b) + kObjectTime, 9000);   // overdue
  wr32(object(c) + kObjectX, 320);
  wr16(object(c) + kObjectLayer, 7);
  wr8(object(c) + kObjectScene, 9);
  wr32(L + kLocationObject188, object(b));
  record_text("");
  record_text("hello");

  const std::string chunk = save_chunk();

  // Skips the section's 4-byte tag; record 3, for example, starts at 73 + 4 + 3 * 228 = 761.
  const auto record = [&](int n) { return chunk.substr(kObjectStatesAt + 4 + n * kRecordBytes, kRecordBytes); };
  // Lists 2 (a, b, end), 1 (c, end), 12 (a, end).
  const std::vector<std::int32_t> ids = {a, b, -1, c, -1, a, -1};
  for (std::size_t n = 0; n < ids.size(); ++n) EXPECT_EQ(word_at(record(n), 0), ids[n]) << n;
  EXPECT_EQ(word_at(record(0), 4), 2);
  EXPECT_EQ(word_at(record(0), 224), 500);
  EXPECT_EQ(word_at(record(1), 224), -1000);
  EXPECT_EQ(word_at(record(3), 28), 320);
  EXPECT_EQ(record(3).substr(22, 2), std::string("\x07\x00", 2));
  EXPECT_EQ(record(3)[60], '\x09');
  EXPECT_EQ(record(0).substr(78, 9), std::string("obj30020\0", 9));
  EXPECT_EQ(record(0).substr(98, 20), std::string("what obj30020 says\0\0", 20));

  // End records take the full 228 bytes too, so seven records lie before the lists, which start at
  // 1673.
  const std::size_t lists_at = kObjectStatesAt + 4 + 7 * kRecordBytes;
  EXPECT_EQ(word_at(chunk, lists_at), 0x20202020);
  // Pairs of list number and id in rising list order, closed by 17 with -1. 0x7002 is written like
  // the other ids.
  const std::vector<std::int32_t> entries = {0, b, 3, carried, 3, 0x7002, 16, c, 17, -1};
  for (std::size_t i = 0; i < entries.size(); ++i)
    EXPECT_EQ(word_at(chunk, lists_at + 4 + 4 * i), entries[i]) << i;

  // The size counts words, not pairs: ten words take 40 bytes.
  const std::size_t trailer_at = lists_at + 4 + 4 * entries.size();
  EXPECT_EQ(word_at(chunk, trailer_at + 18), b);
  const std::size_t texts_at = trailer_at + 42 + 24;
  // A text's length includes its closing zero, so the empty text has 1 and hello has 6; a -1 in
  // place of a length ends the section.
  EXPECT_EQ(chunk.substr(texts_at), chunk_word(1) + std::string(1, '\0') + chunk_word(6) +
                                        std::string("hello\0", 6) + chunk_word(0xFFFFFFFF));
}

TEST_F(SceneStateSave, SavingTwiceWritesTheSameChunkAndKeepsThePoolAndTheLists) {
  set_list(LocationList::placed, {saved_object_id(0x20)});
  set_list(LocationList::waiting, {saved_object_id(0x21)});
  set_list(LocationList::every_scene, {saved_object_id(0x22)});
  set_list(LocationList::carried, {saved_object_id(0x23)});
  // Keeping the head's address lets the check below notice a list that was rebuilt, even with the
  // same ids in it.
  const std::uint32_t placed = location_list_head(LocationList::placed);
  for (const std::int32_t n : {0x20, 0x21, 0x22}) {
    new_pool_record(saved_object_id(n), PoolKind::short_save, 0);
    new_pool_record(saved_object_id(n), PoolKind::full_save, 0);
  }

  const std::string first = save_chunk();
  const std::string second = save_chunk();

  EXPECT_EQ(first, second);
  // Both kinds exist for an object of each fully written list, so a save that used up either of
  // them would be noticed.
  for (const std::int32_t n : {0x20, 0x21, 0x22})
    for (const PoolKind kind : {PoolKind::short_save, PoolKind::full_save})
      EXPECT_NE(find_pool_record(saved_object_id(n), kind), 0u) << n;
  EXPECT_EQ(location_list_head(LocationList::placed), placed);
  EXPECT_EQ(list_ids(LocationList::carried), std::vector<std::int32_t>{saved_object_id(0x23)});
  EXPECT_EQ(calls_of(GameFn::objects_commit_all).size(), 2u);
}

TEST_F(SceneStateSave, AWriteThatFailsIsNotReportedAsASave) {
  // The -1 is also what a refused load returns, so failure looks the same in both directions.
  EXPECT_EQ(save_into_read_only_file(), -1);
}

}  // namespace
