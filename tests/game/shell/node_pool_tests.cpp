/*
 * Tests a pool of list nodes through the game's own functions, checking the words they leave in
 * guest memory and the heap calls and prints the fakes record. A chunk holds 512 tagged blocks
 * followed by its bookkeeping words; chunks are linked both ways, and one of them is current.
 * Allocation scans the current chunk upwards. Past block 492 it needs a refill, which may rewind
 * the chunk, move to another, release one or grow the pool.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/shell/shell_test_fixture.h"

namespace {

using NodePool = ShellTest;

constexpr std::uint32_t kCurrentChunk = 0x60FB8C;
// 512 blocks of 16 bytes make 8192, and eight words of bookkeeping behind them add 32.
constexpr std::uint32_t kChunkBytes = 8224;

// Chunks come from the fake heap one after another.
constexpr std::uint32_t chunk_number(std::uint32_t n) {
  // Chunk 2 lies 16448 bytes above the heap base, provided the pool is the only user of the fake
  // heap.
  return kFakeHeapBase + n * kChunkBytes;
}
constexpr std::uint32_t node_of_block(std::uint32_t chunk, std::uint32_t block) {
  // A block is a tag word and then the node's three words, so block 100 has its node at chunk +
  // 1604.
  return chunk + 16 * block + 4;
}

// The block where the next allocation starts looking, not a count of nodes in use: it returns to
// the start on a rewind.
std::uint32_t scan_index(std::uint32_t chunk) { return rd32(chunk + 8192); }
std::int32_t free_count(std::uint32_t chunk) { return rds32(chunk + 8196); }
// Becomes 1 when growth adds a newer chunk behind this one; a chunk that is empty but has 0 here
// is not released.
std::uint32_t retired(std::uint32_t chunk) { return rd32(chunk + 8200); }
std::uint32_t clock_stamp(std::uint32_t chunk) { return rd32(chunk + 8204); }
std::uint32_t next_chunk(std::uint32_t chunk) { return rd32(chunk + 8216); }
std::uint32_t previous_chunk(std::uint32_t chunk) { return rd32(chunk + 8220); }
std::uint32_t tag_of(std::uint32_t node) { return rd32(node - 4); }

std::uint32_t alloc_node() { return game_call<GameFn::alloc_list_node>(); }
void free_node(std::uint32_t node) { game_call<GameFn::free_list_node>(node); }

std::vector<std::uint32_t> alloc_nodes(std::uint32_t count) {
  std::vector<std::uint32_t> nodes;
  for (std::uint32_t i = 0; i < count; ++i) nodes.push_back(alloc_node());
  return nodes;
}

// Formats of the pool's reports, with as many conversions as the game passes
// values.
void poke_report_formats() {
  // A recorded print is the format's address and then one word per conversion, so the text decides
  // the row's length: three conversions at 0x4F2B17 give the four words the bad-free cases expect.
  const std::pair<std::uint32_t, const char*> formats[] = {
      {0x4F29D8, "%s\n"},       {0x4F29ED, "%s %d\n"},    {0x4F2AB4, "no pool\n"},
      {0x4F2B17, "%s %s %d\n"}, {0x4F2B6D, "%s %s %d\n"}, {0x4F2A2A, "broken tag\n"},
      {0x4F2A4E, "block %x\n"}, {0x4F2A6A, "chunk %x\n"}, {0x4F2A96, "%x\n"},
      {0x4F2AA0, "%x\n"},       {0x4F2AAA, "%x\n"},
  };
  for (const auto& [address, text] : formats) poke_text(address, text);
}

using Prints = std::vector<std::vector<std::uint32_t>>;

}  // namespace

TEST_F(NodePool, FirstNodeMakesAChunkWithEveryOtherBlockFree) {
  wr32(kGameClock, 1234);
  const std::uint32_t node = alloc_node();
  const std::uint32_t chunk = chunk_number(0);

  EXPECT_EQ(g_shell_fakes.allocs, (std::vector<AllocCall>{{8224, 0x4F29B6, 0x4F29A5, 170}}));
  EXPECT_EQ(rd32(kCurrentChunk), chunk);
  EXPECT_EQ(node, chunk + 4);
  EXPECT_EQ(tag_of(node), kInUseTag);
  EXPECT_EQ(rd32(node), 0u);
  EXPECT_EQ(rd32(node + 4), 0u);
  EXPECT_EQ(rd32(node + 8), 0u);
  for (std::uint32_t block = 1; block < 512; ++block)
    ASSERT_EQ(rd32(chunk + 16 * block), kFreeTag) << "block " << block;

  EXPECT_EQ(scan_index(chunk), 1u);
  EXPECT_EQ(free_count(chunk), 511);
  EXPECT_EQ(retired(chunk), 0u);
  EXPECT_EQ(clock_stamp(chunk), 1234u);
  EXPECT_EQ(rd32(chunk + 8208), chunk + 4);
  EXPECT_EQ(rd32(chunk + 8212), chunk + 8196);
  EXPECT_EQ(next_chunk(chunk), 0u);
  EXPECT_EQ(previous_chunk(chunk), 0u);

  // The stamp follows handing out, not giving back.
  wr32(kGameClock, 2000);
  free_node(node);
  EXPECT_EQ(clock_stamp(chunk), 1234u);
  EXPECT_EQ(free_count(chunk), 512);
  EXPECT_EQ(tag_of(node), kFreeTag);
  alloc_node();
  EXPECT_EQ(clock_stamp(chunk), 2000u);
}

// The scan ends after block 492 although blocks 493 to 511 are free, so 512 - 493 = 19 remain.
// With so few left the refill grows the pool, and those blocks stay tagged and counted as they
// were.
TEST_F(NodePool, AChunkHandsOut493NodesThenTheNextComesFromANewChunkThatRetiresIt) {
  const std::uint32_t first = chunk_number(0);
  const std::vector<std::uint32_t> nodes = alloc_nodes(493);
  for (std::uint32_t i = 0; i < 493; ++i) ASSERT_EQ(nodes[i], node_of_block(first, i));
  EXPECT_EQ(g_shell_fakes.allocs.size(), 1u);
  EXPECT_EQ(free_count(first), 19);

  wr32(kGameClock, 99);
  const std::uint32_t second = chunk_number(1);
  EXPECT_EQ(alloc_node(), node_of_block(second, 0));
  EXPECT_EQ(g_shell_fakes.allocs.size(), 2u);
  EXPECT_EQ(rd32(kCurrentChunk), second);
  EXPECT_EQ(retired(first), 1u);
  EXPECT_EQ(retired(second), 0u);
  EXPECT_EQ(next_chunk(first), second);
  EXPECT_EQ(previous_chunk(second), first);
  EXPECT_EQ(clock_stamp(second), 99u);
  EXPECT_EQ(free_count(first), 19);
  for (std::uint32_t block = 493; block < 512; ++block)
    EXPECT_EQ(rd32(first + 16 * block), kFreeTag) << "block " << block;
}

// Freed blocks behind the scan stay out of reach until it rewinds: after 100 allocations and 64
// frees the next node is block 100, not block 0.
TEST_F(NodePool, AFreedNodeIsReusedOnlyAfterARefillAndComesBackZeroed) {
  const std::uint32_t chunk = chunk_number(0);
  const std::vector<std::uint32_t> nodes = alloc_nodes(100);
  for (std::uint32_t i = 0; i < 64; ++i) {
    poke_words(nodes[i], {0x1111, 0x2222, 0x3333});
    free_node(nodes[i]);
  }
  EXPECT_EQ(alloc_node(), node_of_block(chunk, 100));

  // Blocks 101 to 492 fill the rest; the scan then passes block 492 with 83
  // blocks free, and the refill starts it over at block 0.
  alloc_nodes(392);
  // 493 blocks went out and 64 came back: 512 - 493 + 64 = 83, enough to stay in this chunk.
  EXPECT_EQ(free_count(chunk), 83);
  const std::uint32_t reused = alloc_node();
  EXPECT_EQ(reused, node_of_block(chunk, 0));
  EXPECT_EQ(scan_index(chunk), 1u);
  EXPECT_EQ(rd32(reused), 0u);
  EXPECT_EQ(rd32(reused + 4), 0u);
  EXPECT_EQ(rd32(reused + 8), 0u);
  EXPECT_EQ(g_shell_fakes.allocs.size(), 1u);
}

// Freeing a chunk's last node releases nothing; that waits for a refill. The first chunk, with all
// 512 blocks free, would also be the best one to move to, so its release shows that an empty
// retired chunk is dropped rather than reused.
TEST_F(NodePool, RefillGivesARetiredChunkBackOnceAllItsNodesAreFree) {
  const std::uint32_t first = chunk_number(0);
  const std::uint32_t second = chunk_number(1);
  const std::vector<std::uint32_t> first_nodes = alloc_nodes(493);
  alloc_node();
  for (std::uint32_t node : first_nodes) free_node(node);
  EXPECT_EQ(free_count(first), 512);
  EXPECT_TRUE(g_shell_fakes.frees.empty());

  // Filling the second chunk makes the next allocation refill.
  alloc_nodes(492);
  const std::uint32_t third = chunk_number(2);
  EXPECT_EQ(alloc_node(), node_of_block(third, 0));
  EXPECT_EQ(g_shell_fakes.frees, (std::vector<FreeCall>{{first, 0x4F2B8A, 372}}));
  EXPECT_EQ(previous_chunk(second), 0u);
  EXPECT_EQ(next_chunk(second), third);
  EXPECT_EQ(retired(second), 1u);
  EXPECT_EQ(rd32(kCurrentChunk), third);
}

TEST_F(NodePool, RefillMovesToAMarkedlyEmptierChunkAndGivesBackTheCurrentOneWhenRetiredAndEmpty) {
  const std::uint32_t first = chunk_number(0);
  const std::uint32_t second = chunk_number(1);
  const std::vector<std::uint32_t> first_nodes = alloc_nodes(493);
  alloc_nodes(493);  // the second chunk's blocks 0 to 492
  for (std::uint32_t i = 0; i < 100; ++i) free_node(first_nodes[i]);

  // 119 free blocks beat the second chunk's 19 by more than 64.
  EXPECT_EQ(alloc_node(), first_nodes[0]);
  EXPECT_EQ(rd32(kCurrentChunk), first);
  EXPECT_EQ(g_shell_fakes.allocs.size(), 2u);

  // Node 0 is in use again, while nodes 1 to 99 are still free and must not be freed twice. These
  // 394 frees raise the count from 118 to 512.
  for (std::uint32_t i = 0; i < 493; ++i)
    if (i == 0 || i >= 100) free_node(first_nodes[i]);
  EXPECT_EQ(free_count(first), 512);
  const std::uint32_t third = chunk_number(2);
  // The first chunk is current, retired and empty, so the refill releases it and falls back to the
  // second. That one has only 19 free blocks, so a third chunk is added and the second retired.
  EXPECT_EQ(game_call<GameFn::refill_node_pool>(), third);
  EXPECT_EQ(g_shell_fakes.frees, (std::vector<FreeCall>{{first, 0x4F2B8A, 372}}));
  EXPECT_EQ(previous_chunk(second), 0u);
  EXPECT_EQ(retired(second), 1u);

  // The last chunk is never given back, however empty.
  EXPECT_EQ(game_call<GameFn::refill_node_pool>(), third);
  EXPECT_EQ(g_shell_fakes.frees.size(), 1u);
  EXPECT_EQ(scan_index(third), 0u);
}

// Growing three times retires the first two chunks and leaves the middle one empty, so it is
// released when it is current. The first chunk's 100 free blocks are then enough to go on with,
// and the last one's 120 lead by only 20, too few for a move.
TEST_F(NodePool, GivingBackACurrentChunkInTheMiddleContinuesAtThePreviousChunk) {
  for (int i = 0; i < 3; ++i) game_call<GameFn::grow_node_pool>();
  const std::uint32_t first = chunk_number(0);
  const std::uint32_t middle = chunk_number(1);
  const std::uint32_t last = chunk_number(2);
  // Only the counts matter to a refill: the outer chunks pretend to be in use.
  wr32(first + 8196, 100);
  wr32(last + 8196, 120);
  wr32(kCurrentChunk, middle);

  EXPECT_EQ(game_call<GameFn::refill_node_pool>(), first);
  EXPECT_EQ(g_shell_fakes.frees, (std::vector<FreeCall>{{middle, 0x4F2B8A, 372}}));
  EXPECT_EQ(next_chunk(first), last);
  EXPECT_EQ(previous_chunk(last), first);
  EXPECT_EQ(g_shell_fakes.allocs.size(), 3u);
}

struct BadFreeCase {
  const char* name;
  // Must leave 0x5EED in the node's first word, since the test checks that the rejected free did
  // not overwrite it.
  std::uint32_t (*prepare)();  // makes the pool and returns the node to free
  std::vector<std::uint32_t> report;
  friend void PrintTo(const BadFreeCase& bad_free, std::ostream* out) { *out << bad_free.name; }
};

class BadFree : public ShellTest, public ::testing::WithParamInterface<BadFreeCase> {};

TEST_P(BadFree, IsReportedAndChangesNothing) {
  poke_report_formats();
  const std::uint32_t node = GetParam().prepare();
  const std::uint32_t chunk = rd32(kCurrentChunk);
  // Without a pool the current chunk is 0, and the count would be read from address 8196.
  const std::int32_t free_before = chunk != 0 ? free_count(chunk) : 0;
  const std::uint32_t tag_before = tag_of(node);
  g_service_fakes.prints.clear();

  free_node(node);
  EXPECT_EQ(g_service_fakes.prints, Prints{GetParam().report});
  EXPECT_EQ(tag_of(node), tag_before);
  EXPECT_EQ(rd32(node), 0x5EEDu);
  if (chunk != 0) {
    EXPECT_EQ(free_count(chunk), free_before);
  }
}

namespace {

// A node-like word pair outside every chunk: its data word reads 0x5EED.
constexpr std::uint32_t kStrayNode = 0x9004;

// The in-use tag makes these words look like a live node, so the tag cannot be the reason for the
// report.
std::uint32_t stray_node_without_pool() {
  poke_words(kStrayNode - 4, {kInUseTag, 0x5EED});
  return kStrayNode;
}

std::uint32_t node_freed_before() {
  const std::uint32_t node = alloc_node();
  free_node(node);
  wr32(node, 0x5EED);
  return node;
}

std::uint32_t block_never_handed_out() {
  alloc_node();
  // Block 500 lies beyond the last block the scan hands out and still has its free tag from the
  // chunk's creation, hence the same report as for a second free.
  const std::uint32_t node = node_of_block(chunk_number(0), 500);
  wr32(node, 0x5EED);
  return node;
}

std::uint32_t in_use_tag_outside_every_chunk() {
  alloc_node();
  return stray_node_without_pool();
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(
    NodePool, BadFree,
    ::testing::Values(
        BadFreeCase{"NoPool", &stray_node_without_pool, {0x4F2AB4}},
        BadFreeCase{"FreedTwice", &node_freed_before, {0x4F2B17, 0x4F2AE4, 0x4F2AD3, 298}},
        BadFreeCase{"NeverHandedOut", &block_never_handed_out, {0x4F2B17, 0x4F2AE4, 0x4F2AD3, 298}},
        BadFreeCase{"OutsideEveryChunk", &in_use_tag_outside_every_chunk,
                    {0x4F2B6D, 0x4F2B45, 0x4F2B34, 327}}),
    [](const ::testing::TestParamInfo<BadFreeCase>& bad_free) {
      return std::string(bad_free.param.name);
    });

// One node more than a chunk's 493 makes two chunks, and nodes still in use do not hold back their
// release. With no pool left, a second call releases nothing.
TEST_F(NodePool, FreePoolGivesEveryChunkBackFromTheFirstAndForgetsThePool) {
  alloc_nodes(494);
  free_node(node_of_block(chunk_number(0), 7));
  game_call<GameFn::free_node_pool>();
  EXPECT_EQ(g_shell_fakes.frees, (std::vector<FreeCall>{{chunk_number(0), 0x4F2994, 153},
                                                        {chunk_number(1), 0x4F2994, 153}}));
  EXPECT_EQ(rd32(kCurrentChunk), 0u);

  game_call<GameFn::free_node_pool>();
  EXPECT_EQ(g_shell_fakes.frees.size(), 2u);
  EXPECT_EQ(alloc_node(), node_of_block(chunk_number(2), 0));
}

// One broken block is in the retired chunk, the other is the last block of the current one, which
// no allocation has reached. So the check has to walk the whole list and all 512 blocks of a
// chunk.
TEST_F(NodePool, CheckReportsEachBrokenTagOfEveryChunkWithSixPrints) {
  poke_report_formats();
  alloc_nodes(494);
  const std::uint32_t first = chunk_number(0);
  const std::uint32_t second = chunk_number(1);
  poke_words(first + 16, {0xDEADBEEF, 0x11, 0x22, 0x33});
  poke_words(second + 16 * 511, {0, 0, 0, 0});
  game_call<GameFn::check_node_pool>();
  EXPECT_EQ(g_service_fakes.prints, (Prints{{0x4F2A2A},
                                          {0x4F2A4E, first + 16},
                                          {0x4F2A6A, first},
                                          {0x4F2A96, 0x11},
                                          {0x4F2AA0, 0x22},
                                          {0x4F2AAA, 0x33},
                                          {0x4F2A2A},
                                          {0x4F2A4E, second + 16 * 511},
                                          {0x4F2A6A, second},
                                          {0x4F2A96, 0},
                                          {0x4F2AA0, 0},
                                          {0x4F2AAA, 0}}));
}

// A full first chunk (493 nodes handed out) makes the failing allocation the
// growth of the pool rather than its creation.
class OutOfMemory : public ShellTest, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(OutOfMemory, PrintsTwoLinesAndEndsTheGameWithoutTouchingThePool) {
  poke_report_formats();
  alloc_nodes(GetParam());
  const std::uint32_t current = rd32(kCurrentChunk);
  // If the pool used the null result of a failed allocation as a chunk, its writes would land at
  // guest addresses 0 to 8223, and this copy would show them.
  const std::vector<std::uint8_t> low_memory = peek_bytes(0, kChunkBytes);
  g_shell_fakes.alloc_fails = true;

  EXPECT_THROW(alloc_node(), GuestProgramExit);
  EXPECT_EQ(g_service_fakes.prints, (Prints{{0x4F29D8, 0x4F29BF}, {0x4F29ED, 0x4F29DC, 173}}));
  EXPECT_EQ(g_service_fakes.fatals, (std::vector<FatalCall>{{0, 0x4F2A11, 0xFFFFFFFF}}));
  EXPECT_EQ(rd32(kCurrentChunk), current);
  // The old chunk may be retired and linked only once the new one exists, so both words must still
  // be 0.
  if (current != 0) {
    EXPECT_EQ(retired(current), 0u);
    EXPECT_EQ(next_chunk(current), 0u);
  }
  EXPECT_EQ(peek_bytes(0, kChunkBytes), low_memory);
}

INSTANTIATE_TEST_SUITE_P(NodePool, OutOfMemory, ::testing::Values(0u, 493u));

// EXPECT_EXIT runs the allocation in a child process, so this process's fakes show nothing of it;
// the exit code and the log are what can be checked.
TEST_F(NodePool, AFatalErrorThatReturnsStopsTheRuntime) {
  g_shell_fakes.alloc_fails = true;
  g_service_fakes.fatal_returns = true;
  EXPECT_EXIT(alloc_node(), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(log_text().find("FATAL: noreturn call returned at 0042ae75"), std::string::npos);
}
