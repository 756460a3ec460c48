#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/heap.h"
#include "game/crt/kept_blocks.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/dpmi_memory_blocks.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/crt/crt_test.h"

// The heap empty, as before the start-up puts the standard streams in it.
class CrtHeap : public CrtTest {
 protected:
  CrtHeap() : CrtTest(LibraryStart::not_yet) {}
};

namespace {

std::uint32_t malloc_of(std::uint32_t size) { return game_call<GameFn::malloc>(size); }
void free_of(std::uint32_t block) { game_call<GameFn::free>(block); }

}  // namespace

// Blocks of over a kilobyte go straight back to the free list.
TEST_F(CrtHeap, FirstFitTakesTheLowestFreeBlockThatHoldsTheRequest) {
  const std::uint32_t a = malloc_of(40);
  const std::uint32_t b = malloc_of(2000);
  const std::uint32_t c = malloc_of(40);
  const std::uint32_t d = malloc_of(2000);
  ASSERT_NE(a, 0u);
  EXPECT_LT(a, b);
  free_of(b);
  free_of(d);
  EXPECT_EQ(malloc_of(3000), d);  // b is too small; d merged with the free rest
  EXPECT_EQ(malloc_of(1500), b);       // the lowest that does
  EXPECT_EQ(rd32(c - 8) & ~1u, 48u);   // header: size with the in-use bit
}

TEST_F(CrtHeap, FreedNeighboursMergeSoTheirJointRoomCanBeReused) {
  const std::uint32_t a = malloc_of(1100);
  const std::uint32_t b = malloc_of(1100);
  const std::uint32_t c = malloc_of(1100);
  malloc_of(1100);  // keeps c's block from merging with the rest of the heap
  free_of(a);
  free_of(c);
  free_of(b);  // merges with both neighbours
  EXPECT_EQ(malloc_of(3 * 1112 - 8), a);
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

TEST_F(CrtHeap, FreedBlocksOfUpToAKilobyteAreKeptForTheNextRequestOfTheirSize) {
  const struct {
    std::uint32_t size;
    bool kept;
  } cases[] = {{1, true}, {1024, true}, {1025, false}, {3000, false}};
  for (const auto& c : cases) {
    const std::uint32_t lower = malloc_of(c.size);
    malloc_of(16);  // keeps the two apart
    const std::uint32_t upper = malloc_of(c.size);
    malloc_of(16);
    free_of(lower);
    free_of(upper);
    // A kept block comes back last freed first; first fit takes the lowest.
    EXPECT_EQ(malloc_of(c.size), c.kept ? upper : lower) << c.size;
  }
}

TEST_F(CrtHeap, BlocksFreedWhileTheirSizeKeepsAsManyAsItMayGoToTheFreeList) {
  std::vector<std::uint32_t> blocks;
  for (std::uint32_t i = 0; i <= KeptBlocks::kPerSize; ++i) blocks.push_back(malloc_of(40));
  malloc_of(16);  // keeps the last one from merging with the rest of the heap
  for (const std::uint32_t block : blocks) free_of(block);
  EXPECT_EQ(malloc_of(16), blocks.back());  // the lowest free block
  for (std::uint32_t i = KeptBlocks::kPerSize; i > 0; --i) EXPECT_EQ(malloc_of(40), blocks[i - 1]);
}

// The first DPMI block filled exactly: four small kept blocks, then one that
// takes the rest.
TEST_F(CrtHeap, ARequestTheFreeListCannotMeetMergesTheKeptBlocksBeforeTheHeapGrows) {
  std::vector<std::uint32_t> small;
  for (int i = 0; i < 4; ++i) small.push_back(malloc_of(120));
  ASSERT_EQ(small.front(), kDpmiHeapStart + 8);
  ASSERT_NE(malloc_of(0x40000 - 4 * 128 - 8), 0u);
  const unsigned dpmi_blocks = dpmi_used_block_count();
  for (const std::uint32_t block : small) free_of(block);
  EXPECT_EQ(malloc_of(4 * 128 - 8), small.front());
  EXPECT_EQ(dpmi_used_block_count(), dpmi_blocks);
}

TEST_F(CrtHeap, AFreedBlockIsNoLongerAnAllocatedBlock) {
  const std::uint32_t kept = malloc_of(40);
  const std::uint32_t below = malloc_of(2000);
  const std::uint32_t merged = malloc_of(2000);
  malloc_of(16);
  free_of(kept);
  free_of(below);
  free_of(merged);  // merges into the free block below it
  const struct {
    const char* what;
    std::function<void()> call;
  } cases[] = {
      {"free of a kept block", [kept] { free_of(kept); }},
      {"realloc of a kept block", [kept] { game_call<GameFn::realloc>(kept, 8u); }},
      {"capacity of a kept block", [kept] { crt_block_capacity(kept); }},
      {"free of a block merged into the one below it", [merged] { free_of(merged); }},
  };
  for (const auto& c : cases) EXPECT_EXIT(c.call(), ::testing::ExitedWithCode(1), "") << c.what;
  EXPECT_EQ(log_count("is not an allocated block"), std::size(cases));
}

TEST_F(CrtHeap, AResetHeapHasNoKeptBlocks) {
  const std::uint32_t kept = malloc_of(100);
  malloc_of(16);
  free_of(kept);
  const unsigned dpmi_blocks = dpmi_used_block_count();
  crt_reset_heap();
  EXPECT_NE(malloc_of(100), kept);
  EXPECT_EQ(dpmi_used_block_count(), dpmi_blocks + 1);  // the new heap's first block
}

namespace {

// The heap as plain first fit over a list of blocks in address order, with
// DPMI blocks taken from the heap area's start upwards as the library asks
// for them, and small freed blocks kept aside by size, up to a number each,
// until first fit fails.
class ReferenceHeap {
 public:
  std::uint32_t malloc(std::uint32_t size) {
    const std::uint32_t need = (size + 15) / 8 * 8;
    if (std::vector<std::uint32_t>& kept = kept_[need]; !kept.empty()) {
      const std::uint32_t header = kept.back();
      kept.pop_back();
      used_[header] = need;
      return header + 8;
    }
    std::uint32_t block = take(need);
    if (block != 0) return block;
    for (auto& [kept_size, headers] : kept_) {
      for (const std::uint32_t header : headers) release(header, kept_size);
      headers.clear();
    }
    block = take(need);
    if (block != 0) return block;
    const std::uint32_t region = std::max((need + 0xFFFFu) & ~0xFFFFu, 0x40000u);
    release(top_, region);
    top_ += region;
    return take(need);
  }
  void free(std::uint32_t block) {
    const std::uint32_t size = used_.at(block - 8);
    used_.erase(block - 8);
    if (size <= KeptBlocks::kLargestBlock && kept_[size].size() < KeptBlocks::kPerSize) {
      kept_[size].push_back(block - 8);
    } else {
      release(block - 8, size);
    }
  }
  std::uint32_t realloc(std::uint32_t block, std::uint32_t size) {
    const std::uint32_t need = (size + 15) / 8 * 8;
    std::uint32_t& have = used_.at(block - 8);
    if (have >= need) {
      if (have - need >= 16) {
        release(block - 8 + need, have - need);
        have = need;
      }
      return block;
    }
    const std::uint32_t moved = malloc(size);
    free(block);
    return moved;
  }
  std::uint32_t capacity(std::uint32_t block) const { return used_.at(block - 8) - 8; }

 private:
  std::uint32_t take(std::uint32_t need) {
    for (auto it = free_.begin(); it != free_.end(); ++it) {
      if (it->second < need) continue;
      const auto [header, have] = *it;
      free_.erase(it);
      const std::uint32_t size = have - need >= 16 ? need : have;
      if (size != have) free_[header + size] = have - size;
      used_[header] = size;
      return header + 8;
    }
    return 0;
  }
  void release(std::uint32_t header, std::uint32_t size) {
    if (const auto after = free_.find(header + size); after != free_.end()) {
      size += after->second;
      free_.erase(after);
    }
    if (const auto before = free_.lower_bound(header); before != free_.begin()) {
      const auto previous = std::prev(before);
      if (previous->first + previous->second == header) {
        previous->second += size;
        return;
      }
    }
    free_[header] = size;
  }

  std::map<std::uint32_t, std::uint32_t> free_;  // header -> size
  std::map<std::uint32_t, std::uint32_t> used_;
  std::map<std::uint32_t, std::vector<std::uint32_t>> kept_;  // size -> headers, last kept last
  std::uint32_t top_ = kDpmiHeapStart;
};

// Marks a block's first and last word with its own address, so that blocks
// that overlap show.
void mark(std::uint32_t block, std::uint32_t capacity) {
  wr32(block, block);
  wr32(block + capacity - 4, block);
}
bool marked(std::uint32_t block, std::uint32_t capacity) {
  return rd32(block) == block && rd32(block + capacity - 4) == block;
}

// Random calls of malloc, free and realloc with sizes from `size_of`, up to
// `most_live` blocks live at once, each checked against the model.
void expect_reference_heap(std::uint32_t seed, std::size_t most_live,
                            std::uint32_t (*size_of)(std::mt19937&)) {
  ReferenceHeap model;
  std::mt19937 random(seed);
  const auto size = [&random, size_of] { return size_of(random); };
  std::vector<std::uint32_t> live;
  for (int step = 0; step < 30000; ++step) {
    const std::uint32_t action = random() % 10;
    if (action < 5 || live.size() < 8) {
      if (live.size() >= most_live) continue;
      const std::uint32_t bytes = size();
      const std::uint32_t block = malloc_of(bytes);
      ASSERT_EQ(block, model.malloc(bytes)) << "step " << step << " malloc " << bytes;
      ASSERT_EQ(crt_block_capacity(block), model.capacity(block)) << "step " << step;
      mark(block, crt_block_capacity(block));
      live.push_back(block);
      continue;
    }
    const std::size_t at = random() % live.size();
    const std::uint32_t block = live[at];
    ASSERT_TRUE(marked(block, crt_block_capacity(block))) << "step " << step;
    if (action < 9) {
      free_of(block);
      model.free(block);
      live[at] = live.back();
      live.pop_back();
    } else {
      const std::uint32_t bytes = size();
      const std::uint32_t moved = game_call<GameFn::realloc>(block, bytes);
      ASSERT_EQ(moved, model.realloc(block, bytes)) << "step " << step << " realloc " << bytes;
      ASSERT_EQ(crt_block_capacity(moved), model.capacity(moved)) << "step " << step;
      mark(moved, crt_block_capacity(moved));
      live[at] = moved;
    }
  }
}

}  // namespace

TEST_F(CrtHeap, ThousandsOfRandomCallsGiveTheBlocksOfTheReferenceHeap) {
  expect_reference_heap(1234, 600, [](std::mt19937& random) -> std::uint32_t {
    const std::uint32_t kind = random() % 20;
    if (kind < 14) return 1 + random() % 256;
    if (kind < 19) return 257 + random() % 4000;
    return 4097 + random() % 300000;
  });
}

// Thousands of small blocks leave as many free gaps between them, in
// address order, so that many of the heap's own runs of gaps fill and empty.
TEST_F(CrtHeap, ThousandsOfSmallBlocksGiveTheBlocksOfTheReferenceHeap) {
  expect_reference_heap(99, 4000,
                         [](std::mt19937& random) -> std::uint32_t { return 1 + random() % 48; });
}
