// The library links: the lookups in the program's table, the reading of a
// link's record out of the index (which reveals it and its folder and puts
// the link at the head of the read list the first time), and the same by
// entry id.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/screens/entry_library_test.h"
#include "tests/game/support/memory_resources.h"

namespace {

constexpr std::int32_t kLinkA = 30011, kLinkB = 30022, kLinkC = 50031;

// Folders 1 and 4 with their records 2, 3 and 5.
std::vector<LibraryRecordPlan> linked_records() {
  return {
      library_record("Library", "Library", "", {1, 4}),
      library_record("Places", "Places", "", {2, 3}),
      with_picture(library_record("Harbour", "The harbour", "Ships come in."),
                   LibraryPicturePlan{2, 2, 7}),
      with_place(library_record("Market", "The market", "Stalls."), "Market"),
      library_record("People", "People", "", {5}),
      library_record("Smith", "The smith", "Iron."),
  };
}

class LibraryLinks : public EntryLibraryTest {
 protected:
  void SetUp() override {
    EntryLibraryTest::SetUp();
    serve_index(linked_records());
    set_links({{kLinkA, 1, 2}, {kLinkB, 1, 3}, {kLinkC, 4, 5}});
  }

  // Reads the link's record and gives the copy back.
  static std::uint32_t read(std::int32_t link) {
    return game_call<GameFn::library_entry_file_read>(kState, link);
  }
  static void release(std::uint32_t copy) { game_call<GameFn::mem_free>(copy, 0u, 0u); }
};

}  // namespace

TEST_F(LibraryLinks, LookupsFindTheFirstMatchingLinkAndAnUnknownIdIsNoLink) {
  EXPECT_EQ(game_call<GameFn::library_link_exists>(0u, kLinkB), 1u);
  EXPECT_EQ(game_call<GameFn::library_link_exists>(0u, 30012), 0u);
  EXPECT_EQ(game_call<GameFn::library_link_exists>(0u, -1), 0u);
  EXPECT_EQ(game_call<GameFn::library_link_record_index>(kLinkC), 5u);
  EXPECT_EQ(game_call<GameFn::library_link_folder_index>(kLinkC), 4u);
  EXPECT_EQ(game_call<GameFn::library_link_id_of_record>(3), static_cast<std::uint32_t>(kLinkB));
  EXPECT_TRUE(g_service_fakes.fatals.empty());

  const struct {
    const char* name;
    std::uint32_t (*lookup)();
    const char* message;
  } cases[] = {
      {"record index", [] { return game_call<GameFn::library_link_record_index>(30012); },
       "no link id"},
      {"folder index", [] { return game_call<GameFn::library_link_folder_index>(30012); },
       "no folder id"},
      {"link of a record", [] { return game_call<GameFn::library_link_id_of_record>(4); },
       "no record link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_service_fakes = {};
    expect_game_end(c.lookup);
    EXPECT_EQ(fatal_message(), c.message);
  }
}

TEST_F(LibraryLinks, AReadRecordIsACopyOfItsOwnBytesWithPointersIntoIt) {
  const std::vector<LibraryRecordPlan> records = linked_records();
  const std::uint32_t copy = read(kLinkA);
  const std::uint32_t start = library_record_offset(records, 2);
  const std::uint32_t length = library_record_offset(records, 3) - start;
  ASSERT_EQ(g_shell_fakes.blocks.back().address, copy);
  EXPECT_EQ(g_shell_fakes.blocks.back().size, length);
  const LibraryRecord record(copy);
  EXPECT_EQ(peek_text(record.name().get()), "Harbour");
  EXPECT_EQ(peek_text(record.title().get()), "The harbour");
  EXPECT_EQ(peek_text(record.body().get()), "Ships come in.");
  EXPECT_EQ(peek_bytes(record.attachment().get(), 8), (Bytes{2, 0, 2, 0, 7, 7, 7, 7}));
  EXPECT_EQ(record.attachment().get() + 8, copy + length);
  EXPECT_EQ(state().record_count().get(), 6);
  EXPECT_EQ(g_memory_resources.closes.size(), 1u);
  release(copy);

  const std::uint32_t place = read(kLinkB);
  EXPECT_EQ(peek_text(LibraryRecord(place).attachment().get()), "Market");
  release(place);
  EXPECT_EQ(read(-1), 0u);
  EXPECT_EQ(g_memory_resources.opens.size(), 2u);
}

// Reading reveals the record and its folder the first time only: hidden
// again by a script, the record stays hidden at the second reading, which
// neither adds nor moves the link.
TEST_F(LibraryLinks, TheFirstReadingRevealsAndPutsTheLinkAtTheHeadOfTheReadList) {
  set_saved_block(library_saved_block({1, 2, 3, 4, 5}, {{kLinkB, 0xC0FFEE}}));
  for (const std::int32_t link : {kLinkA, kLinkC}) release(read(link));
  EXPECT_EQ(read_links(), (std::vector<std::int32_t>{kLinkC, kLinkA, kLinkB}));
  EXPECT_EQ(state().read_carried(2).get(), 0xC0FFEEu);
  EXPECT_EQ(state().read_carried(1).get(), 0xC0FFEEu);  // moved down with its record
  EXPECT_EQ(state().read_carried(0).get(), 0xC0FFEEu);  // record 0 kept its word
  EXPECT_EQ(saved_block()[0], 0x08);  // records 1, 2, 4 and 5 revealed; 3 was read before

  set_entry_id(12, 2);
  game_call<GameFn::library_entry_set_by_id>(kState, 12);
  release(read(kLinkA));
  EXPECT_EQ(saved_block()[0], 0x0C);
  EXPECT_EQ(read_links(), (std::vector<std::int32_t>{kLinkC, kLinkA, kLinkB}));
}

TEST_F(LibraryLinks, ReadingThreeLinksLeavesThemNewestFirst) {
  for (const std::int32_t link : {kLinkA, kLinkB, kLinkC}) release(read(link));
  EXPECT_EQ(read_links(), (std::vector<std::int32_t>{kLinkC, kLinkB, kLinkA}));
  EXPECT_EQ(state().read_count().get(), 3);
}

// A list that a saved game filled with 35 other ids keeps 35 records: the
// oldest goes.
TEST_F(LibraryLinks, AFullReadListDropsItsOldestRecord) {
  std::vector<LibraryReadPlan> full;
  for (std::int32_t i = 0; i < 35; ++i) full.push_back({70000 + i, 0});
  set_saved_block(library_saved_block({}, full));
  release(read(kLinkA));
  const std::vector<std::int32_t> links = read_links();
  ASSERT_EQ(links.size(), 35u);
  EXPECT_EQ(links.front(), kLinkA);
  EXPECT_EQ(links.back(), 70033);
  EXPECT_EQ(peek_bytes(kState + 840, 16), Bytes(16, 0));
}

TEST_F(LibraryLinks, ReadingByEntryIdMarksTheRecordsLinkAndKeepsNoCopy) {
  set_entry_id(40, 5);
  set_saved_block(library_saved_block({4, 5}));
  game_call<GameFn::library_entry_load_by_id>(kState, 40);
  EXPECT_EQ(read_links(), std::vector<std::int32_t>{kLinkC});
  EXPECT_EQ(saved_block()[0], 0x00);
  EXPECT_TRUE(live_heap_blocks().empty());
}

TEST_F(LibraryLinks, ALinkWithoutItsRecordOrAnIndexThatCannotServeItEndsTheGame) {
  const std::vector<LibraryRecordPlan> records = linked_records();
  Bytes past_the_end = library_index(records);
  past_the_end[4 + 4 * 3 + 1] = 0x10;  // record 2 ends 4096 bytes later, past the resource
  // Record 2 ends with its picture of 2 x 2 pixels: 2 x 3 pixels pass the record.
  Bytes tall_picture = library_index(records);
  tall_picture[library_record_area_offset(records) + library_record_offset(records, 3) - 6] = 3;
  const struct {
    const char* name;
    LinkPlan link;
    std::optional<Bytes> index;
    std::string message;
  } cases[] = {
      {"record index -1", {kLinkA, 1, -1}, library_index(records), "link no record"},
      {"record past the index",
       {kLinkA, 1, 6},
       library_index(records),
       "Library record past the index"},
      {"missing index", {kLinkA, 1, 2}, std::nullopt, "Cannot load resource LIBRARY.IDX"},
      {"record past the resource", {kLinkA, 1, 2}, past_the_end, "Malformed resource LIBRARY.IDX"},
      {"index cut in its table",
       {kLinkA, 1, 2},
       Bytes(past_the_end.begin(), past_the_end.begin() + 14),
       "Malformed resource LIBRARY.IDX"},
      {"picture past its record", {kLinkA, 1, 2}, tall_picture, "Malformed resource LIBRARY.IDX"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_service_fakes = {};
    g_memory_resources.members.clear();
    if (c.index) serve_index(*c.index);
    set_links({c.link});
    expect_game_end([] { read(kLinkA); });
    EXPECT_EQ(fatal_message(), c.message);
  }
}
