// The Windows queries and the Virtual DMA Services calls: the branches for
// the enhanced mode of Windows with the query faked, the direct int 4Bh
// calls seen by a handler the test hooks onto the vector, and the calls
// through the runtime's real-mode interrupt simulation.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/sosdriver/vds_services.h"
#include "runtime/machine/interrupts.h"
#include "tests/game/sosdriver/sosdriver_test.h"
#include "tests/game/support/game_call_recorder.h"

namespace {

// A registry slot lent to the test's handler on the VDS vector.
constexpr GameFn kVdsHandlerSlot = GameFn::sos_lookup_code_end;
constexpr unsigned kVdsVector = 0x4B;

struct VdsCall {
  // Only the low words are kept, as the interrupt interface passes its function, flags and offset
  // in 16-bit registers.
  std::uint16_t ax, bx, dx;
  friend bool operator==(const VdsCall&, const VdsCall&) = default;
};
std::vector<VdsCall> g_vds_calls;

void record_vds_call() {
  g_vds_calls.push_back({low_word(g_cpu.eax), low_word(g_cpu.ebx), low_word(g_cpu.edx)});
}

class VdsServices : public SosDriverTest {
 protected:
  void SetUp() override {
    SosDriverTest::SetUp();
    g_vds_calls.clear();
    // A direct int 4Bh now lands in record_vds_call, which changes no register, so the caller sees
    // its own values come back.
    rt_set_pm_vector(kVdsVector, guest_address_of(kVdsHandlerSlot));
  }

  // query_windows_mode answers `mode` in eax.
  void answer_windows_mode(std::uint32_t mode) {
    // The 0 is the number of arguments the faked routine takes.
    recorder_.fake(GameFn::query_windows_mode, 0, [mode](const RecordedCall&) { return mode; });
  }

  GameCallRecorder recorder_;
  ScopedGameFunction handler_{kVdsHandlerSlot,
                              &game_function<&record_vds_call, ReturnFrame::interrupt>};
};

TEST_F(VdsServices, CheckWindows31AnswersItsFourthArgumentAndSetsZeroForVersion310) {
  struct Case {
    std::uint32_t mode, zf;
  };
  // Only the low word counts, so 0xFFFF0A03 still matches; 0x0A00 and 0x0B03 each differ from
  // 0x0A03 in one byte.
  for (const Case c : {Case{0x0A03, 1}, Case{0xFFFF0A03, 1}, Case{0x0A00, 0}, Case{0x0B03, 0}}) {
    answer_windows_mode(c.mode);
    // Preset to the opposite of the expected value, so a routine that left the flag alone would
    // fail.
    g_cpu.ZF = 1 - c.zf;
    EXPECT_EQ(game_call<GameFn::check_windows_31>(1u, 2u, 3u, 0xDEADBEEFu), 0xDEADBEEFu);
    EXPECT_EQ(g_cpu.ZF, c.zf) << std::hex << c.mode;
  }
  EXPECT_EQ(recorder_.calls().size(), 4u);
}

TEST_F(VdsServices, DmaRemapCallsVdsOnlyUnderTheEnhancedMode) {
  struct Case {
    GameFn routine;
    std::uint32_t mode;
    std::vector<VdsCall> calls;
    std::uint32_t answer;
  };
  // A low word of 3 leads to a call and comes back as 0; with the other two modes nothing is
  // called and the mode itself stays in eax.
  const Case cases[] = {
      {GameFn::vds_disable_dma_remap, 0x12340003, {{0x810B, 5, 0}}, 0x12340000},
      {GameFn::vds_enable_dma_remap, 0x12340003, {{0x810C, 5, 0}}, 0x12340000},
      {GameFn::vds_disable_dma_remap, 0x00001600, {}, 0x00001600},
      {GameFn::vds_enable_dma_remap, 0x00000A04, {}, 0x00000A04},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << game_function_info(c.routine).name << " " << std::hex << c.mode);
    g_vds_calls.clear();
    answer_windows_mode(c.mode);
    // A filler value, so that the 0 recorded in dx must have been put there by the routine.
    g_cpu.edx = 0xD2D2D2D2;
    // The argument has a bit above the low word; bx shows only the 5.
    game_call_address(guest_address_of(c.routine), 0x10005u);
    EXPECT_EQ(g_vds_calls, c.calls);
    EXPECT_EQ(g_cpu.eax, c.answer);
  }
}

TEST_F(VdsServices, RequestBufferSimulatesVdsOnTheLibrarysRealModeRegisters) {
  const SosRealModeRegisters record = kSosRealModeRegisters;
  struct Case {
    std::uint16_t flags_in;
    std::uint32_t answer;
  };
  // The runtime does not provide this call and leaves the record's flags as preset, so the test
  // picks the carry. The routine answers that bit alone: 0x0203 gives 1, 0x0202 gives 0.
  for (const Case c : {Case{0x0202, 0}, Case{0x0203, 1}}) {
    record.flags().set(c.flags_in);
    wr32(record.address() + 16, 0xB3B3B3B3);  // ebx: not set by the routine
    record.edi().set(0x1111);
    // Of 0xFFFF2345 only the low word can go into the es field.
    EXPECT_EQ(game_call<GameFn::vds_request_buffer>(0xFFFF2345u), c.answer);
    EXPECT_EQ(record.eax().get(), 0x8107u);
    EXPECT_EQ(record.edx().get(), 0u);
    EXPECT_EQ(record.edi().get(), 0u);
    EXPECT_EQ(record.es().get(), 0x2345u);
    // The flags field is itself reduced to the carry bit, not just the answer.
    EXPECT_EQ(record.flags().get(), c.answer);
    EXPECT_EQ(rd32(record.address() + 16), 0xB3B3B3B3u);
  }
  EXPECT_EQ(log_count("real-mode int 4b ax=8107 not provided"), 2u);
}

TEST_F(VdsServices, ReleaseBufferAnswersTheDpmiHostsEaxAndLeavesTheFlags) {
  const SosRealModeRegisters record = kSosRealModeRegisters;
  record.flags().set(0x0203);
  g_cpu.eax = 0x77770000;
  // The low word is DPMI function 0300h, still in ax after the call, under the high half that eax
  // had before. No status is derived here, unlike for the request.
  EXPECT_EQ(game_call<GameFn::vds_release_buffer>(0x3456u), 0x77770300u);
  EXPECT_EQ(record.eax().get(), 0x8108u);
  EXPECT_EQ(record.es().get(), 0x3456u);
  EXPECT_EQ(record.flags().get(), 0x0203u);
  EXPECT_EQ(log_count("real-mode int 4b ax=8108 not provided"), 1u);
}

}  // namespace
