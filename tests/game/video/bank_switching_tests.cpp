// The chipset table over a synthetic case table, and every bank routine's
// port traffic; the VESA routine against the runtime's window.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/video/bank_switching.h"
#include "game/video/vesa_queries.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/io_ports.h"
#include "runtime/machine/software_interrupt.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/video/video_library_test.h"
#include "tests/support/port_trace.h"
#include "tests/support/video_fixture.h"

namespace {

// Preset in the result variables so that a test can tell a value left alone from one that was
// written, including a written 0.
constexpr std::uint32_t kUntouched = 0xEEEEEEEE;

// Chipset n names case body n in address order; 18 and 19 name two of them
// again.
constexpr GameFn kCaseBodies[] = {
    GameFn::select_bank_case_1,  GameFn::select_bank_case_2,  GameFn::select_bank_case_3,
    GameFn::select_bank_case_4,  GameFn::select_bank_case_5,  GameFn::select_bank_case_6,
    GameFn::select_bank_case_7,  GameFn::select_bank_case_8,  GameFn::select_bank_case_9,
    GameFn::select_bank_case_10, GameFn::select_bank_case_11, GameFn::select_bank_case_12,
    GameFn::select_bank_case_13, GameFn::select_bank_case_14, GameFn::select_bank_case_15,
    GameFn::select_bank_case_16, GameFn::select_bank_case_17, GameFn::select_bank_case_2,
    GameFn::select_bank_case_14};

// Gives every test a filled case table and marked result variables, so that each selection starts
// from the same state. Tests that need another case body overwrite a single table entry.
class BankSwitching : public VideoLibraryTest {
 protected:
  void SetUp() override {
    VideoLibraryTest::SetUp();
    wr32(kChipsetCases, 0x4B34E2);  // never read: chipset 0 has no case
    // The table is indexed by chipset number but the array starts at 0, hence n - 1. Chipset 18
    // thus takes element 17, which is case body 2, and chipset 19 takes element 18, case body 14.
    for (std::uint32_t n = 1; n <= 19; ++n)
      wr32(kChipsetCases + 4 * n, guest_address_of(kCaseBodies[n - 1]));
    wr32(kChosenBankRoutine, kUntouched);
    wr32(kChosenChipsetName, kUntouched);
  }

  // Runs bank routine `routine` through its address with the bank in al.
  static void switch_bank(std::uint32_t routine, std::uint32_t eax) {
    // The whole register is set so that callers can put noise above al and show that only the low
    // byte counts as the bank.
    g_cpu.eax = eax;
    game_call_address(routine);
  }
};

// Chipsets 18 and 19 share the bodies of 2 and 14, so they expect the same routine, name and
// parameters. The last number, 0x10013, has the low word 0x13 = 19 and tests the shared body and
// the ignored high word together.
TEST_F(BankSwitching, EveryChipsetNumberChoosesItsRoutineAndName) {
  struct Case {
    std::uint32_t number;
    GameFn routine;  // select_bank_routine itself: none
    std::uint32_t name;
    std::uint32_t parameters;  // the dword at 0x568A4C afterwards
  };
  // The selector is never itself a bank routine, so its own id can stand for none; the loop turns
  // it into the expected address 0.
  constexpr GameFn kNone = GameFn::select_bank_routine;
  const Case cases[] = {
      {1, kNone, 0x501BD4, 0},
      {2, GameFn::bank_set_3cd, 0x501BDC, 0},
      {3, GameFn::bank_set_gr09, 0x501BE3, 0},
      {4, GameFn::bank_set_srf9, 0x501BEC, 0},
      {5, GameFn::bank_set_ext_b2, 0x501BF4, 0},
      {6, GameFn::bank_set_3cd, 0x501BFF, 0},
      {7, GameFn::bank_set_sr0e, 0x501C06, 0x00080008},
      {8, GameFn::bank_set_vesa, 0x501C0E, 0},
      {9, GameFn::bank_set_gr09, 0x501C13, 0x00010001},
      {10, GameFn::bank_set_3de, 0x501C20, 0x00080000},
      {11, GameFn::bank_set_cr35, 0x501C24, 0},
      {12, GameFn::bank_set_gr45, 0x501C2F, 0},
      {13, GameFn::bank_set_gr0d, 0x501C37, 0},
      {14, GameFn::bank_set_3cd_or20, 0x501C3D, 0x00010000},
      {15, GameFn::bank_set_3d6, 0x501C44, 0},
      {16, GameFn::bank_set_sr18, 0x501C4C, 0},
      {17, kNone, 0x501C50, 0},
      {18, GameFn::bank_set_3cd, 0x501BDC, 0},
      {0x10013, GameFn::bank_set_3cd_or20, 0x501C3D, 0x00010000},  // only the low word counts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    // Cleared for each case because a body that sets no parameters leaves the dword alone: chipset
    // 8 expects 0 right after chipset 7 stored 0x00080008.
    wr32(0x568A4C, 0);
    const std::uint32_t routine = c.routine == kNone ? 0 : guest_address_of(c.routine);
    EXPECT_EQ(game_call<GameFn::select_bank_routine>(c.number), routine);
    EXPECT_EQ(rd32(kChosenBankRoutine), routine);
    EXPECT_EQ(rd32(kChosenChipsetName), c.name);
    EXPECT_EQ(rd32(0x568A4C), c.parameters);
  }
}

// 0 and 20 lie just outside the table's numbers 1 to 19, and 0xFFFF is the largest low word.
// 0x10000 has the low word 0, so it has to behave like 0 although the full value isn't.
TEST_F(BankSwitching, NumbersWithoutACaseGiveNoRoutineAndLeaveTheChoice) {
  for (const std::uint32_t number : {0u, 20u, 0xFFFFu, 0x10000u}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(game_call<GameFn::select_bank_routine>(number), 0u);
    EXPECT_EQ(rd32(kChosenBankRoutine), kUntouched);
    EXPECT_EQ(rd32(kChosenChipsetName), kUntouched);
  }
}

// Puts a function that is no case body into the entry of chipset 3. The 1 that comes back is that
// function's own answer, which shows that control went to it, and the chosen routine stays
// unwritten.
TEST_F(BankSwitching, ACaseAddressNoBodyKnowsContinuesThroughTheMap) {
  wr32(kChipsetCases + 4 * 3, guest_address_of(GameFn::return_one));
  EXPECT_EQ(game_call<GameFn::select_bank_routine>(3u), 1u);
  EXPECT_EQ(rd32(kChosenBankRoutine), kUntouched);
}

// 0x014F is a VESA status with a failure code in its high byte; success is 0x004F. The expected
// state fixes the order of the steps: the routine is stored even though the call answers 0, but
// the name is not written after a failed query.
TEST_F(BankSwitching, AFailedVesaQueryKeepsTheVesaRoutineAndTheEarlierName) {
  GameCallRecorder recorder;
  recorder.fake(GameFn::vesa_get_mode_info, 1, [](const RecordedCall&) { return 0x014Fu; });
  EXPECT_EQ(game_call<GameFn::select_bank_routine>(8u), 0u);
  EXPECT_EQ(recorder.calls(), (std::vector<RecordedCall>{{GameFn::vesa_get_mode_info, {0x101}}}));
  EXPECT_EQ(rd32(kChosenBankRoutine), guest_address_of(GameFn::bank_set_vesa));
  EXPECT_EQ(rd32(kChosenChipsetName), kUntouched);
}

// The fake fills in the window function and reports success, as a mode query would. The word at
// 0x586970 has to be 1 when the mode offers no function and 0 when it does.
TEST_F(BankSwitching, TheVesaCaseKeepsTheModesWindowFunction) {
  for (const std::uint32_t function : {0u, 0xC0001234u}) {
    SCOPED_TRACE(function);
    GameCallRecorder recorder;
    recorder.fake(GameFn::vesa_get_mode_info, 1, [function](const RecordedCall&) {
      wr32(kModeInfoWindowFunction, function);
      return 0x004Fu;
    });
    // Marked beforehand so that the case with function 0 shows that the zero was really stored.
    wr32(0x58692C, kUntouched);
    EXPECT_EQ(game_call<GameFn::select_bank_routine>(8u), guest_address_of(GameFn::bank_set_vesa));
    EXPECT_EQ(rd32(0x58692C), function);
    EXPECT_EQ(rd16(0x586970), function == 0 ? 1u : 0u);
  }
}

// Sets mode 0x101 through interrupt 0x10 and uses the runtime itself instead of a recorded query.
// A byte written through the window at 0xA0000 must then turn up in the frame buffer one bank
// further on.
TEST_F(BankSwitching, WithTheRuntimeBankOneShowsTheSecond64KbOfTheFrameBuffer) {
  VideoFixture video;
  g_cpu.eax = 0x4F02;
  g_cpu.ebx = 0x101;
  rt_software_interrupt(0x10, 0);
  const std::uint32_t routine = game_call<GameFn::select_bank_routine>(8u);
  ASSERT_EQ(routine, guest_address_of(GameFn::bank_set_vesa));

  // Recognisable values, because the routine has to preserve these three registers for its caller.
  g_cpu.ebx = 0xB0B0B0B0;
  g_cpu.ecx = 0xC0C0C0C0;
  g_cpu.edx = 0xD0D0D0D0;
  switch_bank(routine, 0x12345601);
  EXPECT_EQ(g_cpu.ebx, 0xB0B0B0B0u);
  EXPECT_EQ(g_cpu.ecx, 0xC0C0C0C0u);
  EXPECT_EQ(g_cpu.edx, 0xD0D0D0D0u);
  EXPECT_EQ(VideoFixture::visible_bank(), 1u);
  // Offset 5 of the window while bank 1 is shown belongs to 0xE0000000 + 0x10000 + 5 in the frame
  // buffer. The same offset in bank 0 has to stay 0.
  wr8(0xA0005, 0x77);
  switch_bank(routine, 0);  // the window's bytes go back to their bank
  EXPECT_EQ(rd8(0xE0010005), 0x77u);
  EXPECT_EQ(rd8(0xE0000005), 0u);
}

// The bank shown is the requested bank shifted left: bank 3 with shift 4 gives 48. The shift count
// 0x25 acts as 5, since x86 uses only the low five bits of a count, so bank 1 gives 32. The window
// flags vary across the cases without changing the result, even when neither window is usable.
TEST_F(BankSwitching, TheVesaRoutineScalesTheBankByTheShiftOfTheWindowGranularity) {
  VideoFixture video;
  g_cpu.eax = 0x4F02;
  g_cpu.ebx = 0x101;
  rt_software_interrupt(0x10, 0);
  struct Case {
    std::uint8_t window_a, window_b, shift, bank;
    std::uint16_t shown;
  };
  // The runtime has one window and ignores BL; the bank it shows is DX.
  for (const Case c : {Case{3, 0, 0, 5, 5}, Case{1, 3, 4, 3, 48}, Case{0, 3, 0, 2, 2},
                       Case{0, 1, 0x25, 1, 32}, Case{0, 0, 0, 7, 7}}) {
    SCOPED_TRACE(c.bank);
    wr8(kWindowAUsable, c.window_a);
    wr8(kWindowBUsable, c.window_b);
    wr8(kBankShift, c.shift);
    switch_bank(guest_address_of(GameFn::bank_set_vesa), c.bank);
    // The low word must hold the VESA success status; the upper half of eax is left out of the
    // check.
    EXPECT_EQ(g_cpu.eax & 0xFFFF, 0x004Fu);
    EXPECT_EQ(VideoFixture::visible_bank(), c.shown);
  }
}

// Reads of FFh make visible which bits a routine replaces and which it keeps. For bank_set_ext_b2
// the FFh becomes EBh: bits 1 to 4 now hold 0101, the bank, and the others are still set. Routines
// that read nothing show the plain encoding, such as 5 shifted by four as 50h, or 5 in both halves
// of the byte as 55h. The order of accesses matters because an index has to be selected before its
// data port is used.
TEST_F(BankSwitching, EachChipsetRoutineWritesAndReadsItsPortsInOrder) {
  using P = PortAccess;
  constexpr auto out = PortDirection::out;
  constexpr auto in = PortDirection::in;
  struct Case {
    GameFn routine;
    std::vector<PortAccess> accesses;
  };
  // Bank 5 (binary 101); every read answers FFh.
  const Case cases[] = {
      {GameFn::bank_set_3cd_or20, {P{out, 0x3CD, 0x25}}},
      {GameFn::bank_set_gr09, {P{out, 0x3CE, 0x09}, P{out, 0x3CF, 0x50}}},
      {GameFn::bank_set_ext_b2,
       {P{out, 0x1CE, 0xB2}, P{in, 0x1CF, 0xFF}, P{out, 0x1CE, 0xB2}, P{out, 0x1CF, 0xEB}}},
      {GameFn::bank_set_sr0e,
       {P{out, 0x3CE, 0x06}, P{in, 0x3CF, 0xFF}, P{out, 0x3CE, 0x06}, P{out, 0x3CF, 0xFF},
        P{out, 0x3C4, 0x0B}, P{in, 0x3C5, 0xFF}, P{out, 0x3C4, 0x0E}, P{out, 0x3C5, 0x07}}},
      {GameFn::bank_set_sr18,
       {P{out, 0x3C4, 0x18}, P{out, 0x3C5, 0x05}, P{out, 0x3C4, 0x19}, P{out, 0x3C5, 0x00}}},
      {GameFn::bank_set_srf9,
       {P{out, 0x3C4, 0x06}, P{out, 0x3C5, 0xEA}, P{out, 0x3C4, 0xF9}, P{out, 0x3C5, 0x01},
        P{out, 0x3C4, 0xF9}, P{in, 0x3C5, 0xFF}, P{out, 0x3C4, 0xF6}, P{out, 0x3C5, 0xF0},
        P{in, 0x3CC, 0xFF}, P{out, 0x3C2, 0xDF}}},
      {GameFn::bank_set_3cd, {P{out, 0x3CD, 0x05}}},
      {GameFn::bank_set_cr35,
       {P{out, 0x3D4, 0x38}, P{out, 0x3D5, 0x48}, P{out, 0x3D4, 0x35}, P{in, 0x3D5, 0xFF},
        P{out, 0x3D5, 0xF5}, P{out, 0x3D4, 0x38}, P{out, 0x3D5, 0x00}}},
      {GameFn::bank_set_gr0d, {P{out, 0x3CE, 0x0D}, P{out, 0x3CF, 0x55}}},
      {GameFn::bank_set_3d6,
       {P{in, 0x3D6, 0xFF}, P{out, 0x3D6, 0xE5}, P{in, 0x3D7, 0xFF}, P{out, 0x3D7, 0xE5}}},
      {GameFn::bank_set_3de, {P{out, 0x3DE, 0x24}, P{out, 0x3DF, 0x05}}},
      {GameFn::bank_set_gr45, {P{out, 0x3CE, 0x45}, P{out, 0x3CF, 0x50}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(game_function_info(c.routine).name);
    // A new trace for each routine, so that the comparison sees the accesses of this one alone.
    const PortTrace trace;
    g_cpu.ebx = 0xB0B0B0B0;
    g_cpu.ecx = 0xC0C0C0C0;
    g_cpu.edx = 0xD0D0D0D0;
    // The bank is the 05 in al; the AAh bytes above it must not reach any port.
    switch_bank(guest_address_of(c.routine), 0xAAAAAA05);
    EXPECT_EQ(trace.accesses(), c.accesses);
    EXPECT_EQ(g_cpu.ebx, 0xB0B0B0B0u);
    EXPECT_EQ(g_cpu.ecx, 0xC0C0C0C0u);
    EXPECT_EQ(g_cpu.edx, 0xD0D0D0D0u);
  }
}

// Confirms by itself the answer that the test of an unknown case address relies on.
TEST_F(BankSwitching, ReturnOneAnswersOne) { EXPECT_EQ(game_call<GameFn::return_one>(), 1u); }

}  // namespace
