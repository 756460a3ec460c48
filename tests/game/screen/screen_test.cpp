/*
 * Brings the guest machine to the state the screen tests start from, and supplies the ways into
 * guest code that a plain game call does not cover: one poll, an interrupt entry and a register
 * routine. SetUp hands the fixture's own clock to start_screen_machine, and TearDown takes it away
 * again before the fixture goes.
 */
#include "tests/game/screen/screen_test.h"

#include <cstdint>
#include <optional>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/screen/critical_error.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/poll.h"

namespace {

void no_host_work() {}
void no_picture(bool) {}
std::optional<std::uint64_t> no_picture_due() { return std::nullopt; }
void no_wait(std::uint32_t) {}
// The poll gets host services that do nothing and report no picture due.
constexpr PollHostServices kTimerOnly{&no_host_work, &no_host_work, &no_picture, &no_picture_due,
                                      &no_wait};

}  // namespace

void ScreenTest::SetUp() {
  GuestMachineTest::SetUp();
  start_screen_machine(clock_);
}

void start_screen_machine(FakeHostClock& clock) {
  set_host_clock(&clock);
  rt_load_segment(SegmentRegister::cs, kFlatCodeSelector);
  rt_load_segment(SegmentRegister::ds, kFlatDataSelector);
  rt_load_segment(SegmentRegister::es, kFlatDataSelector);
  rt_load_segment(SegmentRegister::ss, kFlatDataSelector);
  wr32(kTimerInstalled, 0);
  wr32(kTimerChainCounter, 0);
  wr32(kReplacedCriticalErrorOffset, 0xFFFFFFFF);
}

void ScreenTest::TearDown() {
  // Fails a test during which the log reported a stack pointer left off balance.
  EXPECT_EQ(log_count("left esp off by"), 0u);
  set_host_clock(nullptr);
  GuestMachineTest::TearDown();
}

void ScreenTest::poll_at(std::uint64_t counter) {
  clock_.counter_ = counter;
  run_poll(kTimerOnly, nullptr);
}

void enter_interrupt_handler(std::uint32_t handler) {
  const std::uint32_t flags = guest_flags_image(g_cpu);
  // Three dwords, popped by a 32-bit interrupt return in the order return address, cs, flags.
  g_cpu.esp -= 12;
  wr32(g_cpu.esp + 8, flags);
  wr32(g_cpu.esp + 4, g_cpu.cs);
  wr32(g_cpu.esp, kMagicInterruptReturn);
  rt_jump_indirect(handler, 0);
}

void ScreenTest::expect_register_routine(const RegisterCase& c) {
  SCOPED_TRACE(c.what);
  load_general_registers(c.in);
  // Carry starts set, so a case expecting 0 proves that the routine cleared it.
  g_cpu.CF = 1;
  game_call_address(guest_address_of(c.routine));
  EXPECT_EQ(general_registers(), c.out);
  EXPECT_EQ(g_cpu.CF, c.carry);
  EXPECT_EQ(g_cpu.ds, kFlatDataSelector);
  EXPECT_EQ(g_cpu.es, kFlatDataSelector);
  EXPECT_EQ(g_cpu.esp, kTestStackTop);
}

EntryView entry_view() {
  // Returns copies, so the view keeps the values of the moment of entry.
  return {g_cpu, {rd32(g_cpu.esp), rd32(g_cpu.esp + 4), rd32(g_cpu.esp + 8)}};
}
