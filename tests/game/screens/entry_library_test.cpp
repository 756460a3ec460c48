/*
 * Prepares the guest memory that the library tests share, gives them short ways to fill and read
 * it, and checks for stray accesses when a test ends. SetUp zeroes the state before it publishes
 * its address and fills the link table last. The helpers work directly on guest memory, except
 * that finding a record goes through the game's own function.
 */
#include "tests/game/screens/entry_library_test.h"

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/image_texts.h"
#include "tests/game/support/memory_resources.h"

namespace {

// The texts of the data image that the library reads, in address order.
constexpr ImageText kLibraryTexts[] = {
    {0x4F624C, "no link id"},     {0x4F625C, "no folder id"}, {0x4F626C, "no record link"},
    {0x4F627C, kInitialResource}, {0x4F63B1, kIndexResource}, {0x4F63D3, "no line table"},
    {0x4F641A, "link no record"}, {0x4F642A, kIndexResource},
};
constexpr std::uint32_t kLibraryTextsEnd = 0x4F6440;
constexpr std::int32_t kUnaskedLinkIds = 990000;

}  // namespace

void EntryLibraryTest::SetUp() {
  WorldTest::SetUp();
  reset_shell_heap_fakes(/*guarded=*/true);
  g_memory_resources = {};
  streams_.install(memory_resource_bindings());
  poke_image_texts(kLibraryTexts, kLibraryTextsEnd);
  guest_zero_range(kState, LibraryState::kBytes);
  kLibraryState.set(kState);
  set_links({});
}

void EntryLibraryTest::TearDown() {
  expect_no_heap_overruns();
  EXPECT_FALSE(read_past_a_resource());
  streams_.clear();
  WorldTest::TearDown();
}

void EntryLibraryTest::serve_index(const Bytes& index) {
  g_resource_blobs.blobs[kIndexResource] = index;
  g_memory_resources.members[kIndexResource] = index;
}

// Writes the whole table each time, so no link of an earlier call survives. Given two links, slot
// 2 gets id 990002, folder 0 and record 3002. Plans beyond the table's size are ignored.
void EntryLibraryTest::set_links(const std::vector<LinkPlan>& links) {
  for (std::uint32_t i = 0; i < LibraryLink::kCount; ++i) {
    const LibraryLink link = LibraryLink::at(i);
    const LinkPlan plan = i < links.size()
                              ? links[i]
                              : LinkPlan{kUnaskedLinkIds + static_cast<std::int32_t>(i), 0,
                                         3000 + static_cast<std::int32_t>(i)};
    link.id().set(plan.id);
    link.folder_index().set(plan.folder);
    link.record_index().set(plan.record);
  }
}

// Entries are 16 bits wide, so id 4 is written 8 bytes into the table.
void EntryLibraryTest::set_entry_id(std::int32_t id, std::int16_t record) {
  wr16(kLibraryIdTable + 2 * static_cast<std::uint32_t>(id), static_cast<std::uint16_t>(record));
}

void EntryLibraryTest::set_saved_block(const Bytes& block) {
  poke_bytes(state().saved_block(), block);
}

Bytes EntryLibraryTest::saved_block() {
  return peek_bytes(state().saved_block(), LibraryState::kSavedBlockBytes);
}

// Needs a loaded index, since each record's address comes from library_record_at.
std::vector<std::int32_t> EntryLibraryTest::hidden_records() {
  std::vector<std::int32_t> hidden;
  for (std::int32_t i = 0; i < state().record_count().get(); ++i) {
    const std::uint32_t record = game_call<GameFn::library_record_at>(kState, i);
    if ((rd8(record + 2) & LibraryRecord::kHidden) != 0) hidden.push_back(i);
  }
  return hidden;
}

std::vector<std::int32_t> EntryLibraryTest::read_links() {
  std::vector<std::int32_t> links;
  for (std::int32_t i = 0; i < state().read_count().get(); ++i)
    links.push_back(state().read_link(i).get());
  return links;
}

// Zero or several fatals fail the test and give an empty text, so a loop over cases must reset
// g_service_fakes before each one.
std::string EntryLibraryTest::fatal_message(std::uint32_t code) {
  if (g_service_fakes.fatals.size() != 1) {
    ADD_FAILURE() << g_service_fakes.fatals.size() << " fatal errors";
    return {};
  }
  EXPECT_EQ(g_service_fakes.fatals[0].code, code);
  return peek_text(g_service_fakes.fatals[0].message);
}
