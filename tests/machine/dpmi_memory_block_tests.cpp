/*
 * Checks the DPMI calls that allocate, resize and free linear memory, 0501h to 0503h, with the
 * free memory report 0500h and the statistics text. The fixture turns sizes and handles into
 * registers, makes the call and turns the carry, BX:CX and SI back into plain values. Expected
 * addresses follow from two rules: blocks take whole 4096-byte pages, and the first gap that fits
 * is used, starting at kHeapStart. A handle is 256 plus the number of its slot.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "runtime/machine/guest_heap.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/machine/dpmi_test_support.h"
#include "tests/support/guest_machine_test.h"

namespace {


// Sizes go in and addresses come out in BX:CX, and the handle travels in SI. The helpers write low
// words only, so upper halves set by a test stay visible.
class DpmiMemoryBlocks : public GuestMachineTest {
 protected:
  // 0501h; the answer's address, or 0 with the error code in `error`.
  std::uint32_t allocate(std::uint32_t size) {
    set_register_pair(size);
    call_dpmi(0x0501);
    return answer();
  }
  // Answers the block's address, which may have changed, or 0 when the call fails.
  std::uint32_t resize(std::uint16_t handle, std::uint32_t size) {
    set_low_word(g_cpu.esi, handle);
    set_register_pair(size);
    call_dpmi(0x0503);
    return answer();
  }
  bool free_block(std::uint16_t handle) {
    set_low_word(g_cpu.esi, handle);
    call_dpmi(0x0502);
    return g_cpu.CF == 0;
  }
  // SI as the last call left it, so a test must save it before it works with another block.
  std::uint16_t handle() const { return low_word(g_cpu.esi); }
  // Gives 0 after a success, when AX holds no error code.
  std::uint16_t error() const { return g_cpu.CF != 0 ? low_word(g_cpu.eax) : 0; }

 private:
  static void set_register_pair(std::uint32_t size) {
    set_low_word(g_cpu.ebx, static_cast<std::uint16_t>(size >> 16));
    set_low_word(g_cpu.ecx, static_cast<std::uint16_t>(size));
  }
  static std::uint32_t answer() { return g_cpu.CF != 0 ? 0 : pair(g_cpu.ebx, g_cpu.ecx); }
};

}  // namespace

// One byte takes a whole page, so the second block starts 0x1000 higher. The handle comes back in
// SI:DI as 0100h:0000h with both upper halves kept.
TEST_F(DpmiMemoryBlocks, HandsOutPageRoundedBlocksWithHandlesFrom256) {
  g_cpu.esi = 0x12340000;
  g_cpu.edi = 0x5678FFFF;
  EXPECT_EQ(allocate(1), kHeapStart);
  EXPECT_EQ(g_cpu.esi, 0x12340100u);
  EXPECT_EQ(g_cpu.edi, 0x56780000u);
  EXPECT_EQ(allocate(8192), kHeapStart + 0x1000);
  EXPECT_EQ(handle(), 0x0101u);

  EXPECT_TRUE(free_block(0x0100));
  EXPECT_EQ(allocate(4096), kHeapStart) << "first fit below the top";
  EXPECT_EQ(handle(), 0x0100u) << "the first unused slot";
  EXPECT_EQ(g_memory_free_counts.dpmi, 1u);
}

// The first two sizes would wrap to 0 when rounded up to a page, and the third is one byte more
// than the heap holds. The last allocation gets handle 0x0100, which shows that no refused call
// used up a slot.
TEST_F(DpmiMemoryBlocks, RefusesRequestsTheHeapCannotHoldWithoutTakingASlot) {
  for (const std::uint32_t size : {0xFFFFFFFFu, 0xFFFFF001u, 0x0B000001u}) {
    SCOPED_TRACE(testing::Message() << std::hex << size);
    EXPECT_EQ(allocate(size), 0u);
    EXPECT_EQ(error(), 0x8013u);
  }
  EXPECT_EQ(allocate(0x0B000000), kHeapStart) << "the whole heap in one block";
  EXPECT_EQ(handle(), 0x0100u);
}

// 0x0100 was freed, 0x0102 was not handed out, and 0x0500 = 256 + 1024 lies just past the last
// slot. One good free and six refused ones make the count 7.
TEST_F(DpmiMemoryBlocks, BadHandlesAreRefusedWith8023) {
  allocate(10);
  allocate(10);
  ASSERT_TRUE(free_block(0x0100));
  for (const std::uint16_t bad : {0x0000, 0x00FF, 0x0100, 0x0102, 0x0500, 0xFFFF}) {
    SCOPED_TRACE(testing::Message() << std::hex << bad);
    EXPECT_FALSE(free_block(bad));
    EXPECT_EQ(error(), 0x8023u);
    EXPECT_EQ(resize(bad, 100), 0u);
    EXPECT_EQ(error(), 0x8023u);
  }
  EXPECT_EQ(g_memory_free_counts.dpmi, 7u) << "failed frees count too";
  EXPECT_EQ(resize(0x0101, 20), kHeapStart + 0x1000);
}

// The log prints slot numbers, not handles: 0x0105 is slot 5, and a call that finds no slot prints
// 1024. Slot 5 lies five pages up because each one-byte block took one page.
TEST_F(DpmiMemoryBlocks, AllSlotsTakenAnswers8016AndTheMemoryLogShowsEachCall) {
  for (unsigned i = 0; i < 1024; ++i) ASSERT_NE(allocate(1), 0u) << i;
  set_env("MX_MEMLOG", "1");
  EXPECT_EQ(allocate(1), 0u);
  EXPECT_EQ(error(), 0x8016u);
  EXPECT_TRUE(free_block(0x0105));
  EXPECT_EQ(allocate(5), kHeapStart + 5 * 0x1000);
  EXPECT_EQ(handle(), 0x0105u);
  EXPECT_NE(log_text().find("dpmi: alloc 1 -> 00000000 (handle 1024)\n"
                            "dpmi: free handle 5\n"
                            "dpmi: alloc 5 -> 04005000 (handle 5)\n"),
            std::string::npos);
}

// The block's size follows each resize, even when its address stays. After the shrink to 10 bytes
// the move copies 10: offset 9 holds 10 and offset 10 holds 0. Growing to 0x1800 needs two pages,
// and the first free pair lies behind both blocks.
TEST_F(DpmiMemoryBlocks, GrowingPastItsPagesMovesTheBlockWithItsBytes) {
  const std::uint32_t first = allocate(100);
  const std::uint16_t moving = handle();
  allocate(1);  // keeps the block from growing in place
  for (std::uint32_t i = 0; i < 100; ++i) wr8(first + i, static_cast<std::uint8_t>(i + 1));

  EXPECT_EQ(resize(moving, 0x1000), first) << "still inside its page";
  EXPECT_EQ(resize(moving, 10), first) << "a shrinking block stays";
  const std::uint32_t moved = resize(moving, 0x1800);
  EXPECT_EQ(moved, kHeapStart + 0x2000);
  EXPECT_EQ(handle(), moving);
  EXPECT_EQ(rd8(moved + 9), 10u);
  EXPECT_EQ(rd8(moved + 10), 0u) << "only the block's size moves along";

  EXPECT_EQ(allocate(4096), first) << "the old pages went back to the heap";
  EXPECT_EQ(resize(moving, 0x2000), moved) << "it kept both pages";
}

TEST_F(DpmiMemoryBlocks, AGrowthTheHeapCannotHoldLeavesTheBlockAsItWas) {
  const std::uint32_t block = allocate(0x1000);
  const std::uint16_t kept = handle();
  wr32(block, 0xCAFEF00D);
  // The second size is that of the whole heap, which is refused while the block holds a page of
  // it.
  for (const std::uint32_t size : {0xFFFFFFFFu, 0x0B000000u}) {
    EXPECT_EQ(resize(kept, size), 0u);
    EXPECT_EQ(error(), 0x8013u);
  }
  EXPECT_EQ(resize(kept, 0x1000), block);
  EXPECT_EQ(rd32(block), 0xCAFEF00Du);
}

// Three pages are taken, so 0x0B000000 - 0x3000 = 0x0AFFD000 bytes or 0x0AFFD pages are left. The
// answer fills twelve 32-bit fields, and the pattern right after them guards against a longer
// write.
TEST_F(DpmiMemoryBlocks, FreeMemoryInformationCountsWhatIsLeftAboveTheTop) {
  allocate(0x3000);
  g_cpu.edi = 0x2000;
  wr32(0x2000 + 48, 0x5A5A5A5A);
  call_dpmi(0x0500);
  const std::uint32_t expected[] = {0x0AFFD000, 0x0AFFD, 0x0AFFD, 0xFFFFFFFF,
                                    0xFFFFFFFF, 0x0AFFD, 0xE000,  0x0AFFD,
                                    0xE000,     0,       0xFFFFFFFF, 0xFFFFFFFF};
  for (std::uint32_t i = 0; i < 12; ++i) EXPECT_EQ(rd32(0x2000 + 4 * i), expected[i]) << i;
  EXPECT_EQ(rd32(0x2000 + 48), 0x5A5A5A5Au);
}

// The text still gives 8K for the heap with one 4K block left, since that block is the upper one.
// After the reset its old handle is refused, and addresses and handles start again from the
// beginning.
TEST_F(DpmiMemoryBlocks, StatisticsCountUsedBlocksAndMachineResetForgetsThem) {
  allocate(1);
  allocate(1);
  free_block(0x0100);
  char text[80];
  rt_heap_stats_text(text, sizeof text);
  EXPECT_STREQ(text, "heap 8K dos 0K dpmi blocks 1 frees dos 0 dpmi 1");

  rt_reset_machine();
  EXPECT_FALSE(free_block(0x0101));
  EXPECT_EQ(allocate(1), kHeapStart);
  EXPECT_EQ(handle(), 0x0100u);
}
