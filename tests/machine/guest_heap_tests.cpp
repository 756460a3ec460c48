/*
 * Two guest allocators are checked against exact addresses: a heap of whole pages that grows
 * upward from kHeapStart and reuses freed blocks, and a DOS arena handed out in 16-byte
 * paragraphs. Both answer 0 when they refuse. The expected addresses depend on the order of
 * earlier calls, and g_dpmi_heap_top and g_dos_memory_pointer show whether new memory was taken.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_heap.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/machine/dpmi_test_support.h"
#include "tests/support/guest_machine_test.h"

namespace {


using GuestHeap = GuestMachineTest;
using DosMemory = GuestMachineTest;

}  // namespace

TEST_F(GuestHeap, GivesWholePagesFromTheTopAndReusesTheFirstFreeBlockThatFits) {
  EXPECT_EQ(rt_heap_alloc(1), kHeapStart);
  EXPECT_EQ(rt_heap_alloc(8192), kHeapStart + 0x1000);
  EXPECT_EQ(rt_heap_alloc(0), kHeapStart + 0x3000);  // an empty request still takes a page
  EXPECT_EQ(g_dpmi_heap_top, kHeapStart + 0x4000);

  // Three free pages now lie below the top, too few for 0x4000 bytes but enough for the three
  // single pages that follow, lowest address first.
  rt_heap_free(kHeapStart + 0x1000, 0x2000);
  rt_heap_free(kHeapStart, 0x1000);
  EXPECT_EQ(rt_heap_alloc(0x4000), kHeapStart + 0x4000) << "no free block is that large";
  EXPECT_EQ(rt_heap_alloc(4096), kHeapStart);
  EXPECT_EQ(rt_heap_alloc(4096), kHeapStart + 0x1000);
  EXPECT_EQ(rt_heap_alloc(4096), kHeapStart + 0x2000);
  EXPECT_EQ(g_dpmi_heap_top, kHeapStart + 0x8000) << "the top is never lowered";
}

TEST_F(GuestHeap, MergesFreedNeighboursOnEitherSideIntoOneBlock) {
  for (int i = 0; i < 4; ++i) rt_heap_alloc(4096);
  rt_heap_free(kHeapStart + 0x1000, 4096);
  rt_heap_free(kHeapStart + 0x3000, 4096);
  rt_heap_free(kHeapStart + 0x2000, 4096);  // joins both
  rt_heap_free(kHeapStart, 4096);
  // Only a single block of all four pages can answer this without raising the top.
  EXPECT_EQ(rt_heap_alloc(0x4000), kHeapStart);
  EXPECT_EQ(g_dpmi_heap_top, kHeapStart + 0x4000);
}

TEST_F(GuestHeap, ReusedMemoryIsZeroed) {
  const std::uint32_t block = rt_heap_alloc(0x3000);
  // The odd stride reaches each page and, at offset 0xFFE, straddles a page boundary. The last
  // write, at 0x2FFA, still ends inside the block.
  for (std::uint32_t offset = 0; offset < 0x3000; offset += 0x7FF) wr32(block + offset, ~0u);
  rt_heap_free(block, 0x3000);
  EXPECT_EQ(rt_heap_alloc(0x1000), block);
  EXPECT_EQ(rt_heap_alloc(0x2000), block + 0x1000);
  for (std::uint32_t offset = 0; offset < 0x3000; offset += 0x7FF)
    EXPECT_EQ(rd32(block + offset), 0u) << offset;
}

TEST_F(GuestHeap, RefusesWhatWouldPassTheCeilingOrWrapAround) {
  // Rounding the first two up to whole pages wraps to 0; the third rounds to 0xB001000, one page
  // over the ceiling.
  for (const std::uint32_t size : {0xFFFFFFFFu, 0xFFFFF001u, 0xB000001u}) {
    EXPECT_EQ(rt_heap_alloc(size), 0u) << std::hex << size;
    EXPECT_EQ(g_dpmi_heap_top, kHeapStart);
  }
  EXPECT_EQ(rt_heap_alloc(0xB000000), kHeapStart) << "fills the heap up to its ceiling";
  EXPECT_EQ(rt_heap_alloc(1), 0u);
}

TEST_F(GuestHeap, DropsAFreedBlockWhenTheFreeListIsFull) {
  // One more than the free list holds. Freeing every second page keeps the blocks apart, as
  // neighbours would merge and not fill the list.
  constexpr std::uint32_t kFreed = 1025;
  for (std::uint32_t i = 0; i < 2 * kFreed; ++i) rt_heap_alloc(4096);
  for (std::uint32_t i = 0; i < kFreed; ++i) rt_heap_free(kHeapStart + i * 0x2000, 4096);
  for (std::uint32_t i = 0; i < kFreed - 1; ++i) {
    const std::uint32_t address = rt_heap_alloc(4096);
    ASSERT_LT(address, kHeapStart + 2 * kFreed * 0x1000) << i;
    ASSERT_EQ((address - kHeapStart) % 0x2000, 0u) << i;
  }
  EXPECT_EQ(rt_heap_alloc(4096), kHeapStart + 2 * kFreed * 0x1000) << "the last one was lost";
}

TEST_F(GuestHeap, MachineResetEmptiesTheFreeListAndTheCounters) {
  rt_heap_alloc(0x2000);
  rt_heap_free(kHeapStart + 0x1000, 0x1000);
  g_memory_free_counts = {1, 1};
  rt_reset_machine();
  // Had the free list survived, this would return the freed page at kHeapStart + 0x1000.
  EXPECT_EQ(rt_heap_alloc(0x1000), kHeapStart);
  char text[80];
  rt_heap_stats_text(text, sizeof text);
  EXPECT_STREQ(text, "heap 4K dos 0K dpmi blocks 0 frees dos 0 dpmi 0");
}

TEST_F(DosMemory, GivesZeroedParagraphsUpToTheEndOfTheArena) {
  wr32(0x10000, ~0u);
  std::uint16_t segment = 0;
  EXPECT_EQ(rt_dos_alloc(2, segment, nullptr), 0x10000u);
  EXPECT_EQ(segment, 0x1000u);
  EXPECT_EQ(rd32(0x10000), 0u);
  EXPECT_FALSE(descriptor_of(16 * 8).present) << "no selector was asked for";

  std::uint16_t selector = 0;
  // The first two paragraphs took 0x20 bytes, so this block starts at 0x10020, and its 0x8EFE0
  // bytes end exactly at 0x9F000. Selector 0x87 is index 16 in the local table at privilege 3, the
  // descriptor that was absent above.
  EXPECT_EQ(rt_dos_alloc(0x8EFE, segment, &selector), 0x10020u);
  EXPECT_EQ(segment, 0x1002u);
  EXPECT_EQ(selector, 0x87u);
  EXPECT_EQ(rt_selector_base(selector), 0x10020u);
  EXPECT_EQ(rt_segment_limit(selector), 0x8EFDFu);
  EXPECT_EQ(g_dos_memory_pointer, 0x9F000u);
}

TEST_F(DosMemory, RefusesCountsPastTheArenaWithoutWrapping) {
  std::uint16_t segment = 0xBEEF;
  // The arena holds 0x8F00 paragraphs. 0x10000000 paragraphs times 16 would wrap to 0 in 32 bits
  // and seem to fit.
  for (const std::uint32_t paragraphs : {0x8F01u, 0x10000000u, 0xFFFFFFFFu}) {
    EXPECT_EQ(rt_dos_alloc(paragraphs, segment, nullptr), 0u) << std::hex << paragraphs;
    EXPECT_EQ(g_dos_memory_pointer, 0x10000u);
  }
  EXPECT_EQ(segment, 0xBEEFu);
}

TEST_F(GuestHeap, StatisticsTextCountsUseAndFrees) {
  rt_heap_alloc(0x3000);
  std::uint16_t segment = 0;
  rt_dos_alloc(0x80, segment, nullptr);
  g_memory_free_counts = {2, 5};
  char text[80];
  rt_heap_stats_text(text, sizeof text);
  EXPECT_STREQ(text, "heap 12K dos 2K dpmi blocks 0 frees dos 2 dpmi 5");
}
