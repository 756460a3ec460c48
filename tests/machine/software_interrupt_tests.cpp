/*
 * Raises software interrupts through rt_software_interrupt and checks the registers, BIOS data and
 * log lines they leave behind. A vector that points at game code takes the interrupt; otherwise
 * the runtime answers the numbers it provides itself, and logs the rest. Registers, vectors and
 * the tick count are global state, so a test sets what it depends on before it raises the
 * interrupt.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "runtime/machine/bios_data.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/poll.h"
#include "runtime/machine/software_interrupt.h"
#include "tests/machine/interrupt_test.h"

namespace {

using SoftwareInterrupt = InterruptTest;


// The upper and lower halves of ecx and edx differ, so a service that should write only CX or DX
// shows up if it touches the whole register.
void set_registers(std::uint32_t eax) {
  g_cpu.eax = eax;
  g_cpu.ecx = 0xBBBB9999;
  g_cpu.edx = 0xCCCC8888;
}

}  // namespace

// The tick count 0x00120034 is split into CX = 0x0012 and DX = 0x0034, and AL = 0 reports no
// midnight; upper halves stay. AH selects the function: 0xAAAA0055 has AH = 0, while 0xAAAA0155
// has AH = 1 and leaves the registers alone.
TEST_F(SoftwareInterrupt, TimeOfDayFunctionZeroGivesTheTickCountAndNoMidnight) {
  struct Case {
    std::uint32_t eax;
    std::uint32_t eax_after, ecx_after, edx_after;
  };
  wr32(kBiosTickCount, 0x00120034);
  for (const Case& c : {Case{0xAAAA0055, 0xAAAA0000, 0xBBBB0012, 0xCCCC0034},
                        Case{0xAAAA0155, 0xAAAA0155, 0xBBBB9999, 0xCCCC8888}}) {
    set_registers(c.eax);
    rt_software_interrupt(0x1A, kCallSite);
    EXPECT_EQ(g_cpu.eax, c.eax_after);
    EXPECT_EQ(g_cpu.ecx, c.ecx_after);
    EXPECT_EQ(g_cpu.edx, c.edx_after);
  }
}

TEST_F(SoftwareInterrupt, VirtualDmaServicesAnswerWithCarryAndNothingElse) {
  set_registers(0x8102);
  rt_software_interrupt(0x4B, kCallSite);
  EXPECT_EQ(g_cpu.CF, 1u);
  EXPECT_EQ(g_cpu.eax, 0x8102u);
  EXPECT_EQ(g_cpu.ecx, 0xBBBB9999u);
}

// Only the low byte of the number counts, so 0x105 is interrupt 05 again and adds no second line,
// even from another call site.
TEST_F(SoftwareInterrupt, AnUnknownInterruptIsLoggedTheFirstTimeOnlyAndChangesNothing) {
  set_registers(0x12345678);
  rt_software_interrupt(0x05, kCallSite);
  rt_software_interrupt(0x105, kCallSite + 2);  // the same number
  EXPECT_EQ(log_count("int 05 (ax=5678) at 00410100 not provided\n"), 1u);
  EXPECT_EQ(log_count("int 05"), 1u);
  EXPECT_EQ(g_cpu.eax, 0x12345678u);
  EXPECT_EQ(g_cpu.CF, 0u);
}

TEST_F(SoftwareInterrupt, Int8WithoutAHandlerActsAsTheBiosTimer) {
  hook_recording_handler(kUserTickVector, "user tick");
  rt_software_interrupt(kTimerVector, kCallSite);
  rt_software_interrupt(kTimerVector, kCallSite);
  EXPECT_EQ(rd32(kBiosTickCount), 2u);
  EXPECT_EQ(g_events.size(), 2u);
  EXPECT_LE(log_count("int 08 "), 1u);
}

TEST_F(SoftwareInterrupt, AHookedVectorTakesTheInterruptInsteadOfTheRuntime) {
  struct Case {
    unsigned n;
    std::uint32_t vector;
    bool handled_by_game;
  };
  for (const Case& c : {Case{kTimerVector, kFirstHandler, true}, Case{0x1A, kFirstHandler, true},
                        Case{0x4B, kFirstHandler, true}, Case{0x4B, 0, false},
                        Case{0x4B, 0xFFF0004B, false}}) {
    g_events.clear();
    wr32(kBiosTickCount, 0);
    hook_recording_handler(c.n, "game");
    // Set after the hook, so the case's own vector is the one in force. Zero and 0xFFF0004B both
    // count as unhooked: the runtime then answers 4Bh itself, which the carry flag shows.
    rt_set_pm_vector(c.n, c.vector);
    set_registers(0);
    g_cpu.CF = 0;
    rt_software_interrupt(c.n, kCallSite);
    EXPECT_EQ(g_events.size(), c.handled_by_game ? 1u : 0u) << c.n << " " << c.vector;
    EXPECT_EQ(g_cpu.CF, c.handled_by_game ? 0u : 1u) << c.n << " " << c.vector;
    EXPECT_EQ(g_cpu.ecx, 0xBBBB9999u) << c.n;
    EXPECT_EQ(rd32(kBiosTickCount), 0u) << c.n;
  }
  EXPECT_EQ(log_count("not provided"), 0u);
}

TEST_F(SoftwareInterrupt, TheFirstInterruptStartsTheMillisecondPollTimer) {
  allow_poll_timer(true);
  rt_software_interrupt(0x4B, kCallSite);
  // Cleared after the interrupt has started the timer, so the loop below waits for a firing that
  // comes later.
  g_poll_flag.store(0);
  // The timer's thread may wait long for a core on a loaded machine: the
  // bound only keeps a timer that never fires from hanging the test.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (g_poll_flag.load() == 0 && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(g_poll_flag.load(), 1u);
}

TEST_F(SoftwareInterrupt, AHookedVectorWithoutCodeIsFatal) {
  // The vector names an address where no handler was registered, which must end the program rather
  // than fall back to the runtime's answer.
  rt_set_pm_vector(0x60, 0x410004);
  EXPECT_EXIT(rt_software_interrupt(0x60, kCallSite), ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(log_count("irq: vector 60 -> 00410004\n"), 1u);
  EXPECT_EQ(log_count("FATAL: interrupt handler 00410004 has no code\n"), 1u);
}
