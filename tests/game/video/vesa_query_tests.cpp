// The VESA queries, against the runtime's video BIOS and with the buffer
// call or the real-mode call faked as their promises go.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/interrupt_calls.h"
#include "game/video/vesa_queries.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_heap.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/video/video_library_test.h"

namespace {

// The length matters: the resident-driver test changes the character at index 17 to break the
// match.
constexpr char kSignature[] = "VIDEO LIBRARY DRV!";  // 18 characters
constexpr std::uint32_t kOem = 0x20010;               // real-mode 2000:0010

class VesaQueries : public VideoLibraryTest {
 protected:
  void SetUp() override {
    VideoLibraryTest::SetUp();
    poke_text(0x501768, "VBE2");
    poke_text(0x501770, "VESA");
    poke_text(kDriverSignature, kSignature);
  }

  // The buffer call answers with `ax` and a controller block of `signature`,
  // `version` and the OEM string at kOem.
  void answer_buffer_call(std::uint16_t ax, const char* signature, std::uint16_t version) {
    // The arguments are the register block, the buffer and its size. The status goes into ax of
    // the register block, while the call itself returns 0.
    recorder_.fake(GameFn::vesa_call_with_buffer, 3, [=](const RecordedCall& call) {
      const std::uint32_t block = call.arguments[1];
      poke_bytes(block, {static_cast<std::uint8_t>(signature[0]),
                         static_cast<std::uint8_t>(signature[1]),
                         static_cast<std::uint8_t>(signature[2]),
                         static_cast<std::uint8_t>(signature[3])});
      wr16(block + 4, version);
      // The OEM pointer is stored as offset, then segment: 0x20010 gives offset 0 and segment
      // 0x2001, which names the same linear address as 2000:0010.
      wr16(block + 6, kOem & 0xF);
      wr16(block + 8, kOem >> 4);
      wr16(call.arguments[0], ax);
      return 0u;
    });
  }

  GameCallRecorder recorder_;
};

TEST_F(VesaQueries, TheRuntimesBiosIsVersion0102WithoutAResidentDriver) {
  EXPECT_EQ(game_call<GameFn::vesa_version>(), 0x0102u);
  EXPECT_EQ(game_call<GameFn::vesa_driver_query>(), 0u);
  EXPECT_EQ(game_call<GameFn::vesa_set_dac_width>(6u), 1u);
}

TEST_F(VesaQueries, VersionFollowsTheAnswerTheSignatureAndTheOemString) {
  struct Case {
    std::uint16_t ax;
    const char* signature;
    std::uint16_t version;
    const char* oem;
    std::uint32_t expected;
  };
  // A status other than 0x004F or a signature other than VESA gives 0. With the VORTEX string,
  // versions above 0x0200 are lowered to 0x0102 and 0x0200 itself stays; another OEM string leaves
  // 0x0300 as it is.
  for (const Case& c : {Case{0x014F, "VESA", 0x0200, "VORTEX", 0},
                        Case{0x004F, "VBE2", 0x0200, "VORTEX", 0},
                        Case{0x004F, "VESA", 0x0200, "VORTEX", 0x0200},
                        Case{0x004F, "VESA", 0x0201, "VORTEX", 0x0102},
                        Case{0x004F, "VESA", 0x0300, "VORTEX", 0x0102},
                        Case{0x004F, "VESA", 0x0300, "OTHER", 0x0300}}) {
    SCOPED_TRACE(std::to_string(c.version) + c.oem);
    answer_buffer_call(c.ax, c.signature, c.version);
    poke_text(kOem, c.oem);
    EXPECT_EQ(game_call<GameFn::vesa_version>(), c.expected);
    // The block was preset from the data image before the call.
    const std::vector<RecordedCall> calls = recorder_.calls_of(GameFn::vesa_call_with_buffer);
    // The recorder collects calls over all rounds, so the last one belongs to this case. Its third
    // argument is the buffer size.
    EXPECT_EQ(calls.back().arguments[2], 512u);
  }
}

TEST_F(VesaQueries, AResidentDriverAnswersItsRecordThroughFunction4F0F) {
  answer_buffer_call(0x004F, "VESA", 0x0102);
  poke_text(kOem, kSignature);
  // The source has 242 bytes, and the result is checked over 243: the query must add a zero byte
  // behind the copied record.
  poke_bytes(0x30000, std::vector<std::uint8_t>(242, 0x5A));
  Regs16 asked;
  recorder_.fake(GameFn::real_int86, 3, [&asked](const RecordedCall& call) {
    asked = Regs16::read(call.arguments[1]);
    Regs16 answer;
    answer.ax = 0x004F;
    answer.dx = 0x3000;  // the record at 3000:0000
    answer.write(call.arguments[2]);
    return 0x004Fu;
  });
  EXPECT_EQ(game_call<GameFn::vesa_driver_query>(), kResidentDriverRecord);
  EXPECT_EQ(asked.ax, 0x4F0Fu);
  EXPECT_EQ(asked.bx, 0x1234u);
  EXPECT_EQ(peek_bytes(kResidentDriverRecord, 243),
            [] {
              std::vector<std::uint8_t> record(242, 0x5A);
              record.push_back(0);
              return record;
            }());

  // Now the signature still matches but the BIOS call reports failure, so the query has to answer
  // 0.
  recorder_.fake(GameFn::real_int86, 3, [](const RecordedCall& call) {
    wr16(call.arguments[2], 0x014F);
    return 0x014Fu;
  });
  EXPECT_EQ(game_call<GameFn::vesa_driver_query>(), 0u);
  poke_text(kOem + 17, "?");  // the 18th character differs
  EXPECT_EQ(game_call<GameFn::vesa_driver_query>(), 0u);
  // One successful and one failed call make two. The third query found the signature changed and
  // gave up without calling the BIOS.
  EXPECT_EQ(recorder_.calls_of(GameFn::real_int86).size(), 2u);
}

// Only the low byte of the width is used: 0x108 puts 8 in BH and leaves BL 0, so bx is 0x0800. The
// status 0x034F has a nonzero high byte and counts as failure.
TEST_F(VesaQueries, SetDacWidthAsksForTheBitsInBh) {
  recorder_.fake(GameFn::real_int86, 3, [](const RecordedCall& call) {
    EXPECT_EQ(rd16(call.arguments[1]), 0x4F08u);
    EXPECT_EQ(rd16(call.arguments[1] + 2), 0x0800u);
    wr16(call.arguments[2], 0x034F);
    return 0u;
  });
  EXPECT_EQ(game_call<GameFn::vesa_set_dac_width>(0x108u), 0u);
}

TEST_F(VesaQueries, TheBufferCallStagesThroughOneDosBlockKeptForTheRun) {
  const std::uint32_t start = g_dos_memory_pointer;
  for (int call = 0; call < 2; ++call) {
    const std::uint32_t block = 0x520000;
    // The fill lets byte 511 prove the round trip: the caller's bytes go to DOS memory before the
    // call and come back after it.
    poke_bytes(block, std::vector<std::uint8_t>(512, 0xCC));
    // The registers are set up again each time, because the call replaces ax with its status.
    Regs16 regs;
    regs.ax = 0x4F00;
    regs.write(kTestRegsIn);
    game_call<GameFn::vesa_call_with_buffer>(kTestRegsIn, block, 512u);
    EXPECT_EQ(rd16(kTestRegsIn), 0x004Fu);
    EXPECT_EQ(peek_string(block, 4), "VESA");
    EXPECT_EQ(rd8(block + 511), 0xCCu) << "the runtime's block leaves the rest as copied";
  }
  // Two calls move the pointer by one block of 512 bytes. The segment kept at 0x568A28 is what
  // lets the second call reuse it.
  EXPECT_EQ(g_dos_memory_pointer, start + 512);
  EXPECT_EQ(rd32(0x568A28), start / 16);
}

// int386x as the library's, with the mode information block that 4F01h
// wrote changed to the test's window layout afterwards.
std::uint16_t g_granularity = 64;
std::uint8_t g_window_a = 7;
std::uint8_t g_window_b = 0;
std::uint32_t int386x_with_window_layout(std::uint32_t n, std::uint32_t in, std::uint32_t out,
                                         std::uint32_t segments) {
  // The function number is taken before the call, which may overwrite the registers if `in` and
  // `out` are the same block.
  const std::uint32_t function = rd32(in) & 0xFFFF;
  const std::uint32_t eax = crt_int386x(n, in, out, segments);
  // 0x0300 is the DPMI request that simulates a real-mode interrupt. Other requests pass
  // unchanged, because the block does not hold mode information at that point.
  if (function == 0x0300) {
    // The guest word at 0x611704 holds the block's address. In the mode information, bytes 2 and 3
    // are the attributes of windows A and B, and the word at 4 is the granularity in KB.
    const std::uint32_t block = rd32(0x611704);
    wr8(block + 2, g_window_a);
    wr8(block + 3, g_window_b);
    wr16(block + 4, g_granularity);
  }
  return eax;
}

TEST_F(VesaQueries, ModeInformationGivesTheBankShiftOfEveryGranularity) {
  const ScopedGameFunction layout(GameFn::int386x, &game_function<&int386x_with_window_layout>);
  struct Case {
    std::uint16_t granularity;
    std::uint8_t shift;
  };
  // The shift takes 64 KB down to the granularity: 64 >> 2 = 16, so 16 gives 2. A granularity of
  // 3, which is no power of two, and one of 128, above 64, both give 0.
  for (const Case c : {Case{1, 6}, Case{2, 5}, Case{4, 4}, Case{8, 3}, Case{16, 2}, Case{32, 1},
                       Case{64, 0}, Case{3, 0}, Case{128, 0}}) {
    SCOPED_TRACE(c.granularity);
    g_granularity = c.granularity;
    // Many cases expect a small value or 0, so a stale shift from the round before must not pass
    // for a fresh one.
    wr8(kBankShift, 0xEE);
    EXPECT_EQ(game_call<GameFn::vesa_get_mode_info>(0x101u), 0x004Fu);
    EXPECT_EQ(rd8(kBankShift), c.shift);
  }
  // The global is put back for tests that install the same replacement later.
  g_granularity = 64;
}

TEST_F(VesaQueries, ModeInformationMarksWindowsThatCanBeReadOrWritten) {
  const ScopedGameFunction layout(GameFn::int386x, &game_function<&int386x_with_window_layout>);
  struct Case {
    std::uint8_t attributes, reduced, usable;
  };
  // Bit 0 says the window exists, bit 1 that it can be read and bit 2 that it can be written. A
  // window is usable with bit 0 and at least one of the others, so 3, 5 and 7 qualify. 0xFB is
  // first reduced to its low three bits, 3.
  for (const Case c : {Case{0, 0, 0}, Case{1, 1, 0}, Case{2, 2, 0}, Case{3, 3, 3}, Case{4, 4, 0},
                       Case{5, 5, 3}, Case{6, 6, 0}, Case{7, 7, 3}, Case{0xFB, 3, 3}}) {
    SCOPED_TRACE(c.attributes);
    g_window_a = c.attributes;
    // Flipping the low four bits gives window B other attributes than A, so a mix-up of the two
    // shows: A = 3 is usable while B = 0x0C reduces to 4 and is not.
    g_window_b = static_cast<std::uint8_t>(c.attributes ^ 0x0F);
    game_call<GameFn::vesa_get_mode_info>(0x101u);
    EXPECT_EQ(rd8(kModeInfoCopy + 2), c.reduced);
    EXPECT_EQ(rd8(kWindowAUsable), c.usable);
    const std::uint8_t b = (c.attributes ^ 0x0F) & 7;
    EXPECT_EQ(rd8(kWindowBUsable), b == 3 || b == 5 || b == 7 ? 3 : 0);
  }
  g_window_a = 7;
  g_window_b = 0;
}

TEST_F(VesaQueries, ModeInformationOfTheRuntimeAndOfAModeItLacks) {
  // The count is compared before and after both queries, since the DOS block must be given back on
  // the failing path too.
  const unsigned frees = g_memory_free_counts.dos;
  EXPECT_EQ(game_call<GameFn::vesa_get_mode_info>(0x101u), 0x004Fu);
  // The word at 18 is the horizontal resolution; mode 0x101 is 640 by 480.
  EXPECT_EQ(rd16(kModeInfoCopy + 18), 640u);
  EXPECT_EQ(rd8(kWindowAUsable), 3u);
  EXPECT_EQ(rd8(kWindowBUsable), 0u);
  EXPECT_EQ(rd8(kBankShift), 0u);
  EXPECT_EQ(rd32(kModeInfoWindowFunction), 0u);
  EXPECT_EQ(g_memory_free_counts.dos, frees + 1) << "the 4 KB block is given back";
  EXPECT_EQ(game_call<GameFn::vesa_get_mode_info>(0x1FFu), 0x014Fu);
  EXPECT_EQ(g_memory_free_counts.dos, frees + 2);
}

}  // namespace
