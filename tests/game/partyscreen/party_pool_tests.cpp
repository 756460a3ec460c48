// The party screen's pools made from the location's lists: the items not
// offered here are taken out, every pool object gets a hidden sprite, and the
// walkers' companion records age by whole minutes without passing their cap.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/partyscreen/party_screen_state.h"
#include "game/records/sprite_record.h"
#include "game/records/game_clock.h"
#include "game/shell/node_pool.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/partyscreen/party_screen_test.h"
#include "tests/game/support/heap_expectations.h"

namespace {

// The tests put item and walker lists into the location's words, run mode1_load_pools, and read
// the pools, counts and object records back from guest memory. The fixture fakes the neighbours
// the load calls: the object table, the free, the text lookup and the companion lookup. The calls
// recorded by those fakes show what was freed, named or aged. Tests that run several loads clear
// the recorded calls between them, so each count belongs to one load.
constexpr std::uint32_t kTable = 0x00C00000;
constexpr std::uint32_t kCompanion = 0x00C10000;
// Numbered text n lies at kNames + n, within one run of letters, so that
// every one is a name.
constexpr std::uint32_t kNames = 0x00C20000;
// The highest id looked up here is 0x7011, so a run of 0x8000 letters covers kNames + id for items
// and walkers alike.
constexpr std::size_t kNamesSpan = 0x8000;
constexpr std::int32_t kMinute = 17460;

class PartyPools : public PartyScreenTest {
 protected:
  void SetUp() override {
    PartyScreenTest::SetUp();
    set_kind(2);
    // The fake reads table_ when it is called, so a test can switch between no table (0) and
    // kTable after SetUp without installing it again.
    fake_neighbour(GameFn::object_table_load, [this](const NeighbourCall&) { return table_; });
    fake_neighbour(GameFn::mem_free, 1u);
    poke_text(kNames, std::string(kNamesSpan, 'N'));
    fake_neighbour(GameFn::get_numbered_text,
                   [](const NeighbourCall& call) { return kNames + call.arguments[0]; });
    fake_neighbour(GameFn::object_ext4_get);
  }

  // An object table of entries with these high words.
  void set_table(const std::vector<std::uint16_t>& high_words) {
    // The count comes first and the entries follow from kTable + 4, four bytes each. {0, 3, 0}
    // becomes 3, 0x00001234, 0x00031234, 0x00001234. The low half is never zero, so an entry read
    // as a whole word would look set even where its high word is 0.
    table_ = kTable;
    wr32(kTable, static_cast<std::uint32_t>(high_words.size()));
    for (std::size_t i = 0; i < high_words.size(); ++i)
      wr32(kTable + 4 + 4 * static_cast<std::uint32_t>(i),
           (std::uint32_t{high_words[i]} << 16) | 0x1234);
  }

  std::uint32_t table_ = 0;
};

TEST_F(PartyPools, TheItemPoolLeavesOutThePanelItemAndTheOptionalOneUnlessTheTableOffersIt) {
  struct Case {
    bool has_table;
    std::vector<std::uint16_t> high_words;
    std::vector<std::int32_t> pool;
  };
  // 0x7002 is dropped in each case, while 0x7003 stays only where an entry has the high word 3. An
  // empty table is not the same as no table: it offers nothing either, but it still has to be
  // freed.
  for (const Case& c : {Case{false, {}, {0x7001, 0x7010}},
                        Case{true, {0, 0}, {0x7001, 0x7010}},
                        Case{true, {0, 3, 0}, {0x7001, 0x7003, 0x7010}},
                        Case{true, {}, {0x7001, 0x7010}}}) {
    SCOPED_TRACE(c.high_words.size());
    table_ = 0;
    if (c.has_table) set_table(c.high_words);
    clear_neighbour_calls();
    set_location_word(kLocationItems, list_of({0x7001, 0x7002, 0x7003, 0x7010}));
    set_location_word(kLocationWalkers, 0);
    game_call<GameFn::mode1_load_pools>();
    EXPECT_EQ(ids_in(PartyState::item_pool.get()), c.pool);
    EXPECT_EQ(PartyState::item_count.get(), static_cast<std::int32_t>(c.pool.size()));
    // A loaded table is released exactly once, and nothing is freed when the load returned 0.
    EXPECT_EQ(calls_of(GameFn::mem_free).size(), c.has_table ? 1u : 0u);
    EXPECT_EQ(PartyState::walker_pool.get(), 0u);
    EXPECT_EQ(PartyState::walker_count.get(), 0);
  }
}

TEST_F(PartyPools, EveryPoolObjectGetsAHiddenSpriteNamedByItsText) {
  set_location_word(kLocationItems, list_of({0x7010, 0x7011}));
  set_location_word(kLocationWalkers, list_of({2, 7}));
  for (const std::int32_t id : {0x7010, 0x7011, 2, 7}) wr32(object(id) + kObjectFlags, 0x21);
  poke_text(0x4F7664, "pool item %x\n");
  // The stale 9s show that the counts are set afresh: a load that added to them would end at 11.
  PartyState::item_count.set(9);
  PartyState::walker_count.set(9);
  game_call<GameFn::mode1_load_pools>();
  EXPECT_EQ(PartyState::item_count.get(), 2);
  EXPECT_EQ(PartyState::walker_count.get(), 2);
  std::vector<std::uint32_t> names;
  for (const NeighbourCall& call : calls_of(GameFn::sprite_create)) {
    names.push_back(call.arguments[1]);
    EXPECT_EQ(call.arguments[2], 0u);
  }
  // Sprites are made in list order, the items before the walkers, and each name address is kNames
  // plus the object's id.
  EXPECT_EQ(names, (std::vector<std::uint32_t>{kNames + 0x7010, kNames + 0x7011, kNames + 2,
                                               kNames + 7}));
  for (const std::uint32_t head : {PartyState::item_pool.get(), PartyState::walker_pool.get()})
    for (const std::uint32_t node : list_nodes(head)) {
      const std::uint32_t sprite = rd32(node + kListNodeSecond);
      // The assertion stops the test here, before a node without a sprite would have its flags
      // read from address 0.
      ASSERT_NE(sprite, 0u);
      EXPECT_FALSE(Sprite(sprite).has_flag(Sprite::kShown));
    }
  // Items gain bit 0x40, from 0x21 to 0x61, and a scene byte of 255. Walkers keep their flags and
  // get a walk area of -1 instead.
  for (const std::int32_t id : {0x7010, 0x7011}) {
    EXPECT_EQ(rd8(object(id) + kObjectScene), 255u);
    EXPECT_EQ(rd32(object(id) + kObjectFlags), 0x61u);
  }
  for (const std::int32_t id : {2, 7}) {
    EXPECT_EQ(rds32(object(id) + kObjectWalkArea), -1);
    EXPECT_EQ(rd32(object(id) + kObjectFlags), 0x21u);
  }
  // One debug line for each item.
  EXPECT_EQ(g_service_fakes.prints, (std::vector<std::vector<std::uint32_t>>{
                                        {0x4F7664, 0x7010}, {0x4F7664, 0x7011}}));
}

// Without memory for its sprite, or without a numbered text to name the
// sprite's file (the lookup's default text), a pool object's node has none.
TEST_F(PartyPools, ASpriteWithoutMemoryOrANumberedTextLeavesTheNodeWithout) {
  // The round without memory must come first: the other one replaces the text lookup for the rest
  // of the test. Only requests of exactly Sprite::kBytes fail, so allocations of other sizes still
  // succeed.
  for (const bool memory : {false, true}) {
    SCOPED_TRACE(memory ? "no numbered text" : "no memory");
    clear_neighbour_calls();
    set_location_word(kLocationItems, list_of({0x7010}));
    set_location_word(kLocationWalkers, list_of({2}));
    if (memory) fake_neighbour(GameFn::get_numbered_text, 0x4F1189u);
    if (!memory)
      g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size == Sprite::kBytes; };
    game_call<GameFn::mode1_load_pools>();
    g_shell_fakes.alloc_fails_for = nullptr;
    for (const std::uint32_t head : {PartyState::item_pool.get(), PartyState::walker_pool.get()})
      EXPECT_EQ(rd32(head + kListNodeSecond), 0u);
    EXPECT_TRUE(calls_of(GameFn::sprite_create).empty());
    // With no sprite made, the hide step has to be skipped as well, not called with 0.
    EXPECT_TRUE(calls_of(GameFn::sprite_hide).empty());
  }
}

TEST_F(PartyPools, CompanionsAgeByWholeMinutesUpToTheirCap) {
  struct Case {
    std::int8_t cap, counter, threshold;
    std::int32_t elapsed;
    std::int32_t kind;
    std::int8_t aged;
    bool ages;
  };
  // Below the cap, the whole minutes are added to the counter. A sum not above the threshold gives
  // threshold + 3: 5 + 5 = 10 becomes 13, while 5 + 6 = 11 stays 11. The cap applies last, so 20 +
  // 45 = 65 becomes 50. 100 + 40 = 140 would not fit a signed byte, so it must be capped before it
  // is stored.
  for (const Case& c : {
           Case{50, 50, 10, 100 * kMinute, 2, 50, false},   // at its cap: only the time
           Case{50, 60, 10, 100 * kMinute, 2, 60, false},   // above it: likewise
           Case{50, 5, 10, 2 * kMinute, 2, 13, true},       // short absence: threshold + 3
           Case{50, 5, 10, 6 * kMinute - 1, 2, 13, true},   // 5 whole minutes: still short
           Case{50, 5, 10, 6 * kMinute, 2, 11, true},       // 6 minutes pass the threshold
           Case{50, 20, 10, 7 * kMinute, 2, 27, true},
           Case{12, 5, 10, 2 * kMinute, 2, 12, true},       // threshold + 3 capped
           Case{50, 20, 10, 45 * kMinute, 2, 50, true},     // capped
           Case{50, 20, 10, 1 * kMinute, 6, 50, true},      // not shown: the cap
           Case{120, 100, 10, 40 * kMinute, 2, 120, true},  // past 127: the cap, not a wrap
           Case{100, 20, 10, 100000 * kMinute, 2, 100, true},
           Case{50, 12, 10, -3 * kMinute, 2, 13, true},     // a time ahead of the clock
       }) {
    SCOPED_TRACE(testing::Message() << int{c.counter} << " after " << c.elapsed);
    set_kind(c.kind);
    clear_neighbour_calls();
    set_location_word(kLocationItems, 0);
    set_location_word(kLocationWalkers, list_of({4}));
    wr32(object(4) + kObjectCompanion, kCompanion);
    wr8(kCompanion + kCompanionCounterStart, static_cast<std::uint8_t>(c.cap));
    wr8(kCompanion + kCompanionCounter, static_cast<std::uint8_t>(c.counter));
    wr8(kCompanion + kCompanionThreshold, static_cast<std::uint8_t>(c.threshold));
    // The stamp lies far enough from 0 that -3 minutes still gives a valid earlier time, and
    // 100000 minutes, 1746000000 units, keeps the clock below the signed 32-bit limit.
    wr32(kCompanion + kCompanionCrossingTimeCopy, 0x10000000);
    wr32(kGameClock, 0x10000000 + static_cast<std::uint32_t>(c.elapsed));
    game_call<GameFn::mode1_load_pools>();
    EXPECT_EQ(rds8(kCompanion + kCompanionCounter), c.aged);
    // The stamp moves to the present even when the counter stays as it was, so the same absence is
    // not counted again at the next load.
    EXPECT_EQ(rd32(kCompanion + kCompanionCrossingTimeCopy), game_clock());
    const auto records = calls_of(GameFn::object_ext4_get);
    EXPECT_EQ(records.size(), c.ages ? 1u : 0u);
    if (c.ages) {
      EXPECT_EQ(records[0].arguments[0], object(4));
    }
  }
  expect_no_heap_overruns();
}

}  // namespace
