// The object manager's start and end, its keyed records and its debug watch.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/location_record.h"
#include "game/location_objects/object_manager.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/world_test.h"

namespace {

// The record as the start-up leaves it: every field that starts as "none".
Bytes start_values() {
  // The zero fill matters as much as the marked fields: bytes that the table passes over, such as
  // 62 and 63 or the stretch from 112 + 4 up to 192, are expected to stay 0, so a stray write
  // there fails the comparison.
  Bytes bytes(kLocationRecordBytes, 0);
  const struct {
    std::size_t offset, bytes;
  } none[] = {
      {4, 4},  {8, 4},  {28, 4}, {32, 4},  {36, 4},  {40, 4},  {44, 4},  {48, 4},  {52, 4},
      {56, 4}, {60, 2}, {64, 4}, {68, 1},  {72, 4},  {76, 4},  {80, 4},  {84, 4},  {88, 2},
      {90, 2}, {92, 1}, {93, 1}, {94, 1},  {96, 1},  {100, 4}, {104, 4}, {108, 4}, {112, 4},
      {192, 4}, {196, 4}, {200, 4}, {204, 4},
  };
  // Filling byte by byte gives -1 at each width: the two bytes at 60 read as 0xFFFF, the four at
  // 64 as 0xFFFFFFFF.
  for (const auto& field : none)
    for (std::size_t i = 0; i < field.bytes; ++i) bytes[field.offset + i] = 0xFF;
  return bytes;
}

class ObjectManager : public WorldTest {};

TEST_F(ObjectManager, StartUpMakesTheLocationRecordWithItsStartValuesThenLoadsTheGlobalObjects) {
  // What `global_objects_load` finds in place.
  Bytes seen_by_global_load;
  // The copy is taken while the load is being called, so it proves that the record is already
  // published and filled in at that moment. Checking only after the start-up returns could not
  // tell the order.
  fake_neighbour(GameFn::global_objects_load, [&seen_by_global_load](const RecordedCall&) {
    seen_by_global_load = peek_bytes(current_location(), kLocationRecordBytes);
    return 0u;
  });

  game_call<GameFn::objects_startup>();

  const std::uint32_t record = current_location();
  ASSERT_NE(record, 0u);
  // Comparing the whole vector also proves that the start-up makes a single allocation.
  EXPECT_EQ(g_shell_fakes.allocs,
            (std::vector<AllocCall>{{kLocationRecordBytes, 0x500C2D, 0x500C18, 1906}}));
  EXPECT_EQ(seen_by_global_load, start_values());
  // The second comparison shows that nothing after the load alters the record.
  EXPECT_EQ(peek_bytes(record, kLocationRecordBytes), start_values());
}

TEST_F(ObjectManager, NoMemoryForTheLocationRecordEndsTheGame) {
  const AssertionFailure kNoMemory{0x500C45, 0x500C36, 0x500C5E, 0x500C49, 1909, 0x500C82};
  arm_assertion(kNoMemory);
  fake_neighbour(GameFn::global_objects_load);
  g_shell_fakes.alloc_fails = true;
  // The start-up has to stop at the failed allocation; the empty call list below proves that the
  // global objects are not loaded without a record to hold them.
  expect_game_end([] { game_call<GameFn::objects_startup>(); });
  expect_assertion(kNoMemory);
  EXPECT_TRUE(calls_of(GameFn::global_objects_load).empty());
}

TEST_F(ObjectManager, ShutdownFreesTenListsAndTheRecordOnceAndForgetsTheRecord) {
  fake_neighbour(GameFn::global_objects_load);
  game_call<GameFn::objects_startup>();
  // The address is kept now because the shutdown sets the global back to 0, and the expected free
  // needs it.
  const std::uint32_t record = current_location();
  // Every list holds a node; the objects they point to are not freed.
  for (std::uint32_t n = 0; n < kLocationObjectListCount; ++n)
    wr32(record + kLocationObjectLists + 4 * n,
         game_call<GameFn::list_push>(0u, 0x00E00000 + n));
  std::vector<std::uint32_t> heads;
  // The order is the expected order of destruction, not ascending offsets: the list at 144 goes
  // first, then 136. The heads are read before the shutdown because the record is given up there.
  for (const std::uint32_t offset : {144u, 136u, 156u, 160u, 164u, 128u, 168u, 140u, 172u, 176u})
    heads.push_back(rd32(record + offset));
  // The fake is installed only once the lists are built and read; from here on the calls are
  // recorded instead of freeing nodes.
  fake_neighbour(GameFn::list_destroy);

  game_call<GameFn::objects_shutdown>();
  // The second call finds no record, so it must add neither a list destruction nor a free to the
  // counts checked below.
  game_call<GameFn::objects_shutdown>();

  const std::vector<NeighbourCall> destroyed = calls_of(GameFn::list_destroy);
  // The exact size also fails if a list outside the ten offsets is destroyed.
  ASSERT_EQ(destroyed.size(), heads.size());
  for (std::size_t i = 0; i < heads.size(); ++i) {
    EXPECT_EQ(destroyed[i].arguments[0], heads[i]) << i;
    EXPECT_EQ(destroyed[i].arguments[1], 0u) << "the records stay";
  }
  EXPECT_EQ(g_shell_fakes.frees, (std::vector<FreeCall>{{record, 0x500C91, 2022}}));
  EXPECT_EQ(current_location(), 0u);
}

TEST_F(ObjectManager, ShutdownWithEmptyListsOrWithoutARecordFreesOnlyTheRecord) {
  fake_neighbour(GameFn::global_objects_load);
  fake_neighbour(GameFn::list_destroy);
  // No start-up has run yet, so this call meets a location pointer of 0 and must do nothing.
  game_call<GameFn::objects_shutdown>();
  EXPECT_TRUE(g_shell_fakes.frees.empty());

  game_call<GameFn::objects_startup>();
  const std::uint32_t record = current_location();
  game_call<GameFn::objects_shutdown>();
  // A list head of 0 is skipped rather than handed to `list_destroy`.
  EXPECT_TRUE(calls_of(GameFn::list_destroy).empty());
  EXPECT_EQ(g_shell_fakes.frees, (std::vector<FreeCall>{{record, 0x500C91, 2022}}));
}

TEST_F(ObjectManager, KeyedRecordsOfAKeyAreUnlinkedAndFreed) {
  game_call<GameFn::object_keyed_records_free>(5u);
  EXPECT_TRUE(g_shell_fakes.frees.empty()) << "nothing fills the list";

  const std::uint32_t records[] = {0x00E00000, 0x00E00010, 0x00E00020};
  // Keys 5, 7, 5 put a match at the head and another at the tail, so unlinking has to update the
  // stored head as well as the link of the node that stays.
  const std::uint32_t keys[] = {5, 7, 5};
  for (std::size_t i = 0; i < 3; ++i) {
    wr32(records[i] + 4, keys[i]);
    // The append returns the list's head, which must be stored back: for the first record the list
    // is still 0 and the head is new.
    wr32(kKeyedRecords, game_call<GameFn::list_append>(rd32(kKeyedRecords), records[i]));
  }
  game_call<GameFn::object_keyed_records_free>(5u);

  EXPECT_EQ(list_data(rd32(kKeyedRecords)), std::vector<std::uint32_t>{records[1]});
  // The frees come in list order, first record before third.
  EXPECT_EQ(g_shell_fakes.frees, (std::vector<FreeCall>{{records[0], 0x500503, 208},
                                                        {records[2], 0x500503, 208}}));
}

TEST_F(ObjectManager, TheDebugWatchOpensOnlyWithAMonitorAndRunsItOnTheLowByte) {
  constexpr std::uint32_t kMonitor = 0x60FC58;
  fake_neighbour(GameFn::debug_monitor_watch_window);
  fake_neighbour(GameFn::debug_monitor_run);

  game_call<GameFn::object_debug_watch>(0x1234u, 1u);
  EXPECT_TRUE(calls_of(GameFn::debug_monitor_watch_window).empty());

  wr32(kMonitor, 0x00E00000);
  // 0x100 is nonzero, but its low byte is 0, so the watch window opens while the monitor does not
  // run.
  game_call<GameFn::object_debug_watch>(0x1234u, 0x100u);
  EXPECT_TRUE(calls_of(GameFn::debug_monitor_run).empty());
  game_call<GameFn::object_debug_watch>(0x5678u, 1u);
  EXPECT_EQ(calls_of(GameFn::debug_monitor_run).size(), 1u);
  const std::vector<NeighbourCall> windows = calls_of(GameFn::debug_monitor_watch_window);
  // Two windows for three calls: the first call came while the monitor word was still 0.
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_EQ(windows[0].arguments[0], 0x503B4Cu);
  EXPECT_EQ(windows[0].arguments[1], 0x1234u);
  EXPECT_EQ(windows[1].arguments[1], 0x5678u);
}

}  // namespace
