/*
 * Checks two console commands, one that prints three counters and one that prints the DPMI free
 * memory figures. The counter test looks at the recorded print calls, while the DPMI test lets the
 * real printing run and reads the rows of the monochrome page. For the latter, int386x is wrapped
 * so that the request is recorded before the real routine carries it out, and the same service is
 * then asked directly for the expected figures.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/interrupt_calls.h"
#include "game/debug/debug_console.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/dpmi.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/debug/debug_test.h"

namespace {

using ConsoleCommands = DebugTest;

// Where the command has the DPMI service write its answer, and where it reads the figures for
// printing.
constexpr std::uint32_t kFreeMemoryRecord = 0x60FA1C;
// The formats lie 45 bytes apart, which leaves room for the 14 bytes of a test format and its
// terminator.
constexpr std::array<std::uint32_t, 9> kFreeMemoryFormats = {
    0x4F24C8, 0x4F24F5, 0x4F2522, 0x4F254F, 0x4F257C, 0x4F25A9, 0x4F25D6, 0x4F2603, 0x4F2630,
};
constexpr std::uint16_t kFlatData = 0x18;

// The nine figures of DPMI function 0500h, asked of the machine directly.
std::array<std::uint32_t, 9> free_memory_figures(std::uint32_t buffer) {
  // The service is called by loading registers by hand, es:edi for the buffer and 0500h in ax.
  // Restoring the saved state keeps this side query out of the register checks that follow it.
  const GuestCpuState saved = g_cpu;
  rt_load_segment(SegmentRegister::es, kFlatData);
  g_cpu.edi = buffer;
  set_low_word(g_cpu.eax, 0x0500);
  rt_int31_dpmi();
  g_cpu = saved;
  std::array<std::uint32_t, 9> figures{};
  for (std::uint32_t i = 0; i < figures.size(); ++i) figures[i] = rd32(buffer + 4 * i);
  return figures;
}

// What the command handed to the library's int386x, which then runs.
struct InterruptRequest {
  std::uint32_t number, eax, edi;
  std::vector<std::uint16_t> segments;
};
std::vector<InterruptRequest> g_requests;

std::uint32_t recording_int386x(std::uint32_t number, std::uint32_t in, std::uint32_t out,
                                std::uint32_t segments) {
  std::vector<std::uint16_t> selectors;
  for (std::uint32_t i = 0; i < kSegmentBlockBytes; i += 2) selectors.push_back(rd16(segments + i));
  // The input block starts with eax and holds edi as its sixth word, at +20.
  g_requests.push_back({number, rd32(in), rd32(in + 20), selectors});
  // Passing the call on matters, as the figures the command prints come from the real answer.
  return crt_int386x(number, in, out, segments);
}

// The shell service fake that records each print's format and values.
HostFunction recording_debug_printf() {
  // Searches the shared fakes for the print entry and gives null if the list has none.
  for (const GameBinding& fake : shell_service_fake_bindings())
    if (fake.function == GameFn::debug_printf) return fake.host;
  return nullptr;
}

}  // namespace

TEST_F(ConsoleCommands, TheCountersArePrintedOneCallEachWithTheirFormats) {
  const ScopedGameFunction print(GameFn::debug_printf, recording_debug_printf());
  for (const std::uint32_t format : {0x4F2474u, 0x4F2490u, 0x4F24ACu}) poke_text(format, "%u\n");
  // Three adjacent counters. The largest value shows that all 32 bits reach the print call.
  poke_words(0x60FA50, {11, 22, 0xFFFFFFFF});

  game_call<GameFn::debug_show_counters>();
  EXPECT_EQ(g_service_fakes.prints, (std::vector<std::vector<std::uint32_t>>{
                                        {0x4F2474, 11}, {0x4F2490, 22}, {0x4F24AC, 0xFFFFFFFF}}));
}

TEST_F(ConsoleCommands, TheDpmiFiguresArePrintedInOrderAsTheMachinesServiceAnswers) {
  rt_load_segment(SegmentRegister::ds, kFlatData);
  // With es at zero and ds flat, the 18h expected in the request can only have come from ds.
  rt_load_segment(SegmentRegister::es, 0);
  set_debug_flag(1);
  for (std::uint32_t i = 0; i < kFreeMemoryFormats.size(); ++i)
    poke_text(kFreeMemoryFormats[i], "figure " + std::to_string(i) + ": %u\n");
  // Taken after the segment loads, so it is the state the command has to preserve.
  const GuestCpuState before = g_cpu;
  g_requests.clear();
  const ScopedGameFunction int386x(GameFn::int386x, &game_function<&recording_int386x>);

  game_call<GameFn::debug_show_dpmi_memory>();

  ASSERT_EQ(g_requests.size(), 1u);
  EXPECT_EQ(g_requests[0].number, 0x31u);
  EXPECT_EQ(g_requests[0].eax, 0x0500u);
  EXPECT_EQ(g_requests[0].edi, kFreeMemoryRecord);
  EXPECT_EQ(g_requests[0].segments, (std::vector<std::uint16_t>{kFlatData, 0, 0, 0, 0, 0}))
      << "es is the data segment, the rest is clear";

  // The second query uses a buffer of its own, so it cannot overwrite the command's record before
  // the two are compared.
  const std::array<std::uint32_t, 9> figures = free_memory_figures(guest_buffer(48));
  // Guards against the comparison passing merely because both sides are zero.
  EXPECT_NE(figures[0], 0u) << "the largest free block";
  for (std::uint32_t i = 0; i < figures.size(); ++i) {
    EXPECT_EQ(rd32(kFreeMemoryRecord + 4 * i), figures[i]) << i;
    EXPECT_EQ(row_text(kMonochromeTextPage, i),
              "figure " + std::to_string(i) + ": " + std::to_string(figures[i]));
  }
  // Nine figures fill rows 0 to 8, so a blank row 9 shows that nothing more was printed.
  EXPECT_EQ(row_text(kMonochromeTextPage, 9), "");
  EXPECT_EQ(g_cpu.esp, before.esp);
  EXPECT_EQ(g_cpu.ds, kFlatData);
  EXPECT_EQ(g_cpu.es, 0);
  EXPECT_EQ(g_cpu.edi, before.edi);
}
