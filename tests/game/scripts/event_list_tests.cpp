// The event list: finding by id, unlinking and discarding, freeing, the
// initial-events resource and what `event_create` accepts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/event_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/scripts/event_test.h"

namespace {

// Uses the event machine unchanged; the class only gives these tests a suite name of their own.
class EventList : public EventTest {};

// Three records have the id 5. The search starts at the head, so it gives the second resource
// record, not the later one or the created one at the tail. An unknown id gives 0.
TEST_F(EventList, FindGivesTheRecordNearestTheHeadAndResourceRecordsComeFirst) {
  load_initial_events({event_header(0, 4), event_header(1, 5), event_header(0, 5)});
  const std::uint32_t created = create_event(event_header(0, 5), Bytes(3, 'd'));
  const std::vector<std::uint32_t> records = event_records();
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[3], created);
  EXPECT_EQ(game_call<GameFn::event_find>(5u), records[1]);
  EXPECT_EQ(game_call<GameFn::event_find>(4u), records[0]);
  EXPECT_EQ(game_call<GameFn::event_find>(6u), 0u);
}

// Discarding `kept` takes a record out from between two others, and the id list shows that both
// neighbours stay linked. One remove call then takes out both records of id 0x60FFFF.
TEST_F(EventList, RemovingAndDiscardingFreeCreatedRecordsOnly) {
  load_initial_events({event_header(0, 1), event_header(3, 2)});
  const std::vector<std::uint32_t> resource_only = event_records();
  const std::size_t in_use = heap_blocks_in_use();

  game_call<GameFn::event_remove>();
  EXPECT_EQ(event_records(), resource_only) << "nothing to remove";
  game_call<GameFn::event_discard>(resource_only[0]);
  EXPECT_EQ(event_records(), resource_only) << "a resource record is not discarded";

  create_event(event_header(2, 0x60FFFF), Bytes(60, 'n'));
  const std::uint32_t kept = create_event(event_header(0, 9), Bytes(1, 'k'));
  create_event(event_header(1, 0x60FFFF), Bytes(255, 'n'));
  EXPECT_GT(heap_blocks_in_use(), in_use);
  game_call<GameFn::event_discard>(kept);
  EXPECT_EQ(event_ids(), (std::vector<std::uint32_t>{1, 2, 0x60FFFF, 0x60FFFF}));
  game_call<GameFn::event_remove>();
  EXPECT_EQ(event_records(), resource_only);
  EXPECT_EQ(heap_blocks_in_use(), in_use) << "every created record was freed";
}

// Both globals go back to 0 and the resource is released; a search of the emptied list gives 0 for
// each id tried.
TEST_F(EventList, FreeingEmptiesTheListAndReleasesTheResource) {
  load_initial_events({event_header(0, 1), event_header(2, 2)});
  create_event(event_header(0, 3), Bytes(8, 'x'));
  game_call<GameFn::events_free>();
  EXPECT_EQ(kEventList.get(), 0u);
  EXPECT_EQ(kInitialEvents.get(), 0u);
  for (const std::uint32_t id : {0u, 1u, 2u, 3u}) EXPECT_EQ(game_call<GameFn::event_find>(id), 0u);
  EXPECT_TRUE(unreleased_blobs().empty());
  EXPECT_EQ(g_shell_fakes.frees.size(), 1u) << "the created record; the nodes go back to their pool";
}

// The initial-events resource: what the list holds after the load.
struct InitialEventsCase {
  std::string name;
  bool present;
  Bytes bytes;
  std::vector<std::uint32_t> ids;
};

// `cut` drops that many bytes from the end, to make a resource that stops inside its last record;
// it must not exceed the total.
Bytes records_then(std::vector<FieldBytes> records, std::size_t cut = 0) {
  Bytes bytes;
  for (const FieldBytes& record : records) append(bytes, record.bytes());
  bytes.resize(bytes.size() - cut);
  return bytes;
}

TEST_F(EventList, TheInitialEventsResourceGivesItsWholeRecordsUpToADamagedOne) {
  // Reading stops at the first bad record, so the good record 3 behind the kind 4 is not listed
  // either. A cut of 4 leaves 36 of the 40 header bytes of kind 2; a cut of 14 leaves 10 of 24,
  // which ends inside the kind word at offset 8.
  const std::vector<InitialEventsCase> cases = {
      {"missing resource", false, {}, {}},
      {"size 0", true, {}, {}},
      {"every kind", true,
       records_then({event_header(0, 1), event_header(1, 2), event_header(2, 3), event_header(3, 4)}),
       {1, 2, 3, 4}},
      {"kind 4 amid good records", true,
       records_then({event_header(0, 1), event_header(4, 2), event_header(0, 3)}), {1}},
      {"header cut by the end", true, records_then({event_header(1, 1), event_header(2, 2)}, 4), {1}},
      {"kind word cut by the end", true, records_then({event_header(3, 1), event_header(0, 2)}, 14),
       {1}},
  };
  for (const InitialEventsCase& test : cases) {
    SCOPED_TRACE(test.name);
    // Each case starts without served blobs, so the missing resource is simply one that is not
    // added.
    reset_resource_blobs();
    if (test.present) g_resource_blobs.blobs[kInitialEventsBlob] = test.bytes;
    game_call<GameFn::events_load_initial>();
    EXPECT_EQ(event_ids(), test.ids);
    EXPECT_FALSE(read_past_a_resource());
    for (const std::uint32_t record : event_records()) {
      EXPECT_EQ(rd8(record + 4), 0u) << "not created";
      EXPECT_EQ(rd8(record + 5), 0u) << "not changed";
    }
    game_call<GameFn::events_free>();
    EXPECT_TRUE(unreleased_blobs().empty());
  }
}

// The data length is kept in the one byte at offset 4, where 0 marks a record that was not
// created. That leaves lengths 1 to 255: 256 would be stored as 0. The expected sizes add headers
// of 24, 32, 40 and 28 bytes for kinds 0 to 3, so kind 1 with 255 bytes takes 287.
TEST_F(EventList, CreateTakesKindsZeroToThreeAndDataTheCreatedMarkCanHold) {
  struct CreateCase {
    std::uint32_t kind, length, bytes;  // 0 bytes: refused
  };
  const CreateCase cases[] = {{0, 1, 25},   {1, 255, 287}, {2, 60, 100}, {3, 7, 35},
                              {2, 256, 0},  {1, 0, 0},     {4, 10, 0},   {0xFFFFFFFF, 10, 0}};
  for (const CreateCase& test : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << test.kind << " length " << test.length);
    // Cleared for each case so that the first entry is this case's record, and so that a refused
    // call can be seen to allocate nothing.
    g_shell_fakes.allocs.clear();
    const std::uint32_t record = game_call<GameFn::event_create>(test.kind, test.length);
    if (test.bytes == 0) {
      EXPECT_EQ(record, 0u);
      EXPECT_TRUE(g_shell_fakes.allocs.empty());
      continue;
    }
    ASSERT_NE(record, 0u);
    ASSERT_FALSE(g_shell_fakes.allocs.empty()) << "the record first, then the node pool's chunk";
    EXPECT_EQ(g_shell_fakes.allocs[0].size, test.bytes);
    EXPECT_EQ(rd8(record + 4), test.length);
    EXPECT_EQ(event_records().back(), record);
  }
  // When the allocation fails, the call gives 0 and the list keeps its length, with no half-made
  // record linked.
  g_shell_fakes.alloc_fails = true;
  const std::size_t count = event_records().size();
  EXPECT_EQ(game_call<GameFn::event_create>(0u, 4u), 0u);
  EXPECT_EQ(event_records().size(), count);
  g_shell_fakes.alloc_fails = false;
  game_call<GameFn::events_free>();
}

}  // namespace
