/*
 * Exercises the interrupt side of the timer service: programming the PIT, installing and removing
 * the vector 8 handler, and what happens between an interrupt's arrival and the return to the
 * interrupted code. The dispatcher is replaced by a callback that records its entry state and then
 * spoils the registers, so whatever comes back intact was saved by the handler. The hooked flag
 * has to be set before installing, since the port and vector work is skipped without it. A few
 * tests put the real dispatcher or a previous handler behind the vector and follow control through
 * them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/sosdriver/timer_events.h"
#include "game/sosdriver/timer_globals.h"
#include "runtime/machine/bios_data.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "tests/game/sosdriver/sos_timer_test.h"
#include "tests/game/support/binding_checks.h"
#include "tests/support/port_trace.h"

namespace {

// The first poll delivers no timer interrupt; later ones are placed relative to it in whole
// periods.
constexpr std::uint64_t kSosTestFirstPoll = 5'000'000;
// The BIOS divisor's period with the fake clock (1000 ticks a count).
constexpr std::uint64_t kSosTestBiosPeriod = 0xFFFF * 1000ull;

std::uint32_t sos_handler() { return guest_address_of(GameFn::sos_timer_irq_handler); }

// The game's own timer handler stands for whatever held vector 8 before.
constexpr GameFn kPreviousHandler = GameFn::timer_irq_handler;
// A registry entry stands for an event that runs after the chaining one.
constexpr GameFn kLaterEvent = GameFn::sos_detect_open;

// Entry states are stored at the moment of the call, because the handler has put the stack and
// registers back by the time a test can look.
std::vector<EntryView> g_callback_views;
std::vector<std::uint16_t> g_busy_in_callback;
std::vector<EntryView> g_previous_views;
unsigned g_later_event_calls = 0;

// The handler's callback, which as game code may change every register,
// flag and data segment.
void clobbering_callback() {
  g_callback_views.push_back(entry_view());
  // The busy flag has to be read from inside the callback; after the handler returns it is 0
  // again.
  g_busy_in_callback.push_back(kSosTimerBusy.get());
  for (std::uint32_t* reg : {&g_cpu.eax, &g_cpu.ecx, &g_cpu.edx, &g_cpu.ebx, &g_cpu.ebp,
                             &g_cpu.esi, &g_cpu.edi})
    *reg = 0x7777;
  // The flags are inverted rather than set, so they change whatever the handler passed in.
  g_cpu.CF = 1 - g_cpu.CF;
  g_cpu.ZF = 1 - g_cpu.ZF;
  rt_load_segment(SegmentRegister::es, kPspSelector);
}

// An interrupt handler keeps the registers of the code it interrupted.
void record_previous_handler() { g_previous_views.push_back(entry_view()); }
void count_later_event() { ++g_later_event_calls; }

class SosTimerHandler : public SosTimerTest {
 protected:
  void SetUp() override {
    SosTimerTest::SetUp();
    g_callback_views.clear();
    g_busy_in_callback.clear();
    g_previous_views.clear();
    g_later_event_calls = 0;
  }

  // Sets by hand the two fields that starting the service would set, so a test can reach the
  // handler routines without an event table.
  static void hook(std::uint32_t uses_dpmi) {
    kSosTimerHooked.set(1);
    kSosTimerUsesDpmi.set(uses_dpmi);
  }

  // The far pointer names the dispatcher, but in this fixture its entry is bound to
  // clobbering_callback.
  static void install(std::uint32_t divisor) {
    game_call<GameFn::sos_timer_install_handler>(
        divisor, guest_address_of(GameFn::sos_timer_dispatch), std::uint32_t{kFlatCodeSelector});
  }

  // The interrupted code: registers no routine writes, its own data
  // segments and a carry that the callback turns over.
  static GuestCpuState interrupted_code() {
    // Both data segments differ from the flat selector the handler works with, so a handler that
    // failed to load its own, or to restore these, would be noticed.
    poison_general_registers();
    rt_load_segment(SegmentRegister::ds, kPspSelector);
    rt_load_segment(SegmentRegister::es, kEnvironmentSelector);
    g_cpu.CF = 1;
    g_cpu.ZF = 0;
    // The copy is taken last and serves as the reference for expect_interrupted_code after the
    // handler or routine has returned.
    return g_cpu;
  }

  static void expect_interrupted_code(const GuestCpuState& interrupted) {
    expect_general_registers(g_cpu, interrupted);
    EXPECT_EQ(g_cpu.esp, interrupted.esp);
    EXPECT_EQ(g_cpu.ds, interrupted.ds);
    EXPECT_EQ(g_cpu.es, interrupted.es);
    EXPECT_EQ(g_cpu.ss, interrupted.ss);
    EXPECT_EQ(g_cpu.CF, interrupted.CF);
    EXPECT_EQ(g_cpu.ZF, interrupted.ZF);
  }

  ScopedGameFunction callback_{GameFn::sos_timer_dispatch,
                               &game_function<&clobbering_callback, ReturnFrame::far_call>};
  // This one needs an interrupt frame: it is reached in place of the SOS handler and must drop the
  // return address, code selector and flags.
  ScopedGameFunction previous_{kPreviousHandler,
                               &game_function<&record_previous_handler, ReturnFrame::interrupt>};
};

// The expected order masks IRQ 0 before the command byte and unmasks it after the high byte. The
// port reads as 0xFF both times, so setting bit 0 writes 0xFF and clearing it writes 0xFE.
std::vector<PortAccess> pit_accesses(std::uint8_t low, std::uint8_t high) {
  return {{PortDirection::in, 0x21, 0xFF},  {PortDirection::out, 0x21, 0xFF},
          {PortDirection::out, 0x43, 0x36}, {PortDirection::out, 0x40, low},
          {PortDirection::out, 0x40, high}, {PortDirection::in, 0x21, 0xFF},
          {PortDirection::out, 0x21, 0xFE}};
}

}  // namespace

TEST_F(SosTimerHandler, ADivisorGoesToChannel0AsItsLowTwoBytesWithIrq0MaskedMeanwhile) {
  struct Case {
    std::uint32_t divisor;
    std::uint8_t low, high;
    const char* log_line;
  };
  // 9943 is 0x26D7. The logged rate also comes from the low 16 bits: 0x1D216 is cut to 0xD216 =
  // 53782, and 1193180 / 53782 is 22, not the 10 of the full divisor.
  const Case cases[] = {
      {9943, 0xD7, 0x26, "timer: 120 Hz\n"},
      {0x1D216, 0x16, 0xD2, "timer: 22 Hz\n"},  // only the low 16 bits reach the PIT
  };
  // Without the hooked flag the routine would touch no port.
  hook(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.divisor);
    const GeneralRegisters registers = general_registers();
    PortTrace ports;
    game_call<GameFn::sos_timer_program_pit>(c.divisor);
    EXPECT_EQ(ports.accesses(), pit_accesses(c.low, c.high));
    EXPECT_EQ(log_count(c.log_line), 1u);
    EXPECT_EQ(general_registers(), registers);
  }
}

TEST_F(SosTimerHandler, WhileNotHookedNoPortOrVectorIsTouchedAndInstallingOnlyStoresTheCallback) {
  PortTrace ports;
  // These three take no arguments and are called by address in a loop, since game_call needs its
  // function at compile time.
  for (const GameFn routine : {GameFn::sos_timer_mask_irq, GameFn::sos_timer_unmask_irq,
                               GameFn::sos_timer_remove_handler})
    game_call_address(guest_address_of(routine));
  game_call<GameFn::sos_timer_program_pit>(9943u);
  install(9943);
  EXPECT_TRUE(ports.accesses().empty());
  EXPECT_EQ(rt_get_pm_vector(kTimerVector), kMagicBase + kTimerVector);
  EXPECT_EQ(kSosTimerCallbackOffset.get(), guest_address_of(GameFn::sos_timer_dispatch));
  EXPECT_EQ(kSosTimerCallbackSelector.get(), kFlatCodeSelector);
  // The data selector is taken from the caller's ds, which here is still the flat one.
  EXPECT_EQ(kSosTimerDataSelector.get(), kFlatDataSelector);
  EXPECT_EQ(kSosTimerStackSelector.get(), kFlatDataSelector);
  // No previous vector is saved, so there is nothing for a later removal to put back.
  EXPECT_EQ(kSosPreviousTimerOffset.get(), 0u);
}

TEST_F(SosTimerHandler, InstallingKeepsThePreviousHandlerAndRemovingPutsItBackAtTheBiosCount) {
  // The vector is read and written in one of two ways depending on the DPMI choice, and both must
  // have the same effect.
  for (const std::uint32_t uses_dpmi : {0u, 1u}) {
    SCOPED_TRACE(uses_dpmi ? "DPMI" : "DOS");
    // Replaces the default vector by a recognisable address, so a restored vector can be told from
    // one that was merely reset.
    rt_set_pm_vector(kTimerVector, guest_address_of(kPreviousHandler));
    hook(uses_dpmi);
    const GuestCpuState caller = interrupted_code();

    install(9943);
    EXPECT_EQ(rt_get_pm_vector(kTimerVector), sos_handler());
    EXPECT_EQ(kSosPreviousTimerOffset.get(), guest_address_of(kPreviousHandler));
    EXPECT_EQ(kSosPreviousTimerSelector.get(), kFlatCodeSelector);
    EXPECT_EQ(kSosTimerDataSelector.get(), kPspSelector);  // the caller's ds
    expect_interrupted_code(caller);

    // Begun after the installation, so that only the removal's own writes are seen.
    PortTrace ports;
    game_call<GameFn::sos_timer_remove_handler>();
    EXPECT_EQ(rt_get_pm_vector(kTimerVector), guest_address_of(kPreviousHandler));
    // The PIT takes a count of 0 as 65536, the BIOS setting. The mode stays as it was, so no
    // command byte is written to port 0x43.
    EXPECT_EQ(ports.written_to(0x40), (std::vector<std::uint8_t>{0, 0}));
    EXPECT_TRUE(ports.written_to(0x43).empty());
    // Removing does not clear the hooked flag, which is why the second pass could remove a handler
    // again.
    EXPECT_EQ(kSosTimerHooked.get(), 1u);
    expect_interrupted_code(caller);
  }
  EXPECT_EQ(log_count("timer: 120 Hz\n"), 2u);
  // The count of 65536 is logged as 1193180 / 65536 = 18, once for each pass.
  EXPECT_EQ(log_count("timer: 18 Hz\n"), 2u);
}

TEST_F(SosTimerHandler, AnInterruptWhileTheCallbackRunsIsAcknowledgedAndDropped) {
  hook(0);
  install(0xFFFF);
  // Stands for an interrupt that arrives while an earlier one is still inside the callback.
  kSosTimerBusy.set(1);
  const GuestCpuState interrupted = interrupted_code();
  PortTrace ports;
  enter_interrupt_handler(sos_handler());
  // The end-of-interrupt command must still go to port 0x20, or the controller would hold back
  // further timer interrupts.
  EXPECT_EQ(ports.accesses(),
            (std::vector<PortAccess>{{PortDirection::out, 0x20, 0x20}}));
  EXPECT_TRUE(g_callback_views.empty());
  // The flag belongs to the interrupt that is still being served, so the nested one must not clear
  // it.
  EXPECT_EQ(kSosTimerBusy.get(), 1u);
  expect_interrupted_code(interrupted);
}

// The handler saves the interrupted registers on the interrupted stack, notes that stack's ss and
// esp, switches to its own stack and only then calls out. Going back reverses these steps.
TEST_F(SosTimerHandler, TheCallbackRunsOnThePrivateStackAboveAFrameOfTheInterruptedRegisters) {
  hook(0);
  install(0xFFFF);
  const GuestCpuState interrupted = interrupted_code();
  PortTrace ports;
  enter_interrupt_handler(sos_handler());

  ASSERT_EQ(g_callback_views.size(), 1u);
  const EntryView& callback = g_callback_views[0];
  // A far call pushes a selector and an offset of 4 bytes each, so the callback starts 8 bytes
  // below the top.
  EXPECT_EQ(callback.cpu.esp, kPrivateStackTop - 8);
  EXPECT_EQ(callback.stack[1], kFlatCodeSelector);  // a far call
  EXPECT_EQ(callback.cpu.ss, kFlatDataSelector);
  EXPECT_EQ(callback.cpu.ds, kFlatDataSelector);
  EXPECT_EQ(callback.cpu.es, kFlatDataSelector);
  EXPECT_EQ(g_busy_in_callback, std::vector<std::uint16_t>{1});
  EXPECT_EQ(ports.written_to(0x20), std::vector<std::uint8_t>{0x20});

  const std::uint32_t frame = kSosInterruptedEsp.get();
  // The interrupt itself pushed 12 bytes (eip, cs, eflags); the handler added 48, for eight
  // general and four segment registers.
  EXPECT_EQ(frame, interrupted.esp - 12 - 48);
  EXPECT_EQ(kSosInterruptedSs.get(), kFlatDataSelector);
  // Listed from the lowest address up, which is the reverse of the push order: ds went last, and
  // eax to edi lie as pushad leaves them. The saved esp is the value before pushad, so it is
  // already 12 below the interrupted one. The thirteenth entry is the interrupt's own return
  // address.
  const std::vector<std::uint32_t> expected_frame = {
      kPspSelector, interrupted.gs, interrupted.fs, kEnvironmentSelector,
      interrupted.edi, interrupted.esi, interrupted.ebp, interrupted.esp - 12,
      interrupted.ebx, interrupted.edx, interrupted.ecx, interrupted.eax,
      kMagicInterruptReturn};
  for (std::uint32_t slot = 0; slot < expected_frame.size(); ++slot)
    EXPECT_EQ(rd32(frame + 4 * slot), expected_frame[slot]) << "slot +" << 4 * slot;

  EXPECT_EQ(kSosTimerBusy.get(), 0u);
  expect_interrupted_code(interrupted);
}

TEST_F(SosTimerHandler, ATimerInterruptFromThePollReachesTheInstalledHandlerUntilTheServiceStops) {
  // Chain rate 0 installs the handler without a chaining event in slot 15.
  ASSERT_EQ(game_call<GameFn::sos_timer_init>(0u, 0u), 0u);
  ASSERT_EQ(rt_get_pm_vector(kTimerVector), sos_handler());
  poll_at(kSosTestFirstPoll);
  EXPECT_TRUE(g_callback_views.empty());
  poll_at(kSosTestFirstPoll + kSosTestBiosPeriod);
  ASSERT_EQ(g_callback_views.size(), 1u);
  EXPECT_EQ(g_callback_views[0].cpu.esp, kPrivateStackTop - 8);
  EXPECT_EQ(g_cpu.esp, kTestStackTop);
  EXPECT_EQ(kSosTimerBusy.get(), 0u);

  EXPECT_EQ(game_call<GameFn::sos_timer_uninit>(), 0u);
  EXPECT_EQ(rt_get_pm_vector(kTimerVector), kMagicBase + kTimerVector);
  EXPECT_EQ(kSosTimerHooked.get(), 1u);
  const std::uint32_t bios_ticks = rd32(kBiosTickCount);
  poll_at(kSosTestFirstPoll + 3 * kSosTestBiosPeriod);
  // With the handler gone the interrupt advances the BIOS tick count again, while the number of
  // callback entries stays at 1.
  EXPECT_EQ(rd32(kBiosTickCount), bios_ticks + 1);
  EXPECT_EQ(g_callback_views.size(), 1u);
}

TEST_F(SosTimerHandler, AnEventThatChainsEndsTheInterruptInThePreviousHandlerAndNothingAfterItRuns) {
  // Puts the real dispatcher back in place of the fixture's recorder, because this test needs
  // events to be run from the table.
  ScopedGameFunction dispatcher{GameFn::sos_timer_dispatch,
                                &game_function<&sos_timer_dispatch, ReturnFrame::far_call>};
  ScopedGameFunction later{kLaterEvent, &game_function<&count_later_event, ReturnFrame::far_call>};
  rt_set_pm_vector(kTimerVector, guest_address_of(kPreviousHandler));
  kSosTimerDispatchDepth.set(0);
  // A chain in slot 15 would come last with nothing behind it; with rate 0 the test can place the
  // chaining event in slot 0 and another one after it.
  ASSERT_EQ(game_call<GameFn::sos_timer_init>(0u, 0u), 0u);
  ASSERT_EQ(register_event(120, guest_address_of(GameFn::sos_timer_chain_event)), 0u);
  // Both events run at 120 with a full step, so both are due on the first interrupt and only the
  // chaining can keep the second from running.
  ASSERT_EQ(register_event(120, kLaterEvent), 0u);

  const GuestCpuState interrupted = interrupted_code();
  enter_interrupt_handler(sos_handler());

  ASSERT_EQ(g_previous_views.size(), 1u);
  const EntryView& previous = g_previous_views[0];
  // The previous handler finds the stack as if the interrupt had come to it directly, so its own
  // interrupt return goes straight to the interrupted code.
  EXPECT_EQ(previous.stack[0], kMagicInterruptReturn);
  EXPECT_EQ(previous.stack[1], interrupted.cs);
  EXPECT_EQ(previous.stack[2], guest_flags_image(interrupted));
  expect_general_registers(previous.cpu, interrupted);
  EXPECT_EQ(previous.cpu.ds, kPspSelector);
  EXPECT_EQ(previous.cpu.es, kEnvironmentSelector);
  EXPECT_EQ(g_later_event_calls, 0u);
  // The busy flag must be cleared before control leaves, since the handler's normal exit is not
  // reached; otherwise every later interrupt would be dropped.
  EXPECT_EQ(kSosTimerBusy.get(), 0u);
  EXPECT_EQ(kSosTimerDispatchDepth.get(), 1u);  // the dispatcher did not come back
  expect_interrupted_code(interrupted);
}

TEST_F(SosTimerHandler, ChainingWhileNotHookedReturnsAndOutsideTheInterruptIsFatal) {
  const GuestCpuState caller = interrupted_code();
  PortTrace ports;
  // With no hook there is no previous handler to enter, so the routine returns like an ordinary
  // call and keeps all registers.
  game_call<GameFn::sos_timer_chain_previous>();
  expect_interrupted_code(caller);
  EXPECT_TRUE(ports.accesses().empty());

  hook(0);
  // EXPECT_EXIT runs the call in a child process, so the fatal exit does not end the test program.
  EXPECT_EXIT(game_call<GameFn::sos_timer_chain_previous>(), ::testing::ExitedWithCode(1), "");
  EXPECT_EQ(log_count("FATAL: sos timer: an event chained to the previous handler outside the "
                      "timer interrupt"),
            1u);
}

// Nothing in the program starts the service: the map is the routines' only way in.
TEST_F(SosTimerTest, EveryRoutineOfTheTimerIsBound) {
  // The plain base fixture is used because SosTimerHandler binds the dispatcher entry itself,
  // which would hide a missing binding.
  const GameFn functions[] = {
      GameFn::sos_timer_init,           GameFn::sos_timer_uninit,
      GameFn::sos_timer_register_event, GameFn::sos_timer_set_event_rate,
      GameFn::sos_timer_remove_event,   GameFn::sos_timer_get_event_rate,
      GameFn::sos_timer_set_divisor,    GameFn::sos_timer_dispatch,
      GameFn::sos_timer_chain_event,    GameFn::sos_timer_irq_handler,
      GameFn::sos_timer_program_pit,    GameFn::sos_timer_install_handler,
      GameFn::sos_timer_mask_irq,       GameFn::sos_timer_unmask_irq,
      GameFn::sos_timer_remove_handler, GameFn::sos_timer_chain_previous,
  };
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}
