/*
 * Checks two register-level movie routines: the call through the pointer at kFrameOutputRoutine,
 * and the reset of edi. Each test poisons the registers, then sets its own values, since the
 * reverse order would overwrite them. It keeps a copy of g_cpu, runs the routine and compares the
 * registers with that copy.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/screen/movie_output_calls.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/screen/screen_test.h"

namespace {

using MovieOutputCalls = ScreenTest;


// Filled by record_output, a plain function that can capture nothing; the test clears it so that
// the count of 1 covers its own call alone.
std::vector<EntryView> g_output_calls;

// A frame output routine: records what it was given and answers in every
// general register.
void record_output() {
  g_output_calls.push_back(entry_view());
  g_cpu.eax = 1;
  g_cpu.ecx = 2;
  g_cpu.edx = 3;
  g_cpu.ebx = 4;
  g_cpu.ebp = 5;
  g_cpu.esi = 6;
  g_cpu.edi = 7;
}

}  // namespace

TEST_F(MovieOutputCalls, TheFrameOutputCallPassesTheRegistersToTheChosenRoutineAndBack) {
  const ScopedGameFunction routine(GameFn::output_movie_frame_8, &game_function<&record_output>);
  wr32(kFrameOutputRoutine, guest_address_of(GameFn::output_movie_frame_8));
  g_output_calls.clear();
  poison_general_registers();
  g_cpu.eax = 0;
  g_cpu.ecx = 0x1234;
  const GuestCpuState caller = g_cpu;

  game_call<GameFn::call_frame_output_routine>();

  ASSERT_EQ(g_output_calls.size(), 1u);
  expect_general_registers(g_output_calls[0].cpu, caller);
  EXPECT_EQ(g_output_calls[0].stack[0], guest_address_of(GameFn::call_frame_output_routine));
  EXPECT_EQ((std::vector{g_cpu.eax, g_cpu.ecx, g_cpu.edx, g_cpu.ebx, g_cpu.ebp, g_cpu.esi,
                         g_cpu.edi}),
            (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(g_cpu.esp, kTestStackTop);
}

TEST_F(MovieOutputCalls, ResettingTheOutputPointerGivesTheBaseForTheVgaWindowAndTheBasePlus20000hElse) {
  struct Case {
    std::uint32_t edi, expected_edi, zf;
  };
  constexpr std::uint32_t kBase = 0x00A40000;
  wr32(kMovieOutputBase, kBase);
  // 0xA0001 shows that the match is exact, not a range, and kBase that an edi already at the base
  // still moves on.
  for (const Case& c : {Case{0xA0000, kBase, 1}, Case{0xA0001, kBase + 0x20000, 0},
                        Case{0, kBase + 0x20000, 0}, Case{kBase, kBase + 0x20000, 0}}) {
    SCOPED_TRACE(c.edi);
    poison_general_registers();
    g_cpu.edi = c.edi;
    // Starts as the opposite of the expected flag, so a routine that leaves ZF alone fails.
    g_cpu.ZF = 1 - c.zf;
    GuestCpuState expected = g_cpu;
    expected.edi = c.expected_edi;
    game_call<GameFn::reset_output_pointer>();
    expect_general_registers(g_cpu, expected);
    EXPECT_EQ(g_cpu.ZF, c.zf);
  }
}
