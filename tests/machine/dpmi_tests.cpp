/*
 * Checks the int 31h services other than the linear memory blocks: the table of simple answers,
 * descriptors, DOS memory, and interrupt vectors with real-mode callbacks. Tests put arguments in
 * g_cpu, call through call_dpmi and compare registers, the descriptor table, the vectors or the
 * log. Descriptor tests rely on free entries starting at index 16 in a fresh machine, which makes
 * the expected selectors fixed numbers. Within a test BX often carries a selector or vector from
 * one call to the next.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_heap.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/program.h"
#include "tests/machine/dpmi_test_support.h"
#include "tests/support/guest_machine_test.h"

namespace {

// Each register has its own upper half, so a value that lands in the wrong register or spills out
// of the low word shows.
constexpr std::uint32_t kEaxHigh = 0xA0A00000;
constexpr std::uint32_t kEbx = 0xB0B01111;
constexpr std::uint32_t kEcx = 0xC0C02222;
constexpr std::uint32_t kEdx = 0xD0D03333;

using DpmiFunctionTable = GuestMachineTest;
using DpmiDescriptors = GuestMachineTest;
using DpmiDosMemory = GuestMachineTest;
using DpmiVectors = GuestMachineTest;

}  // namespace

// One pass covers functions with a real answer, those accepted without effect, and those refused.
// Version 0.90 reads as 0x005A because the minor part is 90 in decimal. The page size comes in
// BX:CX as 0000h:1000h, and 0900h to 0902h change AL alone, so 0x0902 becomes 0x0901.
TEST_F(DpmiFunctionTable, AnswersInTheLowPartsOfTheRegistersOrRefusesWith8001) {
  struct Case {
    std::uint16_t function;
    std::uint32_t eax, ebx, ecx, edx, cf;  // after the call
  };
  // Accepted with the carry clear and every register as it came in, so AX still holds the function
  // number.
  const auto unchanged = [](std::uint16_t function) {
    return Case{function, kEaxHigh | function, kEbx, kEcx, kEdx, 0};
  };
  // AX takes the error code 8001h; the other registers stay.
  const auto refused = [](std::uint16_t function) {
    return Case{function, kEaxHigh | 0x8001, kEbx, kEcx, kEdx, 1};
  };
  const Case cases[] = {
      {0x0003, kEaxHigh | 0x0008, kEbx, kEcx, kEdx, 0},
      {0x0202, kEaxHigh | 0x0202, kEbx, 0xC0C00010, 0xFFF00000, 0},
      {0x0400, kEaxHigh | 0x005A, 0xB0B00005, 0xC0C02205, 0xD0D00870, 0},
      {0x0604, kEaxHigh | 0x0604, 0xB0B00000, 0xC0C01000, kEdx, 0},
      {0x0900, kEaxHigh | 0x0901, kEbx, kEcx, kEdx, 0},
      {0x0901, kEaxHigh | 0x0901, kEbx, kEcx, kEdx, 0},
      {0x0902, kEaxHigh | 0x0901, kEbx, kEcx, kEdx, 0},
      {0x0E00, kEaxHigh | 0x004D, kEbx, kEcx, kEdx, 0},
      unchanged(0x0009), unchanged(0x0102), unchanged(0x0203), unchanged(0x0301),
      unchanged(0x0302), unchanged(0x0304), unchanged(0x0600), unchanged(0x0601),
      unchanged(0x0602), unchanged(0x0603), unchanged(0x0800), unchanged(0x0801),
      unchanged(0x0E01),
      refused(0x0004), refused(0x0005), refused(0x0103), refused(0x0401),
      refused(0x0700), refused(0x0A00), refused(0xFFFF),
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "function " << c.function);
    g_cpu.eax = kEaxHigh | c.function;
    g_cpu.ebx = kEbx;
    g_cpu.ecx = kEcx;
    g_cpu.edx = kEdx;
    // Set beforehand so that an accepted function has to clear it.
    g_cpu.CF = 1;
    rt_int31_dpmi();
    EXPECT_EQ(g_cpu.eax, c.eax);
    EXPECT_EQ(g_cpu.ebx, c.ebx);
    EXPECT_EQ(g_cpu.ecx, c.ecx);
    EXPECT_EQ(g_cpu.edx, c.edx);
    EXPECT_EQ(g_cpu.CF, c.cf);
  }
}

TEST_F(DpmiFunctionTable, LogsWhatItDoesNotProvide) {
  // BX:CX is the physical address, so E000h and 0010h are logged as e0000010.
  g_cpu.ebx = 0xE000;
  g_cpu.ecx = 0x0010;
  call_dpmi(0x0800);
  call_dpmi(0x0302);
  call_dpmi(0x0700);
  EXPECT_NE(log_text().find("dpmi: map physical e0000010\n"
                            "dpmi: call real-mode procedure (ax=0302) not provided\n"
                            "dpmi: function 0700 not provided\n"),
            std::string::npos);
}

// A selector is its index times 8 plus 7: index 16 gives 0x87, 17 gives 0x8F and 19 gives 0x9F. CX
// = 3 fills entries 16 to 18 and answers the first, and the caller reaches the others in steps of
// 8. Freeing 17 makes it the next one handed out.
TEST_F(DpmiDescriptors, NewDescriptorsTakeTheFirstFreeEntriesFromIndex16) {
  g_cpu.ecx = 3;
  call_dpmi(0x0000);
  EXPECT_EQ(low_word(g_cpu.eax), 0x0087u);
  for (unsigned index : {16u, 17u, 18u}) {
    const SegmentDescriptor& entry = g_descriptors[index];
    EXPECT_TRUE(entry.present && entry.base == 0 && entry.limit == 0xFFFFFFFF) << index;
  }
  EXPECT_FALSE(g_descriptors[19].present);

  g_cpu.ebx = 0x008F;
  call_dpmi(0x0001);
  EXPECT_FALSE(g_descriptors[17].present);

  // A real-mode segment becomes a descriptor with base 0xA000 * 16 = 0xA0000 and a 64 KB limit.
  g_cpu.ebx = 0xA000;
  call_dpmi(0x0002);
  EXPECT_EQ(low_word(g_cpu.eax), 0x008Fu) << "the freed entry comes first";
  EXPECT_EQ(rt_selector_base(0x8F), 0xA0000u);
  EXPECT_EQ(rt_segment_limit(0x8F), 0xFFFFu);
  call_dpmi(0x0002);
  EXPECT_EQ(low_word(g_cpu.eax), 0x009Fu) << "a new descriptor at every call";

  g_cpu.ecx = 0;  // counts as one
  call_dpmi(0x0000);
  EXPECT_EQ(low_word(g_cpu.eax), 0x00A7u);
  EXPECT_FALSE(g_descriptors[21].present);
  EXPECT_EQ(g_cpu.CF, 0u);
}

// Base and limit travel in CX:DX, so 0012h and 3400h make 0x123400. The alias takes the base but
// not the limit of 0xFFF: it spans the full 4 GB.
TEST_F(DpmiDescriptors, BaseAndLimitAreSetReadAndAliased) {
  g_cpu.ecx = 1;
  call_dpmi(0x0000);
  const std::uint16_t selector = low_word(g_cpu.eax);
  g_cpu.ebx = selector;
  g_cpu.ecx = 0x0012;
  g_cpu.edx = 0x3400;
  call_dpmi(0x0007);
  g_cpu.ecx = 0;
  g_cpu.edx = 0x0FFF;
  call_dpmi(0x0008);
  // Cleared so that the base read next cannot be a leftover of the arguments.
  g_cpu.ecx = g_cpu.edx = 0;
  call_dpmi(0x0006);
  EXPECT_EQ(pair(g_cpu.ecx, g_cpu.edx), 0x123400u);
  EXPECT_EQ(rt_segment_limit(selector), 0xFFFu);

  call_dpmi(0x000A);
  const std::uint16_t alias = low_word(g_cpu.eax);
  EXPECT_NE(alias, selector);
  EXPECT_EQ(rt_selector_base(alias), 0x123400u);
  EXPECT_EQ(rt_segment_limit(alias), 0xFFFFFFFFu);
}

// The CPU record caches a base for each segment register, and a change to a descriptor must reach
// those copies without a reload. DS and GS hold 0x8F and follow to 0x400000, while ES holds the
// neighbour 0x87 and stays at 0.
TEST_F(DpmiDescriptors, SettingABaseReachesTheSegmentRegistersThatHoldTheSelectorAtOnce) {
  g_cpu.ecx = 2;
  call_dpmi(0x0000);  // 0x87 and 0x8F
  rt_load_segment(SegmentRegister::ds, 0x8F);
  rt_load_segment(SegmentRegister::gs, 0x8F);
  rt_load_segment(SegmentRegister::es, 0x87);
  g_cpu.ebx = 0x8F;
  g_cpu.ecx = 0x0040;
  g_cpu.edx = 0x0000;
  call_dpmi(0x0007);
  EXPECT_EQ(g_cpu.ds_base, 0x400000u);
  EXPECT_EQ(g_cpu.gs_base, 0x400000u);
  EXPECT_EQ(g_cpu.es_base, 0u);

  g_cpu.ebx = 0x00C7;  // index 24, never allocated
  call_dpmi(0x0007);
  EXPECT_TRUE(g_descriptors[24].present);
}

// The image scatters its fields: base 0x12345678 sits in bytes 2 to 4 and 7, the limit in bytes 0
// and 1 and the low half of byte 6. A limit above 0xFFFFF is stored in pages with the granularity
// bit set. So 0x100000 becomes 0x100, and reading it back gives 0x100 * 0x1000 + 0xFFF = 0x100FFF.
TEST_F(DpmiDescriptors, DescriptorImagesReadAndWriteByteForByteThroughEsEdi) {
  struct Case {
    std::uint32_t base, limit;
    std::array<std::uint8_t, 8> image;
    // Differs from limit when the count of pages lost its low twelve bits.
    std::uint32_t limit_from_image;
  };
  const Case cases[] = {
      {0x12345678, 0xFFFF, {0xFF, 0xFF, 0x78, 0x56, 0x34, 0xF2, 0x40, 0x12}, 0xFFFF},
      {0x000A0000, 0xFFFFF, {0xFF, 0xFF, 0x00, 0x00, 0x0A, 0xF2, 0x4F, 0x00}, 0xFFFFF},
      {0x00400000, 0x100000, {0x00, 0x01, 0x00, 0x00, 0x40, 0xF2, 0xC0, 0x00}, 0x100FFF},
      {0x00000000, 0xFFFFFFFF, {0xFF, 0xFF, 0x00, 0x00, 0x00, 0xF2, 0xCF, 0x00}, 0xFFFFFFFF},
  };
  rt_load_segment(SegmentRegister::es, 0x24);  // base 0x1000
  g_cpu.edi = 0x300;
  constexpr std::uint32_t kBuffer = 0x1300;
  constexpr std::uint16_t kSelector = 0x87;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "limit " << c.limit);
    g_descriptors[16] = {c.base, c.limit, true};
    g_cpu.ebx = kSelector;
    call_dpmi(0x000B);
    EXPECT_EQ(peek_bytes(kBuffer, 8), std::vector<std::uint8_t>(c.image.begin(), c.image.end()));

    // Emptied so that the values checked below can only come from the image.
    g_descriptors[16] = {};
    call_dpmi(0x000C);
    EXPECT_TRUE(g_descriptors[16].present);
    EXPECT_EQ(rt_selector_base(kSelector), c.base);
    EXPECT_EQ(rt_segment_limit(kSelector), c.limit_from_image);
  }

  // The access byte and the flags beside the granularity bit are not read.
  poke_bytes(kBuffer, {0x34, 0x12, 0x00, 0x00, 0x02, 0x00, 0x7A, 0x00});
  // Byte 6 is 0x7A: its low half gives the top limit digit, A, and with the granularity bit clear
  // the limit stays in bytes, 0xA1234.
  call_dpmi(0x000C);
  EXPECT_EQ(rt_selector_base(kSelector), 0x20000u);
  EXPECT_EQ(rt_segment_limit(kSelector), 0xA1234u);
}

TEST_F(DpmiDescriptors, RunningOutOfEntriesIsFatal) {
  g_cpu.ecx = 0xFFFF;
  // The call runs in a child process, since it ends the process with code 1. The parent goes on
  // and finds the message in the log.
  EXPECT_EXIT(call_dpmi(0x0000), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(log_text().find("FATAL: out of selectors"), std::string::npos);
}

// BX counts paragraphs, and a refusal answers the largest block left in BX. The free arena starts
// at 0x10000 and holds 0x8F00 paragraphs, or 0x8F000 bytes, hence segment 0x1000 and limit
// 0x8EFFF. Once that block is taken, even one paragraph is refused and the largest is 0.
TEST_F(DpmiDosMemory, GivesSegmentAndSelectorUpToTheEndOfTheArenaThenTheLargestBlock) {
  g_cpu.ebx = 0x9000;
  call_dpmi(0x0100);
  EXPECT_EQ(g_cpu.CF, 1u);
  EXPECT_EQ(low_word(g_cpu.eax), 0x0008u);
  EXPECT_EQ(low_word(g_cpu.ebx), 0x8F00u);

  g_cpu.ebx = 0x8F00;
  call_dpmi(0x0100);
  EXPECT_EQ(g_cpu.CF, 0u);
  EXPECT_EQ(low_word(g_cpu.eax), 0x1000u);
  EXPECT_EQ(low_word(g_cpu.edx), 0x0087u);
  EXPECT_EQ(rt_selector_base(0x87), 0x10000u);
  EXPECT_EQ(rt_segment_limit(0x87), 0x8EFFFu);

  g_cpu.ebx = 1;
  call_dpmi(0x0100);
  EXPECT_EQ(g_cpu.CF, 1u);
  EXPECT_EQ(low_word(g_cpu.eax), 0x0008u);
  EXPECT_EQ(low_word(g_cpu.ebx), 0u);
}

// The arena pointer stays where it is, so freed DOS memory is not handed out again.
TEST_F(DpmiDosMemory, FreeingOnlyCounts) {
  call_dpmi(0x0101);
  call_dpmi(0x0101);
  EXPECT_EQ(g_cpu.CF, 0u);
  EXPECT_EQ(g_memory_free_counts.dos, 2u);
  EXPECT_EQ(g_dos_memory_pointer, 0x10000u);
}

TEST_F(DpmiVectors, RealModeAndProtectedModeVectorsAreReadAndSetByBl) {
  // BH holds 1 to show that only BL chooses the vector, 21h.
  g_cpu.ebx = 0x0121;
  call_dpmi(0x0200);
  EXPECT_EQ(pair(g_cpu.ecx, g_cpu.edx), 0x0FD00500u);
  g_cpu.ecx = 0x1234;
  g_cpu.edx = 0x5678;
  call_dpmi(0x0201);
  EXPECT_EQ(g_real_mode_vectors[0x21], 0x12345678u);

  g_cpu.ebx = 0x09;
  g_cpu.ecx = 0x77;  // not looked at
  g_cpu.edx = 0x00420000;
  call_dpmi(0x0205);
  EXPECT_EQ(rt_get_pm_vector(9), 0x00420000u);
  g_cpu.ecx = g_cpu.edx = 0;
  // The selector is answered as 10h although 77h was given when the vector was set.
  call_dpmi(0x0204);
  EXPECT_EQ(low_word(g_cpu.ecx), 0x0010u);
  EXPECT_EQ(g_cpu.edx, 0x00420000u);
}

// Callback addresses are 16 bytes apart in segment F000h. The count goes on through a machine
// reset, so the test compares with the first answer and not with a fixed offset.
TEST_F(DpmiVectors, RealModeCallbacksGetFreshAddressesAcrossMachineResets) {
  g_cpu.esi = 0x00404040;
  call_dpmi(0x0303);
  const std::uint16_t first = low_word(g_cpu.edx);
  EXPECT_EQ(low_word(g_cpu.ecx), 0xF000u);
  EXPECT_GE(first, 0xC000u);
  rt_reset_machine();
  call_dpmi(0x0303);
  EXPECT_EQ(low_word(g_cpu.edx), first + 16u);
  EXPECT_NE(log_text().find("dpmi: real-mode callback to 00404040 requested\n"),
            std::string::npos);
}
