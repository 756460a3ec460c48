#include <gtest/gtest.h>

#include "game/binding/game_function.h"
#include "runtime/machine/dpmi_memory_blocks.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/crt/crt_test.h"

using CrtHeap = CrtTest;

namespace {

std::uint32_t malloc_of(std::uint32_t size) { return game_call<GameFn::malloc>(size); }
void free_of(std::uint32_t block) { game_call<GameFn::free>(block); }

}  // namespace

TEST_F(CrtHeap, FirstFitTakesTheLowestFreeBlockThatHoldsTheRequest) {
  const std::uint32_t a = malloc_of(40);
  const std::uint32_t b = malloc_of(200);
  const std::uint32_t c = malloc_of(40);
  const std::uint32_t d = malloc_of(200);
  ASSERT_NE(a, 0u);
  EXPECT_LT(a, b);
  free_of(b);
  free_of(d);
  EXPECT_EQ(malloc_of(300), d);  // b is too small; d merged with the free rest
  EXPECT_EQ(malloc_of(100), b);        // the lowest that does
  EXPECT_EQ(rd32(c - 8) & ~1u, 48u);   // header: size with the in-use bit
}

TEST_F(CrtHeap, FreedNeighboursMergeSoTheirJointRoomCanBeReused) {
  const std::uint32_t a = malloc_of(100);
  const std::uint32_t b = malloc_of(100);
  const std::uint32_t c = malloc_of(100);
  malloc_of(100);  // keeps c's block from merging with the rest of the heap
  free_of(a);
  free_of(c);
  free_of(b);  // merges with both neighbours
  EXPECT_EQ(malloc_of(320), a);
}

TEST_F(CrtHeap, RequestsThatCannotBeMetGiveZeroAndLeaveTheHeapUsable) {
  const std::uint32_t kept = malloc_of(64);
  wr32(kept, 0x12345678);
  for (const std::uint32_t size : {0xFFFFFFFFu, 0x0F000000u, 0x0C000000u}) {
    EXPECT_EQ(malloc_of(size), 0u) << size;
  }
  EXPECT_EQ(game_call<GameFn::calloc>(0x10000u, 0x10001u), 0u);  // product overflows
  EXPECT_EQ(game_call<GameFn::realloc>(kept, 0x0C000000u), 0u);
  EXPECT_EQ(rd32(kept), 0x12345678u);  // a failed realloc keeps the block
  EXPECT_NE(malloc_of(64), 0u);
}

TEST_F(CrtHeap, LargeRequestsGetADpmiBlockOfTheirOwnSize) {
  const unsigned before = dpmi_used_block_count();
  const std::uint32_t big = malloc_of(3 << 20);
  ASSERT_NE(big, 0u);
  wr8(big + (3 << 20) - 1, 1);
  EXPECT_EQ(dpmi_used_block_count(), before + 1);
  free_of(big);
  EXPECT_EQ(malloc_of(2 << 20), big);  // its room serves later requests
  EXPECT_EQ(dpmi_used_block_count(), before + 1);
}

TEST_F(CrtHeap, FreeOfZeroIsHarmlessAndCallocZeroesReusedMemory) {
  free_of(0);
  const std::uint32_t a = malloc_of(64);
  for (std::uint32_t i = 0; i < 64; i += 4) wr32(a + i, 0xFFFFFFFF);
  free_of(a);
  const std::uint32_t b = game_call<GameFn::calloc>(8u, 8u);
  EXPECT_EQ(b, a);
  for (std::uint32_t i = 0; i < 64; i += 4) EXPECT_EQ(rd32(b + i), 0u);
}

TEST_F(CrtHeap, ReallocKeepsTheBytesWhereverTheBlockEndsUp) {
  EXPECT_NE(game_call<GameFn::realloc>(0u, 10u), 0u);  // as malloc
  const std::uint32_t a = malloc_of(32);
  const std::uint32_t fence = malloc_of(32);
  for (std::uint32_t i = 0; i < 32; ++i) wr8(a + i, static_cast<std::uint8_t>(i + 1));
  EXPECT_EQ(game_call<GameFn::realloc>(a, 16u), a);  // shrinks in place
  const std::uint32_t moved = game_call<GameFn::realloc>(a, 1000u);
  EXPECT_NE(moved, a);
  for (std::uint32_t i = 0; i < 16; ++i) EXPECT_EQ(rd8(moved + i), i + 1) << i;
  EXPECT_EQ(game_call<GameFn::realloc>(moved, 0u), 0u);  // frees it
  EXPECT_NE(fence, 0u);
  EXPECT_EQ(malloc_of(16), a);
}

TEST_F(CrtHeap, FreeingAnAddressThatIsNoBlockStopsTheProgram) {
  const std::uint32_t a = malloc_of(16);
  EXPECT_EXIT(free_of(a + 8), ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(log_count("is not an allocated block"), 1u);
}
