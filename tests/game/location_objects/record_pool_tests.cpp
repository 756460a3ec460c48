// The record pool: blocks carved record by record, the list of records, the
// lookup by owner and kind (and location), and freeing the whole pool.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/shell/assertion_end.h"
#include "game/location_objects/record_pool.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/location_objects/record_pool_test.h"

namespace {

// A block header of 12 bytes and a data area of 20480, the capacity the tests read back.
constexpr std::uint32_t kBlockBytes = 20492;
constexpr AllocCall kBlockAllocation{kBlockBytes, 0x500D2B, 0x500D18, 126};
constexpr AssertionFailure kNoBlock{0x500D4F, 0x500D34, 0x500D66, 0x500D53, 127, 0x500D8A};
// Lines without values: the fake print records just the format's address for them, so each
// expected row holds one word.
constexpr std::uint32_t kFirstRecordLine = 0x500EB4;
constexpr std::uint32_t kAppendedLine = 0x500EC8;
constexpr std::uint32_t kNotListedLine = 0x500ED5;

using Lines = std::vector<std::vector<std::uint32_t>>;

class RecordPool : public PoolTest {
 protected:
  static std::uint32_t alloc(std::uint32_t size) {
    return game_call<GameFn::record_pool_alloc>(size, 0x500EF3u);
  }
  static std::uint32_t used(std::uint32_t block) { return rd32(block + kPoolBlockUsed); }
};

TEST_F(RecordPool, TheFirstAllocationMakesOneBlockAndRecordsFollowEachOther) {
  const std::uint32_t first = alloc(52);
  const std::uint32_t second = alloc(52);

  // The node pool takes its first chunk for the block's node.
  ASSERT_EQ(g_shell_fakes.allocs.size(), 2u);
  EXPECT_EQ(g_shell_fakes.allocs[0], kBlockAllocation);
  ASSERT_EQ(pool_blocks().size(), 1u);
  const std::uint32_t block = pool_blocks()[0];
  EXPECT_EQ(rd32(block + kPoolBlockCapacity), 20480u);
  EXPECT_EQ(used(block), 104u);
  EXPECT_EQ(rd32(block + kPoolBlockData), block + 12);
  EXPECT_EQ(first, block + 12);
  EXPECT_EQ(second, first + 52);
  EXPECT_EQ(peek_bytes(first, 104), Bytes(104, 0));
  EXPECT_TRUE(pool_records().empty()) << "carving lists nothing";
}

TEST_F(RecordPool, ARequestThatLeavesLessThanFiveBytesOfTheHeadBlockStartsANewBlock) {
  const struct {
    std::uint32_t used, size;
    bool new_block;
  } cases[] = {
      {20424, 52, true},   // 20424 + 52 + 4 is not below 20480
      {20424, 48, false},  // 8 bytes stay behind it
      {20424, 51, false},  // 5 bytes stay
      {20480, 0, true},    // a full block
      {0, 20480, true},    // a whole data area fits only a new block
      {0, 20475, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.used << " + " << c.size);
    // Forgetting the list makes alloc(0) start a new block with nothing used, so every case begins
    // with a single block whose fill is then poked instead of carved.
    wr32(kPoolBlocks, 0);
    alloc(0);
    const std::uint32_t head = pool_blocks().at(0);
    wr32(head + kPoolBlockUsed, c.used);

    const std::uint32_t record = alloc(c.size);

    const std::vector<std::uint32_t> blocks = pool_blocks();
    ASSERT_EQ(blocks.size(), c.new_block ? 2u : 1u);
    // New blocks go to the front of the list, so the block of the case is the last one in either
    // outcome.
    EXPECT_EQ(blocks.back(), head);
    if (c.new_block) {
      EXPECT_EQ(record, blocks[0] + 12);
      EXPECT_EQ(used(blocks[0]), c.size);
      EXPECT_EQ(used(head), c.used) << "the old block's rest is left";
    } else {
      EXPECT_EQ(record, head + 12 + c.used);
      EXPECT_EQ(used(head), c.used + c.size);
    }
  }
}

TEST_F(RecordPool, OnlyTheHeadBlockIsTriedForRoom) {
  alloc(0);
  const std::uint32_t older = pool_blocks()[0];
  // Marking the block full forces a second one. That head is then set to 20470, where 10 + 4 more
  // gives 20484 and does not fit, while the older block is emptied. The next request still makes a
  // third block.
  wr32(older + kPoolBlockUsed, 20480);
  alloc(10);
  const std::uint32_t head = pool_blocks()[0];
  wr32(head + kPoolBlockUsed, 20470);
  wr32(older + kPoolBlockUsed, 0);

  const std::uint32_t record = alloc(10);

  ASSERT_EQ(pool_blocks().size(), 3u);
  EXPECT_EQ(record, pool_blocks()[0] + 12);
  EXPECT_EQ(used(older), 0u);
}

TEST_F(RecordPool, ARequestLargerThanABlockEndsTheGameWithoutCarvingAnything) {
  // One byte past the data area, then two sizes that upset a plain sum: 0x7FFFFFFF + 4 is negative
  // as a signed number, and 0xFFFFFFFC + 4 wraps to 0, which would seem to fit.
  for (const std::uint32_t size : {20481u, 0x7FFFFFFFu, 0xFFFFFFFCu}) {
    SCOPED_TRACE(size);
    g_service_fakes = {};
    expect_game_end([&] { alloc(size); });
    ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
    EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
    EXPECT_EQ(peek_text(g_service_fakes.fatals[0].message),
              "Record pool request larger than a block");
    // The size is refused before a block is asked for, so no allocation is recorded and the pool
    // is still empty for the next size.
    EXPECT_TRUE(g_shell_fakes.allocs.empty());
    EXPECT_EQ(rd32(kPoolBlocks), 0u);
  }
}

TEST_F(RecordPool, ABlockThatCannotBeHadEndsTheGameInTheGamesAssertion) {
  arm_assertion(kNoBlock);
  g_shell_fakes.alloc_fails = true;
  expect_game_end([] { alloc(52); });
  expect_assertion(kNoBlock);
  EXPECT_EQ(rd32(kPoolBlocks), 0u);
}

TEST_F(RecordPool, RecordsAreAppendedAtTheEndAndUnlinkedWithoutTheirBytes) {
  const std::uint32_t a = add_record(20, PoolKind::short_save);
  const std::uint32_t b = add_record(21, PoolKind::short_save);
  const std::uint32_t c = add_record(22, PoolKind::full_save);
  EXPECT_EQ(pool_records(), (std::vector<std::uint32_t>{a, b, c}));
  EXPECT_EQ(g_service_fakes.prints, (Lines{{kFirstRecordLine}, {kAppendedLine}, {kAppendedLine}}));

  g_service_fakes = {};
  game_call<GameFn::record_pool_unlink>(a);
  EXPECT_EQ(pool_records(), (std::vector<std::uint32_t>{b, c}));
  EXPECT_EQ(rd32(a + kPoolRecordNext), 0u);
  EXPECT_EQ(rd32(a + kPoolRecordOwner), 20u) << "its bytes stay";
  EXPECT_TRUE(g_service_fakes.prints.empty());

  // `a` is no longer listed, so this prints the line for that and changes nothing. The successful
  // unlink above printed no line.
  game_call<GameFn::record_pool_unlink>(a);
  EXPECT_EQ(g_service_fakes.prints, Lines{{kNotListedLine}});
  EXPECT_EQ(pool_records(), (std::vector<std::uint32_t>{b, c}));

  // The tail goes first and then the sole record, so both the last link and the list's head have
  // to be rewritten.
  game_call<GameFn::record_pool_unlink>(c);
  EXPECT_EQ(pool_records(), std::vector<std::uint32_t>{b});
  game_call<GameFn::record_pool_unlink>(b);
  EXPECT_TRUE(pool_records().empty());

  g_service_fakes = {};
  game_call<GameFn::record_pool_unlink>(b);
  EXPECT_TRUE(g_service_fakes.prints.empty()) << "an empty list: nothing at all";
  // A record appended again goes to the end, its old link dropped.
  wr32(a + kPoolRecordNext, c);
  // Were the old link kept, `c` would appear in the list behind `a`.
  game_call<GameFn::record_pool_append>(a);
  game_call<GameFn::record_pool_append>(b);
  EXPECT_EQ(pool_records(), (std::vector<std::uint32_t>{a, b}));
}

TEST_F(RecordPool, RecordsAreFoundByOwnerAndKindAndLocationBoundKindsByTheCurrentLocation) {
  const std::uint32_t short_save = add_record(40, PoolKind::short_save);
  const std::uint32_t trigger_save = add_record(40, PoolKind::trigger_save);
  const std::uint32_t in_3 = add_record(40, PoolKind::ext8, 3);
  const std::uint32_t in_5 = add_record(40, PoolKind::ext8, 5);
  const std::uint32_t placement_in_5 = add_record(40, PoolKind::ext16, 5);
  add_record(40, PoolKind::short_save);
  // Added under a kind of the table, since add_record looks the kind up there, and given kind 64
  // afterwards.
  const std::uint32_t odd = add_record(40, PoolKind::short_save);
  wr32(odd + kPoolRecordKind, 64);  // a kind outside the table

  const struct {
    std::int32_t location, owner, kind;
    std::uint32_t found;
  } cases[] = {
      {3, 40, 1, short_save},  // the first of two
      {3, 40, 32, trigger_save},
      {9, 40, 1, short_save},  // whatever the location
      {3, 41, 1, 0},
      {3, 40, 2, 0},
      {3, 40, 8, in_3},
      {5, 40, 8, in_5},
      {4, 40, 8, 0},
      {5, 40, 16, placement_in_5},
      {3, 40, 16, 0},
      {3, 40, 64, 0},  // listed, but of no kind of the table
      {3, 40, 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.location << " " << c.owner << " " << c.kind);
    // The lookup gets owner and kind alone and takes the location from the current location's
    // record, so each case enters its location first. Kind 3 finds nothing although kind 1 is
    // listed: kinds are compared whole, not bit by bit.
    enter_location(c.location);
    EXPECT_EQ(game_call<GameFn::record_pool_find>(c.owner, c.kind), c.found);
  }
}

TEST_F(RecordPool, FreeingAnEmptyListKeepsTheBlocksInService) {
  alloc(100);
  const std::uint32_t block = pool_blocks()[0];

  // What counts is the list of records, not the blocks: 100 bytes are carved but nothing is
  // listed, so the block stays and the next record follows at offset 100.
  game_call<GameFn::object_pools_free>();

  EXPECT_TRUE(g_shell_fakes.frees.empty());
  EXPECT_EQ(pool_blocks(), std::vector<std::uint32_t>{block});
  EXPECT_EQ(alloc(4), block + 12 + 100);
}

TEST_F(RecordPool, FreeingAFullListFreesEveryBlockAndStartsTheWalkOfMovedObjectsAfresh) {
  add_record(30, PoolKind::ext8, 3);
  // This leaves too little of the first block for another ext8 record, so the next one opens a
  // second block and the list runs across both.
  alloc(20440);
  add_record(31, PoolKind::ext8, 3);
  const std::vector<std::uint32_t> blocks = pool_blocks();
  // The nodes are noted beforehand, since the emptied list no longer leads to them.
  const std::vector<std::uint32_t> nodes = list_nodes(rd32(kPoolBlocks));
  ASSERT_EQ(blocks.size(), 2u);
  // A walk left on its first record: the next would start inside a block
  // that is freed now.
  EXPECT_EQ(game_call<GameFn::object_ext8_next>(0, 3), 30);

  game_call<GameFn::object_pools_free>();

  std::vector<std::uint32_t> freed;
  for (const FreeCall& call : g_shell_fakes.frees) freed.push_back(call.block);
  // The newest block goes first, and nothing else is freed: the list's nodes return to the node
  // pool and not to the heap.
  EXPECT_EQ(freed, blocks);
  for (const std::uint32_t node : nodes) EXPECT_FALSE(node_in_use(node));
  EXPECT_EQ(rd32(kPoolRecords), 0u);
  EXPECT_EQ(rd32(kPoolBlocks), 0u);
  EXPECT_EQ(rd32(kExt8Cursor), 0u);

  // The pool as a saved game's load rebuilds it: the walk starts at its head.
  add_record(32, PoolKind::ext8, 3);
  EXPECT_EQ(game_call<GameFn::object_ext8_next>(0, 3), 32);
  // That walk ended on the list's last record without its closing -1; after
  // the next free the first call finds a record again.
  ASSERT_EQ(rd8(kExt8WalkEnded), 1u);
  game_call<GameFn::object_pools_free>();
  EXPECT_EQ(rd8(kExt8WalkEnded), 0u);
  add_record(33, PoolKind::ext8, 3);
  // With the ended flag left at 1, this call would give the closing -1 instead of owner 33.
  EXPECT_EQ(game_call<GameFn::object_ext8_next>(0, 3), 33);
}

}  // namespace
