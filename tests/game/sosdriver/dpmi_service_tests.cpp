// The DPMI wrappers against the runtime's own DPMI host: descriptors, memory
// blocks, DOS memory, physical mappings, the DOS path of the DMA buffer, and
// the registers that every wrapper keeps.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "game/binding/game_function.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/dpmi_memory_blocks.h"
#include "runtime/machine/guest_heap.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/sosdriver/sosdriver_test.h"

namespace {

constexpr std::uint32_t kOutA = kSosOutFirst;
constexpr std::uint32_t kOutB = kSosOutSecond;
constexpr std::uint32_t kOutC = kSosOutThird;

class DpmiWrappers : public SosDriverTest {
 protected:
  void SetUp() override {
    SosDriverTest::SetUp();
    set_env("MX_MEMLOG", "1");  // logs the sizes of memory blocks
  }
};

TEST_F(DpmiWrappers, AllocBlockMakesASelectorLimitedToTheSizeOverABlockEightyBytesLarger) {
  struct Case {
    std::uint32_t size, asked;
  };
  // The size asked for is (size + 80) cut to 16 bits: 100 gives 180, 65456 + 80 = 65536 gives 0,
  // and 0x12345678 + 0x50 = 0x123456C8 gives 0x56C8.
  for (const Case c : {Case{100, 180}, Case{65456, 0}, Case{0x12345678, 0x56C8}}) {
    SCOPED_TRACE(c.size);
    // No case frees its block, so the number of blocks in use gives the offset of the next handle
    // from the first one.
    const unsigned blocks = dpmi_used_block_count();
    game_call<GameFn::dpmi_alloc_block>(c.size, kOutA);
    const AnsweredFarPointer block = answered_far_pointer();
    EXPECT_EQ(block.offset, 0u);
    const SegmentDescriptor& descriptor = descriptor_of(static_cast<std::uint16_t>(block.selector));
    EXPECT_TRUE(descriptor.present);
    // The limit is the low word of the size itself, without the extra 80 bytes and without
    // subtracting one: size 100 gives limit 100.
    EXPECT_EQ(descriptor.limit, c.size & 0xFFFF);
    EXPECT_GE(descriptor.base, kDpmiHeapStart);
    EXPECT_EQ(rd16(kOutA), kDpmiFirstHandle + blocks);  // SI
    EXPECT_EQ(rd16(kOutA + 2), 0u);                     // DI
    EXPECT_EQ(log_count("dpmi: alloc " + std::to_string(c.asked) + " -> "), 1u);
  }
}

TEST_F(DpmiWrappers, AllocBlockWithoutAFreeHandleAnswersTheNullPointerAndStoresNothing) {
  // Takes small blocks until the host refuses, which leaves no handle for the wrapper.
  while (dpmi_allocate_block(16).error == DpmiError::none) {
  }
  // Allocates a descriptor and gives it up at once, to learn which entry comes next. If the
  // wrapper left a selector allocated after the failure, this entry would be present again.
  const std::uint16_t next_selector = allocate_descriptor(0, 0);
  descriptor_of(next_selector).present = false;
  game_call<GameFn::dpmi_alloc_block>(100u, kOutA);
  EXPECT_EQ(answered_far_pointer(), (AnsweredFarPointer{0, 0}));
  EXPECT_EQ(rd32(kOutA), kSosUnwritten);
  EXPECT_FALSE(descriptor_of(next_selector).present);
}

TEST_F(DpmiWrappers, FreeBlockFreesTheHandlesBlockAndThenTheSelector) {
  game_call<GameFn::dpmi_alloc_block>(100u, kOutA);
  // The far pointer's selector comes back in edx; it must be saved before the next call changes
  // the registers.
  const std::uint32_t selector = g_cpu.edx;
  ASSERT_EQ(dpmi_used_block_count(), 1u);
  // The handle goes back as the same 32-bit value that the allocation stored, with the far
  // pointer's offset and selector before it.
  game_call<GameFn::dpmi_free_block>(0u, selector, rd32(kOutA));
  EXPECT_EQ(dpmi_used_block_count(), 0u);
  EXPECT_FALSE(descriptor_of(static_cast<std::uint16_t>(selector)).present);
  EXPECT_EQ(log_count("dpmi: free handle 0"), 1u);
}

TEST_F(DpmiWrappers, CodeAliasStartsAtTheSegmentsBaseWithA64KbLimit) {
  // The source limit is larger than 64 KB, so the 0xFFFF expected below shows that the limit is
  // set and not copied. The offset 0x777 passed next must not reach the answer, whose offset is 0.
  const std::uint16_t data = allocate_descriptor(0x123450, 0xFFFFF);
  game_call<GameFn::dpmi_code_alias>(0x777u, std::uint32_t{data});
  const AnsweredFarPointer alias = answered_far_pointer();
  EXPECT_EQ(alias.offset, 0u);
  EXPECT_NE(alias.selector, data);
  const SegmentDescriptor& descriptor = descriptor_of(static_cast<std::uint16_t>(alias.selector));
  EXPECT_EQ(descriptor.base, 0x123450u);
  EXPECT_EQ(descriptor.limit, 0xFFFFu);
}

TEST_F(DpmiWrappers, MapPhysicalSelectorCoversTheMappedAddressWithTheWholeLimit) {
  // Only the low half of eax carries the selector; the marked upper half must come through
  // unchanged.
  g_cpu.eax = 0xABCD0000;
  game_call<GameFn::dpmi_map_physical_selector>(0xE0001234u);
  const auto selector = static_cast<std::uint16_t>(g_cpu.eax);
  EXPECT_EQ(g_cpu.eax >> 16, 0xABCDu);
  // The base is the exact address asked for, not the start of its page.
  EXPECT_EQ(descriptor_of(selector).base, 0xE0001234u);
  EXPECT_EQ(descriptor_of(selector).limit, 0xFFFFFFFFu);
  EXPECT_EQ(log_count("dpmi: map physical e0001234"), 1u);
}

TEST_F(DpmiWrappers, AllocDosLinearAsksFor4096BytesMoreAndAnswersTheBlocksAddress) {
  const std::uint32_t start = g_dos_memory_pointer;
  // The size is in paragraphs of 16 bytes: 16 + 256 = 272 paragraphs make 4352 bytes, so the limit
  // is 4351.
  EXPECT_EQ(game_call<GameFn::dpmi_alloc_dos_linear>(16u, kOutA, kOutB), start);
  EXPECT_EQ(rd32(kOutA), start);
  const auto selector = rd16(kOutB);
  EXPECT_EQ(descriptor_of(selector).base, start);
  EXPECT_EQ(descriptor_of(selector).limit, (16u + 256) * 16 - 1);
  EXPECT_EQ(g_dos_memory_pointer, start + (16 + 256) * 16);
}

TEST_F(DpmiWrappers, DosWrappersReportShortDosMemory) {
  // Leaves 256 bytes. The linear wrapper needs its 4096 extra bytes even for size 0, and the other
  // call asks for 32 * 16 = 512, so both fail. They report it in opposite ways: the first answers
  // 0 in place of an address, the second answers 1, where 0 means success.
  g_dos_memory_pointer = kDosMemoryEnd - 0x100;
  EXPECT_EQ(game_call<GameFn::dpmi_alloc_dos_linear>(0u, kOutA, kOutB), 0u);
  EXPECT_EQ(rd32(kOutA), 0u);
  EXPECT_EQ(rd16(kOutB), 0u);
  EXPECT_EQ(game_call<GameFn::dpmi_alloc_dos>(32u, kOutA, kOutB), 1u);
  EXPECT_EQ(rd32(kOutA), 0u);
  EXPECT_EQ(rd16(kOutB), 0u);
}

TEST_F(DpmiWrappers, AllocDosStoresSelectorAndSegmentAndTheFreesCountTheBlock) {
  const std::uint32_t start = g_dos_memory_pointer;
  EXPECT_EQ(game_call<GameFn::dpmi_alloc_dos>(32u, kOutA, kOutB), 0u);
  const std::uint16_t selector = rd16(kOutA);
  EXPECT_EQ(rd16(kOutB) * 16u, start);
  // The selector is stored as 16 bits, so the upper half of the output still holds the filler.
  EXPECT_EQ(rd16(kOutA + 2), 0xEEEEu);
  EXPECT_EQ(descriptor_of(selector).base, start);
  EXPECT_EQ(descriptor_of(selector).limit, 511u);

  const unsigned frees = g_memory_free_counts.dos;
  // The marked upper half of eax shows how much each routine writes: dpmi_free_dos leaves 0x0101
  // in the low word and dpmi_free_dos_block leaves 0.
  g_cpu.eax = 0x12340000;
  EXPECT_EQ(game_call<GameFn::dpmi_free_dos>(std::uint32_t{selector}), 0x12340101u);
  g_cpu.eax = 0x12340000;
  EXPECT_EQ(game_call<GameFn::dpmi_free_dos_block>(std::uint32_t{selector}), 0x12340000u);
  // Both calls name the same selector, and each one is counted.
  EXPECT_EQ(g_memory_free_counts.dos, frees + 2);
}

TEST_F(DpmiWrappers, FreeSelectorFreesTheDescriptor) {
  const std::uint16_t selector = allocate_descriptor(0x80000, 0xFFFF);
  game_call<GameFn::dpmi_free_selector>(std::uint32_t{selector});
  EXPECT_FALSE(descriptor_of(selector).present);
}

TEST_F(DpmiWrappers, LargestFreeBlockIsTheFirstWordOfTheFreeMemoryRecord) {
  // Moves the heap top first, so that the answer has to follow the current state of the heap.
  rt_heap_alloc(0x10000);
  EXPECT_EQ(game_call<GameFn::dpmi_largest_free_block>(), kDpmiHeapCeiling - g_dpmi_heap_top);
  // The answer must also be left in the record in guest memory, not only in eax.
  EXPECT_EQ(rd32(0x58776C), kDpmiHeapCeiling - g_dpmi_heap_top);
}

TEST_F(DpmiWrappers, TableEntryReadsTheLibrarysValueTable) {
  // Entries are 32 bits wide, so entry 3 lies at 0x5876BC + 12 = 0x5876C8.
  wr32(0x5876BC + 4 * 3, 0x0BADCAFE);
  EXPECT_EQ(game_call<GameFn::sos_table_entry>(3u), 0x0BADCAFEu);
}

TEST_F(DpmiWrappers, QueryWindowsModeAnswersNoEnhancedModeFromTheRuntime) {
  // The answer replaces only the low word, 0xAAAA by 0x1600; the upper 0x5555 stays.
  g_cpu.eax = 0x5555AAAA;
  EXPECT_EQ(game_call<GameFn::query_windows_mode>(), 0x55551600u);
}

// The DOS path of the DMA buffer, which the runtime's answer to the Windows
// query chooses: blocks of size / 16 + 4 + 256 paragraphs until one holds
// the buffer below its next 64 KB boundary.
TEST_F(DpmiWrappers, DmaBufferTakesTheFirstDosBlockThatCrossesNoBoundary) {
  struct Case {
    std::uint32_t start, size, accepted;
  };
  // In the first case a block takes (0x100 + 4 + 256) * 16 = 0x2040 bytes. The one at 0x1F000 is
  // rejected, so the next starts at 0x1F000 + 0x2040 = 0x21040, where 0x1040 + 0x1000 stays below
  // the boundary.
  for (const Case c : {
           Case{0x1F000, 0x1000, 0x21040},   // 0F000h + 1000h reaches the boundary
           Case{0x1F000, 0x0FFF, 0x1F000},   // 0F000h + 0FFFh ends just below it
           Case{0x1F000, 0x10000, 0x1F000},  // 64 KB or more: taken at once
           Case{0x10000, 0x1000, 0x10000},
       }) {
    SCOPED_TRACE(testing::Message() << std::hex << c.start << " " << c.size);
    g_dos_memory_pointer = c.start;
    wr32(kOutB, kSosUnwritten);
    game_call<GameFn::alloc_dma_buffer>(c.size, kOutA, kOutB);
    const AnsweredFarPointer buffer = answered_far_pointer();
    EXPECT_EQ(buffer.offset, 0u);
    EXPECT_EQ(descriptor_of(static_cast<std::uint16_t>(buffer.selector)).base, c.accepted);
    EXPECT_EQ(rd32(kOutA), c.accepted);
    // The DOS path leaves the second output alone, unlike the VDS path.
    EXPECT_EQ(rd32(kOutB), kSosUnwritten);
    // Only the accepted block and any rejected ones before it are taken; the search stops at the
    // first fit.
    EXPECT_EQ(g_dos_memory_pointer, c.accepted + (c.size / 16 + 4 + 256) * 16);
  }
}

TEST_F(DpmiWrappers, DmaBufferSearchEndsWithTheNullPointerWhenDosMemoryRunsOut) {
  // Each block takes (0xFFF + 4 + 256) * 16 = 0x11030 bytes, so the tries start at offsets 0x0010,
  // 0x1040, 0x2070 and so on within their 64 KB. A buffer of 0xFFFF bytes fits only at offset 0,
  // which none of them reaches.
  g_dos_memory_pointer = 0x10010;  // no block of 0FFFFh bytes ever fits
  game_call<GameFn::alloc_dma_buffer>(0xFFFFu, kOutA, kOutB);
  EXPECT_EQ(answered_far_pointer(), (AnsweredFarPointer{0, 0}));
  EXPECT_EQ(rd32(kOutA), 0u);
}

// Every routine gives ebx, esi, edi and ebp back; the wrappers of a service
// also ecx and ES, FS and GS, which some of them load.
TEST_F(DpmiWrappers, RoutinesKeepTheRegistersTheyPush) {
  struct Routine {
    const char* name;
    // False for the routines that promise only ebx, esi, edi and ebp; the loop then skips the
    // checks of ecx and the segment registers.
    bool keeps_ecx_and_segments;
    std::function<void()> call;
  };
  const std::uint16_t data = allocate_descriptor(0x90000, 0xFFFF);
  // A separate segment with its own base, so that a register left on the wrappers' data or on the
  // test's DS can be told from one that was restored.
  const std::uint16_t other = allocate_descriptor(0x60000, 0xFFFF);
  // The answers do not matter here: several calls pass null or made-up arguments, and the
  // registers must come back on those paths as well.
  const Routine routines[] = {
      {"alloc_block", true, [] { game_call<GameFn::dpmi_alloc_block>(100u, kOutA); }},
      {"free_block", true, [] { game_call<GameFn::dpmi_free_block>(0u, 0u, 0u); }},
      {"code_alias", true, [=] { game_call<GameFn::dpmi_code_alias>(0u, std::uint32_t{data}); }},
      {"alloc_dos_linear", true,
       [] { game_call<GameFn::dpmi_alloc_dos_linear>(1u, kOutA, kOutB); }},
      {"alloc_dos", true, [] { game_call<GameFn::dpmi_alloc_dos>(1u, kOutA, kOutB); }},
      {"free_dos", true, [=] { game_call<GameFn::dpmi_free_dos>(std::uint32_t{data}); }},
      {"free_dos_block", true,
       [=] { game_call<GameFn::dpmi_free_dos_block>(std::uint32_t{data}); }},
      {"map_physical", true, [] { game_call<GameFn::dpmi_map_physical_selector>(0xA0000u); }},
      {"free_selector", true, [=] { game_call<GameFn::dpmi_free_selector>(std::uint32_t{data}); }},
      {"largest_free_block", true, [] { game_call<GameFn::dpmi_largest_free_block>(); }},
      {"query_windows_mode", true, [] { game_call<GameFn::query_windows_mode>(); }},
      {"check_windows_31", true, [] { game_call<GameFn::check_windows_31>(0u, 0u, 0u, 0u); }},
      {"vds_disable_dma_remap", true, [] { game_call<GameFn::vds_disable_dma_remap>(1u); }},
      {"vds_request_buffer", true, [] { game_call<GameFn::vds_request_buffer>(0x2000u); }},
      {"vds_release_buffer", true, [] { game_call<GameFn::vds_release_buffer>(0x2000u); }},
      {"fill_sample_row", true,
       [=] { game_call<GameFn::sos_fill_sample_row>(kOutC, 0u, std::uint32_t{data}); }},
      {"alloc_dma_buffer", false, [] { game_call<GameFn::alloc_dma_buffer>(64u, kOutA, kOutB); }},
      {"get_setting_a", false, [] { game_call<GameFn::sos_get_setting_a>(0u, 0u); }},
      {"table_entry", false, [] { game_call<GameFn::sos_table_entry>(0u); }},
  };
  for (const Routine& r : routines) {
    SCOPED_TRACE(r.name);
    // Loaded again for each routine, because one that does not keep the segment registers may have
    // changed them.
    for (SegmentRegister reg : {SegmentRegister::es, SegmentRegister::fs, SegmentRegister::gs})
      rt_load_segment(reg, other);
    // The registers are filled before the snapshot, so the comparison is with these values and not
    // with what the last routine left.
    poison_general_registers();
    const GuestCpuState before = g_cpu;
    r.call();
    EXPECT_EQ(g_cpu.ebx, before.ebx);
    EXPECT_EQ(g_cpu.esi, before.esi);
    EXPECT_EQ(g_cpu.edi, before.edi);
    EXPECT_EQ(g_cpu.ebp, before.ebp);
    EXPECT_EQ(g_cpu.esp, before.esp);
    // DS is checked for every routine, even those that need not keep ES, FS and GS.
    EXPECT_EQ(g_cpu.ds, kSosTestDataSelector);
    if (!r.keeps_ecx_and_segments) continue;
    EXPECT_EQ(g_cpu.ecx, before.ecx);
    EXPECT_EQ(g_cpu.es, other);
    EXPECT_EQ(g_cpu.fs, other);
    EXPECT_EQ(g_cpu.gs, other);
    // The machine holds the segment's base beside the selector, so restoring ES must bring back
    // both.
    EXPECT_EQ(g_cpu.es_base, 0x60000u);
  }
}

}  // namespace
