// The library's interrupt calls against the runtime's own services: the
// register blocks in and out, the registers the caller keeps, the real-mode
// calls through the DPMI host, the DOS vectors and the stub table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/binding/game_function.h"
#include "game/video/video_interrupts.h"
#include "runtime/machine/descriptors.h"  // kPspSelector: base 0x1000
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "tests/game/video/video_library_test.h"

namespace {

using VideoInterrupts = VideoLibraryTest;


// The caller's registers that video_int386x keeps, set to values no service
// writes.
struct CallerRegisters {
  std::uint32_t ebx, esi, edi, ebp;
  TestSegments segments;
};
// The snapshot is taken after the registers are poisoned, so this must run directly before the
// call under test; a register changed in between would be blamed on the library. FS gets
// kPspSelector because SetUp loads the flat data selector into it, and a call that merely reloaded
// that selector would otherwise pass unnoticed.
CallerRegisters poison_caller() {
  poison_general_registers();
  rt_load_segment(SegmentRegister::fs, kPspSelector);
  return {g_cpu.ebx, g_cpu.esi, g_cpu.edi, g_cpu.ebp, current_segments()};
}
// EAX, ECX and EDX are left out because the interrupt's results come back in them.
void expect_caller_kept(const CallerRegisters& caller) {
  EXPECT_EQ(g_cpu.ebx, caller.ebx);
  EXPECT_EQ(g_cpu.esi, caller.esi);
  EXPECT_EQ(g_cpu.edi, caller.edi);
  EXPECT_EQ(g_cpu.ebp, caller.ebp);
  EXPECT_EQ(current_segments(), caller.segments);
}

// The carry field goes in as 7, which is neither outcome, so a 0 or 1 afterwards must have been
// written by the call. In the first case the base 1000h splits into CX 0 and DX 1000h; the second
// fails with 8001h and the carry set. ESI and EDI hold 5Eh and D1h to show that they survive the
// trip through both blocks.
TEST_F(VideoInterrupts, Int386xBringsADpmiAnswerTheCarryAndTheSegmentsBack) {
  struct Case {
    Regs32 in, expected;
  };
  // 0006h: CX:DX the base of selector BX; 1234h is not a DPMI function.
  for (const Case& c : {Case{{0x0006, kPspSelector, 0, 0, 0x5E, 0xD1, 7},
                             {0x0006, kPspSelector, 0, 0x1000, 0x5E, 0xD1, 0}},
                        Case{{0x1234, 0, 0, 0x1000, 0x5E, 0xD1, 7},
                             {0x8001, 0, 0, 0x1000, 0x5E, 0xD1, 1}}}) {
    c.in.write(kTestRegsIn);
    // The 77h in the CS and SS places matches neither selector the machine runs with, so finding
    // it again shows that the live CS and SS are not stored over the record.
    poke_segments(kTestSegments, {kPspSelector, 0x77, 0x77, kVideoTestDataSelector, 0, kPspSelector});
    const CallerRegisters caller = poison_caller();
    const std::uint32_t eax =
        game_call<GameFn::video_int386x>(0x31u, kTestRegsIn, kTestRegsOut, kTestSegments);
    const Regs32 out = Regs32::read(kTestRegsOut);
    SCOPED_TRACE(c.in.eax);
    EXPECT_EQ(eax, c.expected.eax);
    EXPECT_EQ(out.eax, c.expected.eax);
    EXPECT_EQ(out.ebx, c.expected.ebx);
    EXPECT_EQ(out.ecx, c.expected.ecx);
    EXPECT_EQ(out.edx, c.expected.edx);
    EXPECT_EQ(out.esi, c.expected.esi);
    EXPECT_EQ(out.edi, c.expected.edi);
    EXPECT_EQ(out.cflag, c.expected.cflag);
    EXPECT_EQ(peek_segments(kTestSegments),
              (TestSegments{kPspSelector, 0x77, 0x77, kVideoTestDataSelector, 0, kPspSelector}));
    expect_caller_kept(caller);
    EXPECT_EQ(g_cpu.edx, out.edx) << "ecx and edx stay as the interrupt left them";
  }
}

TEST_F(VideoInterrupts, Int386xReachesTheVideoBiosWithTheSegmentsOfTheRecord) {
  // 4F01h writes the mode information at ES:EDI, ES from the record.
  Regs32{0x4F01, 0, 0x101, 0, 0, 0x100, 0}.write(kTestRegsIn);
  // With EDI at 100h, an ES of kPspSelector puts the mode block at 1000h + 100h = 1100h, while the
  // caller's flat ES puts it at 100h. The two addresses tell which ES reached the service.
  poke_segments(kTestSegments, {kPspSelector, 0, 0, kVideoTestDataSelector, 0, 0});
  const CallerRegisters caller = poison_caller();
  EXPECT_EQ(game_call<GameFn::video_int386>(0x10u, kTestRegsIn, kTestRegsOut), 0x004Fu);
  EXPECT_EQ(rd16(0x100 + 18), 640u) << "video_int386 passes the caller's own ES (flat)";
  expect_caller_kept(caller);

  EXPECT_EQ(game_call<GameFn::video_int386x>(0x10u, kTestRegsIn, kTestRegsOut, kTestSegments),
            0x004Fu);
  EXPECT_EQ(rd16(0x1100 + 18), 640u) << "mode 101h is 640 wide";
  EXPECT_EQ(Regs32::read(kTestRegsOut).cflag, 0u);
}

TEST_F(VideoInterrupts, RealInt86xReachesTheRealModeVideoBiosWithItsEsAndDi) {
  Regs16 in;
  in.ax = 0x4F00;
  in.di = 0x10;
  in.write(kTestRegsIn);
  // 2000h:0010h is linear 20010h, where the signature is looked for. The other words are nonzero
  // so that a change shows: 55h and 66h become 0, while 77h and 88h survive.
  poke_segments(kTestSegments, {0x2000, 0x55, 0x66, 0x3000, 0x77, 0x88});
  EXPECT_EQ(game_call<GameFn::real_int86x>(0x10u, kTestRegsIn, kTestRegsOut, kTestSegments),
            0x004Fu);
  EXPECT_EQ(peek_string(0x20010, 4), "VESA");
  EXPECT_EQ(rd16(0x20014), 0x0102u);
  const Regs16 out = Regs16::read(kTestRegsOut);
  EXPECT_EQ(out.ax, 0x004Fu);
  EXPECT_EQ(out.di, 0x10u);
  EXPECT_EQ(out.cflag, 0u);
  // ES, CS, SS and DS come back from the call structure; FS and GS stay.
  EXPECT_EQ(peek_segments(kTestSegments), (TestSegments{0x2000, 0, 0, 0x3000, 0x77, 0x88}));
}

TEST_F(VideoInterrupts, RealInt86CallsWithZeroSegmentsAndAnswersTheCarry) {
  Regs16 in;
  in.ax = 0x4F00;
  in.di = 0x600;
  in.write(kTestRegsIn);
  // One block serves as input and output here, so the registers must be read from it before the
  // results are stored over them.
  EXPECT_EQ(game_call<GameFn::real_int86>(0x10u, kTestRegsIn, kTestRegsIn), 0x004Fu);
  EXPECT_EQ(peek_string(0x600, 4), "VESA") << "ES 0: the block lies at DI itself";

  in = {};
  in.ax = 0x4800;  // DOS memory allocation, more than there is
  // FFFFh paragraphs of 16 bytes are 1,048,560 bytes, so the request fails and DOS reports that
  // through the carry.
  in.bx = 0xFFFF;
  in.write(kTestRegsIn);
  game_call<GameFn::real_int86>(0x21u, kTestRegsIn, kTestRegsOut);
  EXPECT_EQ(Regs16::read(kTestRegsOut).cflag, 1u);
}

TEST_F(VideoInterrupts, TheVectorPairRoundTripsThroughTheRealModeVectorTable) {
  // Read before the first call, so that the comparison at the end covers both changes of the
  // real-mode vector.
  const std::uint32_t pm_vector = rt_get_pm_vector(0x10);
  game_call<GameFn::dos_get_vector>(0x10u, kTestOut);
  EXPECT_EQ(rd32(kTestOut), g_real_mode_vectors[0x10]);
  const std::uint32_t before = rd32(kTestOut);

  game_call<GameFn::dos_set_vector>(0x10u, 0x12340056u);
  EXPECT_EQ(g_real_mode_vectors[0x10], 0x12340056u);
  game_call<GameFn::dos_get_vector>(0x10u, kTestOut);
  EXPECT_EQ(rd32(kTestOut), 0x12340056u);

  game_call<GameFn::dos_set_vector>(0x10u, before);
  EXPECT_EQ(g_real_mode_vectors[0x10], before);
  EXPECT_EQ(rt_get_pm_vector(0x10), pm_vector) << "the protected-mode vector is not touched";
  EXPECT_EQ(rd16(0x56CF68), kVideoTestDataSelector) << "the data selector was saved";
}

TEST_F(VideoInterrupts, EachStubRaisesItsOwnInterrupt) {
  struct Case {
    std::uint32_t n, eax, expected_ax;
  };
  // FFh is the case without a service behind it: AX must come back as it went in, and the call
  // must leave one line in the log.
  for (const Case c : {Case{0x10, 0x4F08, 0x004F}, Case{0x21, 0x3000, 0x0007},
                       Case{0x31, 0x0003, 0x0008}, Case{0x33, 0x0000, 0xFFFF},
                       Case{0xFF, 0xABCD, 0xABCD}}) {
    SCOPED_TRACE(c.n);
    g_cpu.eax = c.eax;
    game_call<GameFn::call_interrupt_stub>(c.n);
    EXPECT_EQ(g_cpu.eax & 0xFFFF, c.expected_ax);
  }
  // The address in the message is that of the stub itself: 4C2918h + 4 * FFh = 4C2D14h.
  EXPECT_EQ(log_count("int ff (ax=abcd) at 004c2d14 not provided\n"), 1u);
  EXPECT_EQ(log_count("unknown code"), 0u);
}

TEST_F(VideoInterrupts, SegreadStoresTheSegmentsAndClearsTheDirectionFlag) {
  // The flag is set first, since one that was already clear would prove nothing.
  g_cpu.DF = 1;
  game_call<GameFn::video_segread>(kTestSegments);
  EXPECT_EQ(peek_segments(kTestSegments), current_segments());
  EXPECT_EQ(g_cpu.DF, 0u);
}

TEST_F(VideoInterrupts, DpmiInt386GoesThroughTheLibrarysInt386x) {
  Regs32{0x0006, kPspSelector, 0, 0, 0, 0, 0}.write(kTestRegsIn);
  EXPECT_EQ(game_call<GameFn::dpmi_int386>(0x31u, kTestRegsIn, kTestRegsOut), 0x0006u);
  EXPECT_EQ(Regs32::read(kTestRegsOut).edx & 0xFFFF, 0x1000u);
}

TEST_F(VideoInterrupts, AStubNumberOutsideTheTableIsFatal) {
  // 100h is one past the last stub, FFh. EXPECT_EXIT runs the call in a child process, so guest
  // state changed there is not seen here; the message is looked for in the log instead.
  EXPECT_EXIT(game_call<GameFn::call_interrupt_stub>(0x100u), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(log_text().find("interrupt stub 256 is outside the stub table"), std::string::npos);
}

}  // namespace
