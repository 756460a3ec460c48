/*
 * Runs the game's small interrupt-vector and DPMI routines on the emulated CPU and compares the
 * registers before and after. The first test goes through a table whose rows share interrupt
 * vector 1Ch, so their order is part of the test. The second gives ds a base different from that
 * of cs, which shows whether a region routine added the right one to its offset.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "game/binding/game_function.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/interrupts.h"
#include "tests/game/screen/screen_test.h"

namespace {

using InterruptPlumbing = ScreenTest;

// What the protected-mode vector holds while nothing has hooked it; the hook must answer it and
// the restore must put it back.
constexpr std::uint32_t kUserTickDefault = kMagicBase + kUserTickVector;
constexpr std::uint32_t kNewHandler = 0x4358E7;
constexpr std::uint32_t kRealModeUserTick = 0xF123E456;
// Both 16-bit halves are nonzero and differ, so an answer in cx:dx with its halves swapped or one
// missing fails.
constexpr std::uint32_t kDataBase = 0x00011230;

}  // namespace

// Each register routine in turn, on registers that hold distinct values: it
// changes exactly the registers it answers in, and keeps ds and es.
TEST_F(InterruptPlumbing, RegisterRoutinesChangeOnlyWhatTheyAnswer) {
  // A recognisable real-mode vector: the hook routine has to answer this in edx, apart from the
  // protected-mode handler in ebx.
  g_real_mode_vectors[kUserTickVector] = kRealModeUserTick;
  const std::uint16_t data_alias = allocate_descriptor(kDataBase, 0xFFFFFFFF);
  struct Case {
    const char* what;
    GameFn routine;
    GeneralRegisters in, out;
    std::uint32_t user_tick_vector;  // vector 1Ch afterwards
  };
  // Registers stand in the order eax, ecx, edx, ebx, ebp, esi, edi. The hook row leaves
  // kNewHandler in vector 1Ch and the restore row, given the old handler in ebx, puts the default
  // back; the later rows expect to find that default, so they can't move between the two. In the
  // last row the base 00011230h comes back as cx = 0001h and dx = 1230h, with the upper halves of
  // ecx and edx kept.
  const Case cases[] = {
      {"hook: the old handler in cx:ebx, the real-mode vector in edx", GameFn::hook_interrupt_vector,
       {0xA0A0A01C, 0xC1C10010, 0xD2D2D2D2, kNewHandler, 0xE5E5E5E5, 0x56565656, 0x57575757},
       {0xA0A0251C, 0xC1C10010, kRealModeUserTick, kUserTickDefault, 0xE5E5E5E5, 0x56565656,
        0x57575757},
       kNewHandler},
      {"restore: ebx and edx exchanged", GameFn::restore_interrupt_vector,
       {0xA0A0A01C, 0xC1C10010, 0xD2D2D2D2, kUserTickDefault, 0xE5E5E5E5, 0x56565656, 0x57575757},
       {0xA0A0251C, 0xC1C10010, kUserTickDefault, 0xD2D2D2D2, 0xE5E5E5E5, 0x56565656, 0x57575757},
       kUserTickDefault},
      {"disable: ax = 0900h answered", GameFn::disable_virtual_interrupts,
       {0xA0A0A0A0, 0xC1C1C1C1, 0xD2D2D2D2, 0xB3B3B3B3, 0xE5E5E5E5, 0x56565656, 0x57575757},
       {0xA0A00901, 0xC1C1C1C1, 0xD2D2D2D2, 0xB3B3B3B3, 0xE5E5E5E5, 0x56565656, 0x57575757},
       kUserTickDefault},
      {"restore the state: int 31h with ax as given", GameFn::restore_virtual_interrupts,
       {0xA0A00900, 0xC1C1C1C1, 0xD2D2D2D2, 0xB3B3B3B3, 0xE5E5E5E5, 0x56565656, 0x57575757},
       {0xA0A00901, 0xC1C1C1C1, 0xD2D2D2D2, 0xB3B3B3B3, 0xE5E5E5E5, 0x56565656, 0x57575757},
       kUserTickDefault},
      {"any DPMI call: 0006h answers the base in cx:dx", GameFn::issue_dpmi_call,
       {0xA0A00006, 0xC1C1C1C1, 0xD2D2D2D2, 0xB3B30000u | data_alias, 0xE5E5E5E5, 0x56565656,
        0x57575757},
       {0xA0A00006, 0xC1C10001, 0xD2D21230, 0xB3B30000u | data_alias, 0xE5E5E5E5, 0x56565656,
        0x57575757},
       kUserTickDefault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_register_routine({c.what, c.routine, c.in, c.out, 0});
    EXPECT_EQ(rt_get_pm_vector(kUserTickVector), c.user_tick_vector);
  }
}

// The region routines hand the DPMI host the offset plus the base of cs or of
// ds as DPMI 0006h reports it; cx keeps the low half of that linear address.
TEST_F(InterruptPlumbing, RegionRoutinesLockTheLinearRegionAndKeepEbxEsiEdiAndEbp) {
  // The tests' cs has base 0, so a nonzero base in ds tells the data routines from the code
  // routines.
  rt_load_segment(SegmentRegister::ds, allocate_descriptor(kDataBase, 0xFFFFFFFF));
  struct Case {
    GameFn routine;
    std::uint32_t base;
  };
  const Case cases[] = {
      {GameFn::lock_code_region, 0},
      {GameFn::unlock_code_region, 0},
      {GameFn::lock_data_region, kDataBase},
      {GameFn::unlock_data_region, kDataBase},
  };
  constexpr std::uint32_t kOffset = 0x559550;
  for (const Case& c : cases) {
    SCOPED_TRACE(game_function_info(c.routine).name);
    poison_general_registers();
    const GeneralRegisters before = general_registers();
    // The size needs more than 16 bits, so it has to be passed on in two halves; 0 is the answer
    // for success.
    EXPECT_EQ(game_call_address(guest_address_of(c.routine), kOffset, 0x12345u), 0u);
    const GeneralRegisters after = general_registers();
    EXPECT_EQ(after.ebx, before.ebx);
    EXPECT_EQ(after.esi, before.esi);
    EXPECT_EQ(after.edi, before.edi);
    EXPECT_EQ(after.ebp, before.ebp);
    // For the data region 11230h + 559550h = 56A780h, which leaves A780h in cx and 1230h in dx;
    // for the code region they are 9550h and 0.
    EXPECT_EQ(low_word(after.ecx), static_cast<std::uint16_t>(c.base + kOffset));
    EXPECT_EQ(low_word(after.edx), static_cast<std::uint16_t>(c.base));
    EXPECT_EQ(g_cpu.esp, kTestStackTop);
  }
}
