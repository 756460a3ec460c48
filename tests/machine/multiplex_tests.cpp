/*
 * Checks how interrupt 2F sorts its calls by the function number in AX: a few probes get fixed
 * answers, CD functions go to the CD extension, and others are logged and ignored. Each test loads
 * marked registers, makes the call and looks for changes outside the documented answer.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/multiplex.h"
#include "runtime/machine/software_interrupt.h"
#include "tests/machine/interrupt_test.h"

namespace {

using Multiplex = InterruptTest;

// The marked upper halves and the set carry flag reveal a call that writes more than its answer.
void set_registers(std::uint32_t eax) {
  g_cpu.eax = eax;
  g_cpu.ebx = 0xBBBB7777;
  g_cpu.ecx = 0xCCCC6666;
  g_cpu.edx = 0xDDDD5555;
  g_cpu.CF = 1;
}

}  // namespace

TEST_F(Multiplex, ProbesAnswerInTheirOwnRegisterPartAndLeaveTheRest) {
  struct Case {
    std::uint32_t eax, eax_after;
  };
  // Windows not running (AL = 0), protected mode (AX = 0), no XMS driver (AL = 0).
  for (const Case& c : {Case{0xAAAA1600, 0xAAAA1600}, Case{0xAAAA1686, 0xAAAA0000},
                        Case{0xAAAA4300, 0xAAAA4300}}) {
    set_registers(c.eax);
    rt_int2f_multiplex();
    EXPECT_EQ(g_cpu.eax, c.eax_after) << std::hex << c.eax;
    EXPECT_EQ(g_cpu.ebx, 0xBBBB7777u);
    EXPECT_EQ(g_cpu.ecx, 0xCCCC6666u);
    EXPECT_EQ(g_cpu.edx, 0xDDDD5555u);
    EXPECT_EQ(g_cpu.CF, 1u);
  }
  EXPECT_EQ(log_text(), "");
}

TEST_F(Multiplex, UnknownFunctionsAreLoggedOnEveryCallAndChangeNothing) {
  // 0x14FF and 0x1511 lie just outside the CD range 0x1500 to 0x1510. 0x1700 comes twice to show
  // that repeats are logged too.
  for (const std::uint32_t eax : {0xAAAA1700u, 0xAAAA1511u, 0xAAAA14FFu, 0xAAAA1700u}) {
    set_registers(eax);
    rt_int2f_multiplex();
    EXPECT_EQ(g_cpu.eax, eax);
    EXPECT_EQ(g_cpu.ebx, 0xBBBB7777u);
    EXPECT_EQ(g_cpu.CF, 1u);
  }
  EXPECT_EQ(log_count("int2f: ax=1700 not provided\n"), 2u);
  EXPECT_EQ(log_count("int2f: ax=1511 not provided\n"), 1u);
  EXPECT_EQ(log_count("int2f: ax=14ff not provided\n"), 1u);
}

TEST_F(Multiplex, CdFunctionsReachTheCdExtensionEvenWhenTheGameHookedTheVector) {
  hook_recording_handler(0x2F, "game");
  set_registers(0xAAAA1500);  // installation check: one drive, D:
  rt_software_interrupt(0x2F, 0x410100);
  EXPECT_EQ(g_cpu.ebx, 0xBBBB0001u);
  EXPECT_EQ(g_cpu.ecx, 0xCCCC0003u);
  // The hooked handler records an event when it runs, so an empty list proves that it was
  // bypassed.
  EXPECT_TRUE(g_events.empty());

  set_registers(0xAAAA1510);  // the last CD function: a device request
  g_cpu.ebx = 0x3000;
  wr8(0x3000 + 2, 0x07);  // input flush
  rt_int2f_multiplex();
  EXPECT_EQ(g_cpu.CF, 0u);
  EXPECT_NE(rd16(0x3000 + 3), 0u);  // its status word
}
