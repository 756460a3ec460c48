// Two tests in one program that allocate in different patterns and rely on
// nothing but the machine reset to start from an empty heap. The program runs
// them twice over, so that each runs after the other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_memory.h"
#include "tests/support/guest_machine_test.h"

namespace {

using HeapAfterReset = GuestMachineTest;

constexpr std::uint32_t kFirstBlock = kDpmiHeapStart + 8;  // of an empty heap

std::uint32_t malloc_of(std::uint32_t size) { return game_call<GameFn::malloc>(size); }
void free_of(std::uint32_t block) { game_call<GameFn::free>(block); }

void fill(std::uint32_t block, std::uint32_t size, std::uint8_t byte) {
  for (std::uint32_t i = 0; i < size; ++i) wr8(block + i, byte);
}
bool filled(std::uint32_t block, std::uint32_t size, std::uint8_t byte) {
  for (std::uint32_t i = 0; i < size; ++i)
    if (rd8(block + i) != byte) return false;
  return true;
}

}  // namespace

// Enough blocks to fill the heap's first DPMI block and go on into a second.
TEST_F(HeapAfterReset, SmallBlocksFreedInTurnAreAllReused) {
  constexpr std::uint32_t kSize = 40;
  std::vector<std::uint32_t> blocks;
  for (std::uint32_t i = 0; i < 6000; ++i) {
    blocks.push_back(malloc_of(kSize));
    fill(blocks.back(), kSize, static_cast<std::uint8_t>(i));
  }
  EXPECT_EQ(blocks.front(), kFirstBlock);
  std::vector<std::uint32_t> freed;
  for (std::size_t i = 1; i < blocks.size(); i += 2) {
    free_of(blocks[i]);
    freed.push_back(blocks[i]);
  }
  std::vector<std::uint32_t> reused;
  for (std::size_t i = 1; i < blocks.size(); i += 2) {
    reused.push_back(malloc_of(kSize));
    fill(reused.back(), kSize, 0xEE);
  }
  std::sort(reused.begin(), reused.end());
  EXPECT_EQ(reused, freed);
  for (std::size_t i = 0; i < blocks.size(); i += 2)
    EXPECT_TRUE(filled(blocks[i], kSize, static_cast<std::uint8_t>(i))) << i;
}

// Blocks over the heap's first three DPMI blocks, which merge across them.
TEST_F(HeapAfterReset, LargeBlocksFreedFromTheTopMergeIntoOne) {
  constexpr std::uint32_t kSize = 3000;
  constexpr std::uint32_t kCount = 200;
  std::vector<std::uint32_t> blocks;
  for (std::uint32_t i = 0; i < kCount; ++i) {
    blocks.push_back(malloc_of(kSize));
    fill(blocks.back(), kSize, static_cast<std::uint8_t>(i));
  }
  EXPECT_EQ(blocks.front(), kFirstBlock);
  for (std::uint32_t i = kCount - 1; i > 0; --i) {
    EXPECT_TRUE(filled(blocks[i], kSize, static_cast<std::uint8_t>(i))) << i;
    free_of(blocks[i]);
  }
  EXPECT_EQ(malloc_of((kCount - 1) * kSize), blocks[1]);
  EXPECT_TRUE(filled(blocks[0], kSize, 0));
}
