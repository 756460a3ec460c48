/*
 * Runs the game's timer interrupt handler and the routines that install it, remove it, set its
 * rate and store its tick routine, then checks guest memory, registers and log lines. Interrupts
 * arrive either through poll_at, which moves a fake host clock, or one at a time by direct
 * delivery. Each handled interrupt adds 4 to the game clock, calls the stored tick routine if
 * there is one, and on every fourth count passes on to the handler it replaced. Two recording
 * fakes keep a snapshot per call in globals that are cleared before each test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/screen/timer_interrupt.h"
#include "runtime/machine/bios_data.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "tests/game/screen/screen_test.h"

namespace {

using TimerInterrupt = ScreenTest;

constexpr std::uint64_t kOneMillisecond = FakeHostClock::kFrequency / 1000;
constexpr std::uint64_t kFirstPoll = 5'000'000;
// The address that vector 8 holds before the game installs its handler, and holds again once that
// handler is removed.
constexpr std::uint32_t kDefaultTimerHandler = kMagicBase + kTimerVector;

std::uint32_t timer_handler() { return guest_address_of(GameFn::timer_irq_handler); }

// The recorders are plain functions bound as template arguments, so their snapshots have to live
// in globals.
std::vector<EntryView> g_ticks;
std::vector<EntryView> g_chained;

// The sound layer's tick routine: counts its calls and, as it may, changes
// every register.
void record_tick() {
  // The snapshot comes first, because the next statements overwrite the registers it must show.
  g_ticks.push_back(entry_view());
  // A register that the handler failed to save would come back as 0x7777. The stack pointer is
  // left alone, as the return depends on it.
  for (std::uint32_t* reg : {&g_cpu.eax, &g_cpu.ecx, &g_cpu.edx, &g_cpu.ebx, &g_cpu.ebp,
                             &g_cpu.esi, &g_cpu.edi})
    *reg = 0x7777;
  // The reverse of the flags set up in the register test (CF 0, ZF 1), so a flag that is not
  // restored shows.
  g_cpu.CF = 1;
  g_cpu.ZF = 0;
}

// A game handler that held vector 8 before the game's: it keeps the
// registers, as an interrupt handler does.
void record_chained_interrupt() { g_chained.push_back(entry_view()); }

class TimerWithFakes : public TimerInterrupt {
 protected:
  void SetUp() override {
    TimerInterrupt::SetUp();
    g_ticks.clear();
    g_chained.clear();
  }

  // Both bindings are members, so they are in place before SetUp runs and last until the fixture
  // is destroyed.
  ScopedGameFunction tick_{GameFn::sound_timer_tick, &game_function<&record_tick>};
  // This fake returns through an interrupt frame, because the timer handler pushes flags, selector
  // and return address before it enters the replaced handler.
  ScopedGameFunction previous_{GameFn::sos_timer_irq_handler,
                               &game_function<&record_chained_interrupt, ReturnFrame::interrupt>};
};

}  // namespace

TEST_F(TimerWithFakes, AtTheGameRateOneSecondRaisesTheClockByFourPerInterruptUntilVectorEightIsGivenBack) {
  // Not a multiple of 16, so the rounding done when the rate is set becomes visible: 0x123 goes up
  // to 0x130.
  wr32(kGameClock, 0x123);
  EXPECT_EQ(game_call<GameFn::install_timer>(), 0x901u);
  EXPECT_EQ(rt_get_pm_vector(kTimerVector), timer_handler());
  EXPECT_EQ(rd32(kTimerInstalled), 0xFFFFFFFFu);
  EXPECT_EQ(rd32(kReplacedTimerOffset), kDefaultTimerHandler);
  EXPECT_EQ(rd16(kReplacedTimerSelector), kFlatCodeSelector);
  EXPECT_EQ(rd32(kRealModeTimerVector), g_real_mode_vectors[kTimerVector]);
  EXPECT_EQ(rd16(kTimerDataSelectorWord), kFlatDataSelector);
  EXPECT_EQ(rd32(kTimerTickRoutine), 0u);
  EXPECT_EQ(rd32(kTimerInstallMark), 16u);

  // A divisor of 0x4000 is a quarter of the BIOS period of 65536, which is why four game
  // interrupts make up one BIOS tick.
  game_call<GameFn::set_timer_rate>(0x4000u);
  EXPECT_EQ(rd32(kGameClock), 0x130u);
  EXPECT_EQ(log_count("timer: 72 Hz\n"), 1u);
  poll_at(kFirstPoll);  // the first period falls due one period later
  game_call<GameFn::set_timer_callback>(guest_address_of(GameFn::sound_timer_tick));
  // A period lasts about 13.7 ms, so steps of 1 ms never let two periods fall due between two
  // polls.
  for (std::uint64_t ms = 1; ms <= 1000; ++ms) poll_at(kFirstPoll + ms * kOneMillisecond);

  // 1193182 / 16384 = 72.8 interrupts in the second.
  ASSERT_EQ(g_ticks.size(), 72u);
  EXPECT_EQ(rd32(kGameClock), 0x130u + 4 * 72);
  // 72 interrupts make 18 full rounds of four, which also leaves the chain counter at 0.
  EXPECT_EQ(rd32(kBiosTickCount), 72u / 4);
  EXPECT_EQ(rd32(kTimerChainCounter), 0u);

  // The PIT takes a divisor of 0 as 65536, which gives 1193182 / 65536 = 18.2 Hz.
  game_call<GameFn::set_timer_rate>(0u);
  EXPECT_EQ(log_count("timer: 18 Hz\n"), 1u);
  game_call<GameFn::remove_timer>();
  EXPECT_EQ(rt_get_pm_vector(kTimerVector), kDefaultTimerHandler);
  EXPECT_EQ(rd32(kTimerInstalled), 0u);
  // Removal puts the old vector back but leaves the saved offset in memory.
  EXPECT_EQ(rd32(kReplacedTimerOffset), kDefaultTimerHandler);

  const std::uint32_t clock = rd32(kGameClock);
  for (std::uint64_t ms = 1001; ms <= 2000; ++ms) poll_at(kFirstPoll + ms * kOneMillisecond);
  EXPECT_EQ(rd32(kGameClock), clock);
  EXPECT_EQ(g_ticks.size(), 72u);
  // The runtime ticks the BIOS itself: the period already due at the game
  // rate, then 18 at 18.2 Hz.
  EXPECT_EQ(rd32(kBiosTickCount), 18u + 1 + 18);
  EXPECT_EQ(g_cpu.esp, kTestStackTop);
}

TEST_F(TimerWithFakes, TheHandlerGivesTheInterruptedCodeEveryRegisterBackAndCallsTheTickRoutineOnItsOwnSelectors) {
  game_call<GameFn::install_timer>();
  game_call<GameFn::set_timer_callback>(guest_address_of(GameFn::sound_timer_tick));
  // Selectors other than the flat one, so the handler must load its own for the tick routine and
  // put these back afterwards.
  rt_load_segment(SegmentRegister::ds, kPspSelector);
  rt_load_segment(SegmentRegister::es, kEnvironmentSelector);
  poison_general_registers();
  g_cpu.CF = 0;
  g_cpu.ZF = 1;
  const GuestCpuState interrupted = g_cpu;

  enter_interrupt_handler(timer_handler());

  ASSERT_EQ(g_ticks.size(), 1u);
  GuestCpuState tick_registers = interrupted;
  // The tick routine's address is in eax on entry; the other general registers still hold the
  // interrupted code's values.
  tick_registers.eax = guest_address_of(GameFn::sound_timer_tick);
  expect_general_registers(g_ticks[0].cpu, tick_registers);
  EXPECT_EQ(g_ticks[0].cpu.ds, kFlatDataSelector);
  EXPECT_EQ(g_ticks[0].cpu.es, kFlatDataSelector);
  EXPECT_EQ(g_ticks[0].stack[0], timer_handler());  // the handler names itself as the caller

  expect_general_registers(g_cpu, interrupted);
  EXPECT_EQ(g_cpu.esp, interrupted.esp);
  EXPECT_EQ(g_cpu.CF, interrupted.CF);
  EXPECT_EQ(g_cpu.ZF, interrupted.ZF);
  EXPECT_EQ(g_cpu.ds, kPspSelector);
  EXPECT_EQ(g_cpu.es, kEnvironmentSelector);
  // The cached base is compared as well, since a matching selector alone would not show that the
  // segment was really reloaded.
  EXPECT_EQ(g_cpu.ds_base, interrupted.ds_base);
}

TEST_F(TimerWithFakes, ATickRoutineOfZeroIsNotCalledAndOneStoredBetweenInterruptsRunsFromTheNextOn) {
  game_call<GameFn::install_timer>();
  rt_deliver_interrupt(timer_handler());
  EXPECT_TRUE(g_ticks.empty());
  // Storing a tick routine answers with its address and does not call it.
  EXPECT_EQ(game_call<GameFn::set_timer_callback>(guest_address_of(GameFn::sound_timer_tick)),
            guest_address_of(GameFn::sound_timer_tick));
  EXPECT_TRUE(g_ticks.empty());
  rt_deliver_interrupt(timer_handler());
  rt_deliver_interrupt(timer_handler());
  EXPECT_EQ(g_ticks.size(), 2u);
  game_call<GameFn::set_timer_callback>(0u);
  rt_deliver_interrupt(timer_handler());
  EXPECT_EQ(g_ticks.size(), 2u);
}

TEST_F(TimerWithFakes, TheReplacedHandlerGetsEveryFourthInterruptCountedFromTheChainCounterAsFound) {
  for (std::uint32_t found = 0; found < 4; ++found) {
    SCOPED_TRACE(found);
    // Set before installing, which must not reset it: with 3 found the first interrupt is passed
    // on, with 0 the fourth.
    wr32(kTimerChainCounter, found);
    wr32(kBiosTickCount, 0);
    const std::uint32_t clock = rd32(kGameClock);
    game_call<GameFn::install_timer>();
    std::vector<std::uint32_t> chained_on;
    for (std::uint32_t interrupt = 1; interrupt <= 4; ++interrupt) {
      const std::uint32_t ticks = rd32(kBiosTickCount);
      rt_deliver_interrupt(timer_handler());
      // The default handler counts a BIOS tick, so a changed count marks an interrupt that was
      // passed on.
      if (rd32(kBiosTickCount) != ticks) chained_on.push_back(interrupt);
    }
    // The other interrupts are acknowledged at the interrupt controller.
    EXPECT_EQ(chained_on, std::vector<std::uint32_t>{4 - found});
    // Four interrupts bring the counter full circle; from 1 it goes 2, 3, 0, 1.
    EXPECT_EQ(rd32(kTimerChainCounter), found);
    EXPECT_EQ(rd32(kGameClock), clock + 16);
    game_call<GameFn::remove_timer>();
  }
}

TEST_F(TimerWithFakes, AGameHandlerThatHeldVectorEightRunsAsIfItHadBeenInterrupted) {
  rt_set_pm_vector(kTimerVector, guest_address_of(GameFn::sos_timer_irq_handler));
  game_call<GameFn::install_timer>();
  EXPECT_EQ(rd32(kReplacedTimerOffset), guest_address_of(GameFn::sos_timer_irq_handler));
  // One short of four, so the very next interrupt is passed on.
  wr32(kTimerChainCounter, 3);
  poison_general_registers();
  g_cpu.CF = 1;
  const GuestCpuState interrupted = g_cpu;

  rt_deliver_interrupt(timer_handler());

  ASSERT_EQ(g_chained.size(), 1u);
  const EntryView& chained = g_chained[0];
  EXPECT_EQ(chained.stack[0], timer_handler());
  EXPECT_EQ(chained.stack[1], kFlatCodeSelector);
  // 0x203 is the interrupt flag 0x200, the bit 0x002 that is always set on x86, and carry 0x001.
  EXPECT_EQ(chained.stack[2], 0x203u);  // the handler's flags: interrupts on, carry as interrupted
  expect_general_registers(chained.cpu, interrupted);
  EXPECT_EQ(chained.cpu.ds, kFlatDataSelector);
  EXPECT_EQ(g_cpu.esp, kTestStackTop);
  EXPECT_EQ(rd32(kBiosTickCount), 0u);
}

TEST_F(TimerWithFakes, AReplacedHandlerThatTheMapDoesNotBindIsFatal) {
  game_call<GameFn::install_timer>();
  // Written after installing, because installing stores the real previous offset here.
  wr32(kReplacedTimerOffset, 0x410004);
  wr32(kTimerChainCounter, 3);
  // The fatal exit happens in a child process, so this one goes on to count the log line.
  EXPECT_EXIT(rt_deliver_interrupt(timer_handler()), ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(log_count("FATAL: call to unknown code 00410004 from 004358e7"), 1u);
}

TEST_F(TimerWithFakes, InstallingOrRemovingASecondTimeChangesNothing) {
  game_call<GameFn::install_timer>();
  game_call<GameFn::install_timer>();
  EXPECT_EQ(log_count("irq: vector 08 -> 004358e7"), 1u);
  // Had the second install saved the vector again, the handler would have itself as the replaced
  // handler and pass interrupts to itself.
  EXPECT_EQ(rd32(kReplacedTimerOffset), kDefaultTimerHandler);

  game_call<GameFn::remove_timer>();
  const std::uint32_t other_handler = guest_address_of(GameFn::sos_timer_irq_handler);
  // A different handler now holds the vector, so a second removal that restored anything would
  // overwrite it.
  rt_set_pm_vector(kTimerVector, other_handler);
  game_call<GameFn::remove_timer>();
  EXPECT_EQ(rt_get_pm_vector(kTimerVector), other_handler);
  EXPECT_EQ(rd32(kReplacedTimerOffset), kDefaultTimerHandler);

  game_call<GameFn::install_timer>();  // installs again, in front of what is there now
  EXPECT_EQ(rt_get_pm_vector(kTimerVector), timer_handler());
  EXPECT_EQ(rd32(kReplacedTimerOffset), other_handler);
}

TEST_F(TimerInterrupt, InstallingAnswersTheInterruptStateWordWithAClearHighHalf) {
  for (std::uint32_t caller_eax : {0x80001234u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(caller_eax);
    for (int time = 0; time < 2; ++time) {  // installing, then already installed
      g_cpu.eax = caller_eax;
      EXPECT_EQ(game_call<GameFn::install_timer>(), 0x901u);
    }
    // Removed so that the next caller value also meets a fresh install first.
    game_call<GameFn::remove_timer>();
  }
}

TEST_F(TimerInterrupt, SettingTheRateRoundsTheClockUpToSixteenAndKeepsEax) {
  struct Case {
    std::uint32_t clock, divisor, rounded;
    const char* log_line;
  };
  // Rounding adds 15 and clears the low four bits. 0xFFFFFFF5 wraps past 32 bits to 4 and ends as
  // 0, and 0x14000 keeps only 0x4000 as its divisor.
  const Case cases[] = {
      {0x123, 0x4000, 0x130, "timer: 72 Hz\n"},
      {0x130, 0, 0x130, "timer: 18 Hz\n"},
      {0xFFFFFFF5, 0x14000, 0, "timer: 72 Hz\n"},  // only the low 16 bits program the PIT
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock);
    wr32(kGameClock, c.clock);
    // Two cases log the same text, so the check is for one line more than before.
    const std::size_t lines = log_count(c.log_line);
    g_cpu.eax = 0x5EEDF00D;
    EXPECT_EQ(game_call<GameFn::set_timer_rate>(c.divisor), 0x5EEDF00Du);
    EXPECT_EQ(rd32(kGameClock), c.rounded);
    EXPECT_EQ(log_count(c.log_line), lines + 1);
  }
}

TEST_F(TimerInterrupt, TimesInRecordsAreReachedAndPassedAsSignedValues) {
  struct Case {
    std::uint32_t clock;
    std::int32_t time;
    bool reached, passed;
  };
  // Reached means clock >= time and passed means clock > time, both signed. Testing the sign of
  // the difference would fail the fifth case: 0x80000000 - 0x7FFFFFFF is 1, which looks like a
  // time already passed.
  const Case cases[] = {
      {100, 100, true, false},
      {100, 99, true, true},
      {100, 101, false, false},
      // A time below 0 lies behind a clock of 0.
      {0, -5, true, true},
      // The clock at its lowest signed value is behind every other time.
      {0x80000000u, 0x7FFFFFFF, false, false},
      {0x80000000u, static_cast<std::int32_t>(0x80000000u), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock);
    wr32(kGameClock, c.clock);
    EXPECT_EQ(game_clock_reached(c.time), c.reached);
    EXPECT_EQ(game_clock_passed(c.time), c.passed);
  }
}
