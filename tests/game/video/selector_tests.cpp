// Selectors, DOS memory and far memory against the runtime's DPMI host.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/video/selectors.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_heap.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/video/video_library_test.h"

namespace {

constexpr std::uint32_t kEntries = 0x510000;
constexpr std::uint32_t kUnwritten = 0xEEEEEEEE;

using Selectors = VideoLibraryTest;
using FarMemory = VideoLibraryTest;

// The selector field is not written here; alloc_selectors fills it in, and entry_selector reads it
// back.
void poke_entry(std::uint32_t i, std::uint32_t base, std::uint32_t size, std::uint16_t type) {
  const std::uint32_t entry = kEntries + DescriptorEntryField::kBytes * i;
  wr32(entry + DescriptorEntryField::base, base);
  wr32(entry + DescriptorEntryField::size, size);
  wr16(entry + DescriptorEntryField::type, type);
}
std::uint16_t entry_selector(std::uint32_t i) {
  return rd16(kEntries + DescriptorEntryField::kBytes * i + DescriptorEntryField::selector);
}

TEST_F(Selectors, MovieEntriesGetLimitsFromTheirSizeAndConsecutiveSelectors) {
  poke_entry(0, 0x00200000, 64000, 0x4002);
  poke_entry(1, 0x00300000, 0x20000, 0xC092);  // page granular
  ASSERT_EQ(game_call<GameFn::alloc_selectors>(2u, kEntries), 1u);
  const std::uint16_t first = entry_selector(0);
  // The low three bits of a selector are not part of its index, so neighbouring descriptors are 8
  // apart.
  EXPECT_EQ(entry_selector(1), first + 8);
  EXPECT_EQ(descriptor_of(first).base, 0x00200000u);
  // A limit is the last valid offset, so a size of 64000 gives 63999.
  EXPECT_EQ(descriptor_of(first).limit, 63999u);
  EXPECT_EQ(descriptor_of(entry_selector(1)).base, 0x00300000u);
  EXPECT_EQ(descriptor_of(entry_selector(1)).limit, (0x1FFFFu >> 12) | 0xFFF);

  game_call<GameFn::free_selectors>(2u, kEntries);
  EXPECT_FALSE(descriptor_of(first).present);
  EXPECT_FALSE(descriptor_of(entry_selector(1)).present);
}

TEST_F(Selectors, MakeSelectorMapsOnlyBasesAboveTheFirstMegabyte) {
  // The bases sit on both sides of the boundary: 0x100000 itself needs no mapping, 0x100001 does.
  for (const std::uint32_t base : {0x400u, 0x100000u, 0x100001u, 0xE0000000u}) {
    SCOPED_TRACE(base);
    // The log keeps growing over the rounds, so each round compares with the count it started
    // from.
    const std::size_t mapped = log_count("dpmi: map physical");
    const std::uint32_t selector = game_call<GameFn::make_selector>(base, 0xFFFFu);
    ASSERT_NE(selector, 0u);
    EXPECT_EQ(descriptor_of(static_cast<std::uint16_t>(selector)).base, base);
    EXPECT_EQ(descriptor_of(static_cast<std::uint16_t>(selector)).limit, 0xFFFFu);
    EXPECT_EQ(log_count("dpmi: map physical"), mapped + (base > 0x100000 ? 1 : 0));
  }
}

TEST_F(Selectors, CachedSelectorsAreMadeOnceAndFarPointersCountFromAddressZero) {
  // Asking twice must give the same selector, so that repeated calls do not use up descriptors.
  const std::uint32_t bios = game_call<GameFn::bios_data_selector>();
  EXPECT_EQ(game_call<GameFn::bios_data_selector>(), bios);
  EXPECT_EQ(rt_selector_base(static_cast<std::uint16_t>(bios)), 0x400u);

  // C000:1234 becomes 0xC0000 + 0x1234 = 0xC1234. That linear address serves as the offset,
  // because the selector starts at 0 and its limit covers the first megabyte.
  game_call<GameFn::real_to_far_pointer>(kTestOut, kTestOut + 4, 0xC000u, 0x1234u);
  const std::uint32_t megabyte = rd32(kTestOut);
  EXPECT_EQ(rd32(kTestOut + 4), 0xC1234u);
  EXPECT_EQ(rt_selector_base(static_cast<std::uint16_t>(megabyte)), 0u);
  EXPECT_EQ(descriptor_of(static_cast<std::uint16_t>(megabyte)).limit, 0xFFFFFu);
  // A second conversion reuses the selector, which the library keeps at 0x56CF64.
  game_call<GameFn::real_to_far_pointer>(kTestOut, kTestOut + 4, 0u, 0u);
  EXPECT_EQ(rd32(kTestOut), megabyte);
  EXPECT_EQ(rd32(0x56CF64), megabyte);
}

TEST_F(Selectors, DosAllocBlockRoundsUpToParagraphs) {
  struct Case {
    std::uint32_t bytes, paragraphs;
  };
  // 16 bytes still fit one paragraph, while 17 need two and move the DOS pointer on by 32.
  for (const Case c : {Case{1, 1}, Case{16, 1}, Case{17, 2}, Case{512, 32}}) {
    SCOPED_TRACE(c.bytes);
    const std::uint32_t start = g_dos_memory_pointer;
    ASSERT_EQ(game_call<GameFn::dos_alloc_block>(c.bytes, kTestOut, kTestOut + 4, kTestOut + 8,
                                                 kTestOut + 12),
              1u);
    EXPECT_EQ(g_dos_memory_pointer - start, c.paragraphs * 16);
    // The four outputs are the selector and its offset, then the real-mode segment and its offset.
    // Both offsets are 0 because a block starts on a paragraph.
    EXPECT_EQ(rt_selector_base(static_cast<std::uint16_t>(rd32(kTestOut))), start);
    EXPECT_EQ(rd32(kTestOut + 4), 0u);
    EXPECT_EQ(rd32(kTestOut + 8), start / 16);
    EXPECT_EQ(rd32(kTestOut + 12), 0u);
  }
}

TEST_F(Selectors, AFailedDosAllocationLeavesTheOutputsUntouched) {
  // Too large for the host, and too large for a request to name.
  for (const std::uint32_t bytes : {0x9FFF0u, 0x100000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(bytes);
    // The fill pattern is not zero, so an output that was cleared on failure would show up as
    // well.
    for (std::uint32_t at = kTestOut; at < kTestOut + 16; at += 4) wr32(at, kUnwritten);
    const std::uint32_t start = g_dos_memory_pointer;
    EXPECT_EQ(game_call<GameFn::dos_alloc_block>(bytes, kTestOut, kTestOut + 4, kTestOut + 8,
                                                 kTestOut + 12),
              0u);
    EXPECT_EQ(peek_bytes(kTestOut, 16), std::vector<std::uint8_t>(16, 0xEE));
    EXPECT_EQ(g_dos_memory_pointer, start);
  }
}

// Success is 0 here, unlike dos_alloc_block, which answers 1. The 8 is the DOS code for
// insufficient memory: 0xFFFF paragraphs are almost a whole megabyte.
TEST_F(Selectors, DosParagraphsAnswerZeroOrTheDpmiError) {
  const std::uint32_t start = g_dos_memory_pointer;
  EXPECT_EQ(game_call<GameFn::dos_alloc_paragraphs>(kTestOut, kTestOut + 4, 3u), 0u);
  EXPECT_EQ(rd32(kTestOut), start / 16);
  EXPECT_EQ(rt_selector_base(static_cast<std::uint16_t>(rd32(kTestOut + 4))), start);
  EXPECT_EQ(game_call<GameFn::dos_free_block>(rd32(kTestOut + 4)), 0u);

  wr32(kTestOut, kUnwritten);
  EXPECT_EQ(game_call<GameFn::dos_alloc_paragraphs>(kTestOut, kTestOut + 4, 0xFFFFu), 8u);
  EXPECT_EQ(rd32(kTestOut), kUnwritten);
}

TEST_F(Selectors, TheDirectDpmiWrappersKeepTheCallersRegisters) {
  // The entry is set up once and the calls run in list order, so the free works on the selector
  // that the allocation stored in it.
  poke_entry(0, 0x00200000, 100, 0);
  // The unary plus turns each lambda into a plain function pointer. Without it the three have
  // different types and the list's type cannot be deduced.
  for (const auto call : {+[] { game_call<GameFn::alloc_selectors>(1u, kEntries); },
                          +[] { game_call<GameFn::free_selectors>(1u, kEntries); },
                          +[] { game_call<GameFn::dos_free_block>(0x18u); }}) {
    poison_general_registers();
    const GuestCpuState before = g_cpu;
    call();
    // eax carries the result and may change, so it is put back before the comparison of the
    // registers.
    g_cpu.eax = before.eax;
    expect_general_registers(g_cpu, before);
  }
}

TEST_F(FarMemory, PeeksAndPokesGoThroughTheSelectorAndKeepDs) {
  const std::uint16_t selector = allocate_descriptor(0x600000, 0xFFFF);
  // The first two values are wider than their access, so only their low parts may arrive: 0x1AB
  // stores AB, and 0x12345678 stores 78 56. The 0 expected at offset 0x11 shows that the byte poke
  // does not spill over.
  game_call<GameFn::far_poke8>(std::uint32_t{selector}, 0x10u, 0x1ABu);
  game_call<GameFn::far_poke16>(std::uint32_t{selector}, 0x12u, 0x12345678u);
  game_call<GameFn::far_poke32>(std::uint32_t{selector}, 0x14u, 0x9ABCDEF0u);
  EXPECT_EQ(peek_bytes(0x600010, 8),
            (std::vector<std::uint8_t>{0xAB, 0, 0x78, 0x56, 0xF0, 0xDE, 0xBC, 0x9A}));
  // Only the low 16 bits of this answer are checked.
  EXPECT_EQ(game_call<GameFn::far_peek16>(std::uint32_t{selector}, 0x12u) & 0xFFFF, 0x5678u);
  EXPECT_EQ(game_call<GameFn::far_peek32>(std::uint32_t{selector}, 0x14u), 0x9ABCDEF0u);
  EXPECT_EQ(g_cpu.ds, kVideoTestDataSelector);
  // The cached base is checked besides the selector, since restoring just one of them would leave
  // later DS accesses at the wrong address.
  EXPECT_EQ(g_cpu.ds_base, rt_selector_base(kVideoTestDataSelector));
}

TEST_F(FarMemory, CopiesFromAndToASelectorMoveWordsThenTheOddByte) {
  const std::uint16_t selector = allocate_descriptor(0x600000, 0xFFFF);
  // The counts cover no data, a lone byte, three whole words, and three words with a byte left
  // over.
  for (const std::uint32_t count : {0u, 1u, 6u, 7u}) {
    SCOPED_TRACE(count);
    // Both areas are cleared each round. Otherwise the bytes copied for 6 would hide a copy for 7
    // that stops early.
    guest_zero_range(0x600000, 0x40);
    guest_zero_range(0x610000, 0x40);
    poke_bytes(0x600020, {1, 2, 3, 4, 5, 6, 7, 8});
    game_call<GameFn::far_copy_from>(0x610000u, std::uint32_t{selector}, 0x20u, count);
    std::vector<std::uint8_t> expected(8, 0);
    for (std::uint32_t i = 0; i < count; ++i) expected[i] = static_cast<std::uint8_t>(i + 1);
    EXPECT_EQ(peek_bytes(0x610000, 8), expected);

    game_call<GameFn::far_copy_to>(std::uint32_t{selector}, 0x30u, 0x610000u, count);
    EXPECT_EQ(peek_bytes(0x600030, 8), expected);
  }
  EXPECT_EQ(g_cpu.es, kVideoTestDataSelector);
}

TEST_F(FarMemory, FarCopyMovesDoubleWordsAscendingThenTheRestAndAnswersTheDestination) {
  const std::uint16_t source = allocate_descriptor(0x600000, 0xFFFF);
  const std::uint16_t destination = allocate_descriptor(0x600004, 0xFFFF);
  struct Case {
    std::uint32_t count;
    std::vector<std::uint8_t> expected;  // the 12 bytes from 0x600004
  };
  // Overlapping, the destination 4 bytes above the source: each double word
  // copied ascending is read again as the next source.
  for (const Case& c :
       {Case{0, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        Case{3, {1, 2, 3, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        Case{7, {1, 2, 3, 4, 1, 2, 3, 12, 13, 14, 15, 16}},
        Case{9, {1, 2, 3, 4, 1, 2, 3, 4, 1, 14, 15, 16}}}) {
    SCOPED_TRACE(c.count);
    // The overlapping copy overwrites its own source, so the pattern is written afresh for each
    // case.
    poke_bytes(0x600000, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    EXPECT_EQ(game_call<GameFn::far_copy>(0u, std::uint32_t{destination}, 0u,
                                          std::uint32_t{source}, c.count),
              0u);
    EXPECT_EQ(peek_bytes(0x600004, 12), c.expected);
  }
  // An offset other than 0 is needed to tell the returned destination offset from a constant 0.
  EXPECT_EQ(game_call<GameFn::far_copy>(0x40u, std::uint32_t{destination}, 0u,
                                        std::uint32_t{source}, 2u),
            0x40u);
  EXPECT_EQ(g_cpu.ds, kVideoTestDataSelector);
  EXPECT_EQ(g_cpu.es, kVideoTestDataSelector);
}

TEST_F(FarMemory, StrcpyCopiesUpToAndWithTheTerminator) {
  const std::uint16_t selector = allocate_descriptor(0x600000, 0xFFFF);
  poke_text(0x600000, "driver");
  // The terminator is at offset 6. This byte behind it must not be copied, so the eighth target
  // byte keeps its 0xEE.
  wr8(0x600007, 'x');
  poke_bytes(0x610000, std::vector<std::uint8_t>(10, 0xEE));
  game_call<GameFn::far_strcpy>(std::uint32_t{selector}, 0x610000u);
  // The explicit length keeps the NUL and the byte after it in the expected string.
  EXPECT_EQ(peek_string(0x610000, 8), std::string("driver\0\xEE", 8));
}

}  // namespace
