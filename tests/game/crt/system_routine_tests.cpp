/*
 * Runs C library routines through their guest entry points with game_call and checks them against
 * known answers: environment lookup, time and waiting, interrupts and segment registers, array
 * construction, keyboard and ports. A typical test lays out input in guest memory, calls the
 * routine with guest addresses or plain values, then reads back the result, the memory and, where
 * it matters, the registers. Tests share the scratch area at kBlock, so each loop refills what it
 * checks before a call. Array tests run construct and apply over the same cases, because both must
 * give the same result.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/array_routines.h"
#include "game/crt/clock_routines.h"
#include "game/crt/interrupt_calls.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/keyboard_bios.h"
#include "runtime/platform/host_clock.h"
#include "tests/game/crt/crt_test.h"
#include "tests/support/fake_host_clock.h"

namespace {

using CrtSystem = CrtTest;

constexpr std::uint32_t kBlock = 0x40000;
constexpr std::uint32_t kSegments = 0x40100;
constexpr std::uint32_t kEnvironment = 0x1200;  // selector 2Ch, named at PSP +2Ch

}  // namespace

TEST_F(CrtSystem, GetenvFindsTheValueOfExactlyTheNamedVariable) {
  // Stores selector 2Ch in the PSP at linear 1000h, which is where getenv finds its environment
  // segment.
  wr16(0x102C, 0x2C);
  // The length is spelled out because the zeros between entries would end an ordinary string copy.
  // 39 bytes are 9 + 16 + 12 for the three entries, one zero for the end of the block and the
  // literal's own terminator.
  guest_copy_in(kEnvironment, "PATH=C:\\\0DOS4GPATH=.;..;\0DOS4G=QUIET\0\0", 39);
  struct Case {
    const char* name;
    const char* value;  // null: not found
  };
  // DOS4GPATH stands before DOS4G in the block, so a lookup that accepts a mere prefix would
  // return the wrong entry for DOS4G. The failing names cover case, a shortened name, an empty
  // name and a name that contains the equals sign.
  for (const Case& c : {Case{"PATH", "C:\\"}, Case{"DOS4G", "QUIET"}, Case{"DOS4GPATH", ".;..;"},
                        Case{"path", nullptr}, Case{"DOS", nullptr}, Case{"", nullptr},
                        Case{"PATH=C:\\", nullptr}}) {
    const std::uint32_t value = game_call<GameFn::getenv>(guest_text(c.name));
    if (c.value == nullptr) {
      EXPECT_EQ(value, 0u) << c.name;
    } else {
      ASSERT_NE(value, 0u) << c.name;
      EXPECT_EQ(peek_text(value), c.value) << c.name;
    }
  }
  // A block that never ends is searched up to the end of its segment only.
  for (std::uint32_t i = 0; i < 0x1000; ++i) wr8(kEnvironment + i, 'A');
  // No zero byte ends the entry, so the search has to stop for another reason than a terminator.
  wr8(kEnvironment + 0x1000, '=');
  EXPECT_EQ(game_call<GameFn::getenv>(guest_text("AA")), 0u);
}

TEST_F(CrtSystem, CalendarSecondsCountFrom1970WithoutAZone) {
  struct Case {
    unsigned year, month, day, hours, minutes, seconds;
    std::int32_t expected;
  };
  // 1980 starts 3652 days after 1970 (ten years with two leap days), and 3652 * 86400 = 315532800.
  // The 2000 case falls on the leap day of a century year, and the last case is the largest value
  // a signed 32-bit count can hold.
  for (const Case& c : {Case{1970, 1, 1, 0, 0, 0, 0}, Case{1980, 1, 1, 0, 0, 0, 315532800},
                        Case{2000, 2, 29, 12, 30, 15, 951827415},
                        Case{2038, 1, 19, 3, 14, 7, 2147483647}}) {
    EXPECT_EQ(calendar_seconds(c.year, c.month, c.day, c.hours, c.minutes, c.seconds), c.expected)
        << c.year;
  }
  // The time word comes first: 6000h is hour 12 shifted left by 11. The date word 0021h is year 0
  // (1980), month 1, day 1. The sum is 315532800 + 43200.
  EXPECT_EQ(dos_stamp_seconds(0x6000, 0x0021), 315576000);  // 1980-01-01 12:00:00
}

TEST_F(CrtSystem, TimeIsTheDosClockNowAndIsStoredWhereAsked) {
  const auto local_now = [] { return library_seconds(std::time(nullptr)); };
  // Host readings taken before and after bracket the call, so the test holds even when a second
  // boundary passes in between.
  const std::int32_t before = local_now();
  const auto now = static_cast<std::int32_t>(game_call<GameFn::time>(kBlock));
  EXPECT_GE(now, before);
  EXPECT_LE(now, local_now());
  EXPECT_EQ(rds32(kBlock), now);
  // A zero address asks for the time without storing it.
  EXPECT_GE(static_cast<std::int32_t>(game_call<GameFn::time>(0u)), now);
}

TEST_F(CrtSystem, DelayAndSleepReturnOnceTheHostClockHasMovedOnThatFar) {
  struct Case {
    bool seconds;
    std::uint32_t amount;
    std::uint64_t step, waited_ms;
  };
  for (const Case& c : {Case{false, 50, 10, 50}, Case{false, 0, 10, 0}, Case{true, 3, 500, 3000},
                        Case{true, 0, 500, 0}}) {
    // The clock moves by the step as it is read, so the test does not really wait. The installed
    // pointer refers to this loop-local object and has to be taken out before the iteration ends.
    const SteppingClock clock(c.step);
    set_host_clock(&clock);
    if (c.seconds) {
      EXPECT_EQ(game_call<GameFn::sleep>(c.amount), 0u);
    } else {
      game_call<GameFn::delay>(c.amount);
    }
    set_host_clock(nullptr);
    // From the read that starts the wait to the first read at or past its end.
    const std::uint64_t waited = clock.now() - c.step;
    EXPECT_GE(waited, c.waited_ms) << c.amount;
    EXPECT_LE(waited, c.waited_ms + c.step) << c.amount;
  }
}

TEST_F(CrtSystem, Int386xRaisesTheInterruptWithTheBlocksAndKeepsTheCallersRegisters) {
  struct Case {
    std::uint32_t eax, edx;
    std::uint32_t out_eax_low, out_ebx_low, carry;
    std::uint16_t es_after;
  };
  const std::uint32_t missing = guest_text("C:\\NONE.DAT");
  // Function 62h leaves es alone, so the block keeps 24h. Function 2Fh returns es:bx, so 18h
  // replaces it. The failed open reports error 2 in ax with carry set.
  for (const Case& c : {Case{0x6200, 0, 0x6200, 0x0024, 0, 0x0024},    // PSP selector in bx
                        Case{0x2F00, 0, 0x2F00, 0x1080, 0, 0x0018},    // transfer area in es:bx
                        Case{0x3D00, missing, 0x0002, 0x0000, 1, 0x0024}}) {  // file not found
    // The seven words are eax, ebx, ecx, edx, esi, edi and the carry flag. The 7 in the last one
    // is a marker that shows whether the input block gets overwritten.
    poke_words(kBlock, {c.eax, 0, 0, c.edx, 0, 0, 7});
    for (std::uint32_t i = 0; i < kSegmentBlockBytes; i += 2) wr16(kSegments + i, 0);
    wr16(kSegments + 0, 0x24);  // es
    wr16(kSegments + 6, 0x18);  // ds
    // The es register differs from the 24h in the block, so the check after the call can tell a
    // restored es from one left over from the interrupt.
    rt_load_segment(SegmentRegister::es, 0x18);
    g_cpu.ebx = 0x11111111;
    g_cpu.esi = 0x22222222;
    g_cpu.edi = 0x33333333;
    g_cpu.ebp = 0x44444444;
    // Output goes to a second block 32 bytes on, clear of the 28-byte input block.
    const std::uint32_t eax = game_call<GameFn::int386x>(0x21u, kBlock, kBlock + 32, kSegments);
    EXPECT_EQ(eax & 0xFFFF, c.out_eax_low) << std::hex << c.eax;
    EXPECT_EQ(rd32(kBlock + 32) & 0xFFFF, c.out_eax_low) << std::hex << c.eax;
    EXPECT_EQ(rd32(kBlock + 36) & 0xFFFF, c.out_ebx_low) << std::hex << c.eax;
    EXPECT_EQ(rd32(kBlock + 32 + 24), c.carry) << std::hex << c.eax;
    EXPECT_EQ(rd32(kBlock + 24), 7u);  // the block handed in stays as it was
    EXPECT_EQ(rd16(kSegments + 0), c.es_after) << std::hex << c.eax;
    EXPECT_EQ(g_cpu.es, 0x18u);
    EXPECT_EQ(g_cpu.ebx, 0x11111111u);
    EXPECT_EQ(g_cpu.esi, 0x22222222u);
    EXPECT_EQ(g_cpu.edi, 0x33333333u);
    EXPECT_EQ(g_cpu.ebp, 0x44444444u);
  }
}

TEST_F(CrtSystem, SegreadStoresTheSegmentsInTheirBlockOrder) {
  rt_load_segment(SegmentRegister::ds, 0x18);
  rt_load_segment(SegmentRegister::es, 0x24);
  rt_load_segment(SegmentRegister::cs, 0x10);
  rt_load_segment(SegmentRegister::ss, 0x18);
  rt_load_segment(SegmentRegister::fs, 0x2C);
  rt_load_segment(SegmentRegister::gs, 0);
  game_call<GameFn::segread>(kSegments);
  // The block order is es, cs, ss, ds, fs, gs, one 16-bit selector each.
  for (const auto& [offset, selector] : {std::pair{0u, 0x24u}, std::pair{2u, 0x10u},
                                         std::pair{4u, 0x18u}, std::pair{6u, 0x18u},
                                         std::pair{8u, 0x2Cu}, std::pair{10u, 0u}}) {
    EXPECT_EQ(rd16(kSegments + offset), selector) << offset;
  }
}

namespace {

std::vector<std::uint32_t> g_cleared;

// Stands in for the game's point clear: it records the address, then zeroes the 4-byte point, so
// both the order of calls and the memory can be checked.
void note_point_clear(std::uint32_t point) {
  g_cleared.push_back(point);
  wr32(point, 0);
}

}  // namespace

TEST_F(CrtSystem, ArraysOfTheKnownTypesAreConstructedPointByPoint) {
  ScopedGameFunction clear(GameFn::point_clear, &game_function<&note_point_clear>);
  struct Case {
    std::uint32_t type, count, points;
  };
  // An element of the octet type holds eight points, so 2 elements give 16 calls. A count of zero
  // must give none.
  for (const Case& c : {Case{kPointArrayType, 5, 5}, Case{kPointOctetArrayType, 2, 16},
                        Case{kPointArrayType, 0, 0}}) {
    for (const GameFn routine : {GameFn::cxx_array_construct, GameFn::cxx_array_apply}) {
      g_cleared.clear();
      // The array starts at kBlock + 4 to leave the word before it for an element count. The 128
      // filled bytes reach past the largest case, which uses 64.
      for (std::uint32_t i = 0; i < 128; i += 4) wr32(kBlock + 4 + i, 0xFFFFFFFF);
      const std::uint32_t result = routine == GameFn::cxx_array_construct
          ? game_call<GameFn::cxx_array_construct>(kBlock + 4, c.count, c.type)
          : game_call<GameFn::cxx_array_apply>(kBlock + 4, c.count, c.type);
      EXPECT_EQ(result, kBlock + 4);
      ASSERT_EQ(g_cleared.size(), c.points) << std::hex << c.type;
      for (std::uint32_t i = 0; i < c.points; ++i) EXPECT_EQ(g_cleared[i], kBlock + 4 + 4 * i);
      EXPECT_EQ(rd32(kBlock + 4 + 4 * c.points), 0xFFFFFFFFu) << "past the last element";
    }
  }
  wr32(kBlock, 3);
  // Destroying returns the address of the count word, four bytes before the first element. A null
  // array gives null.
  EXPECT_EQ(game_call<GameFn::cxx_array_destroy>(kBlock + 4, kMapItemArrayType), kBlock);
  EXPECT_EQ(game_call<GameFn::cxx_array_destroy>(0u, kMapItemArrayType), 0u);
}

TEST_F(CrtSystem, MapItemsAreEmptyPlaceReferencesWithEverythingElseCleared) {
  for (const GameFn routine : {GameFn::cxx_array_construct, GameFn::cxx_array_apply}) {
    // The fill value differs from both FFFFh and zero, so a field that the constructor skips shows
    // up.
    for (std::uint32_t i = 0; i < 128; i += 4) wr32(kBlock + 4 + i, 0x5A5A5A5A);
    const std::uint32_t result = routine == GameFn::cxx_array_construct
        ? game_call<GameFn::cxx_array_construct>(kBlock + 4, 3u, kMapItemArrayType)
        : game_call<GameFn::cxx_array_apply>(kBlock + 4, 3u, kMapItemArrayType);
    EXPECT_EQ(result, kBlock + 4);
    // An item is 32 bytes: six words of FFFFh, a doubleword of FFFFFFFFh at +12, then four zero
    // doublewords from +16.
    for (std::uint32_t item = kBlock + 4; item < kBlock + 4 + 3 * 32; item += 32) {
      for (std::uint32_t word = 0; word < 6; ++word) EXPECT_EQ(rd16(item + 2 * word), 0xFFFFu);
      EXPECT_EQ(rd32(item + 12), 0xFFFFFFFFu);
      for (std::uint32_t offset = 16; offset < 32; offset += 4) EXPECT_EQ(rd32(item + offset), 0u);
    }
    EXPECT_EQ(rd32(kBlock + 4 + 3 * 32), 0x5A5A5A5Au) << "past the last item";
  }
}

TEST_F(CrtSystem, AnArrayTypeTheLibraryDoesNotKnowStopsTheProgram) {
  // EXPECT_EXIT runs the call in a child process, so the exit does not end the test program.
  EXPECT_EXIT(game_call<GameFn::cxx_array_construct>(kBlock, 1u, 0x4508D4u),
              ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(log_count("cxx_array_construct: no array type is known at 004508d4"), 1u);
}

TEST_F(CrtSystem, GetchGivesCharactersAndAnExtendedKeyAsZeroThenItsScanCode) {
  struct Case {
    std::uint16_t key;  // scan code high byte, character low byte
    std::vector<std::uint32_t> got;
  };
  for (const Case& c : {Case{0x1E61, {'a'}}, Case{0x1C0D, {0x0D}}, Case{0x3B00, {0, 0x3B}},
                        Case{0x4800, {0, 0x48}}, Case{0x011B, {0x1B}}}) {
    // One pushed key must be used up by exactly the listed calls, since a leftover byte would
    // surface in the next case. 3B00h has a zero character byte and takes two calls: 0, then 3Bh.
    rt_push_key(c.key);
    for (const std::uint32_t expected : c.got)
      EXPECT_EQ(game_call<GameFn::getch>(), expected) << std::hex << c.key;
  }
}

TEST_F(CrtSystem, InpAndOutpMoveBytesThroughTheMachinesPorts) {
  struct Case {
    std::uint16_t port;
    std::uint32_t value;
  };
  // Palette entry 7 written through the DAC's ports, then read back.
  for (const Case& c : {Case{0x3C8, 7}, Case{0x3C9, 0x10A}, Case{0x3C9, 20}, Case{0x3C9, 30},
                        Case{0x3C7, 7}}) {
    EXPECT_EQ(game_call<GameFn::outp>(std::uint32_t{c.port}, c.value), c.value & 0xFF);
  }
  for (const std::uint32_t component : {10u, 20u, 30u})
    EXPECT_EQ(game_call<GameFn::inp>(0x3C9u), component);
  EXPECT_EQ(game_call<GameFn::inp>(0x3B5u), 0xFFu);  // no monochrome adapter answers
  EXPECT_EQ(log_count("port in 03b5 first used"), 1u);
}
