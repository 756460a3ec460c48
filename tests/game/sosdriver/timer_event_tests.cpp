/*
 * Drives the timer service's event table through its guest entry points and checks the slots, the
 * divisor and the port writes that result. The service is started first, then events are
 * registered, given new rates or removed, and each step that needs a faster or slower timer shows
 * up as a new divisor and new increments in the used slots. Slot 15 holds the BIOS chain when the
 * service is started with a chain rate and its hook. Two recording functions stand behind the
 * event callbacks, so a simulated interrupt shows which events ran and in what order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "game/binding/game_function.h"
#include "game/sosdriver/far_routines.h"
#include "game/sosdriver/timer_globals.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/interrupts.h"
#include "tests/game/sosdriver/sos_timer_test.h"
#include "tests/support/port_trace.h"

namespace {

// Bit 0 of the start flags; with it set the service keeps its table but leaves the interrupt
// vector and the ports alone.
constexpr std::uint32_t kSosTestNoHook = 1;

// Two registry entries stand in for the far callbacks of events.
constexpr GameFn kEventA = GameFn::sos_detect_open;
constexpr GameFn kEventB = GameFn::sos_detect_close;

// The bound functions take no arguments and know no fixture, so what they see goes into globals.
std::vector<GameFn> g_event_calls;
std::vector<std::uint32_t> g_event_slots;  // the dispatcher's index at each call

// One instance exists for each event, because the function receives nothing at run time that would
// tell which event called it.
template <GameFn Event>
void record_event() {
  g_event_calls.push_back(Event);
  g_event_slots.push_back(kSosTimerDispatchIndex.get());
}

class SosTimerEvents : public SosTimerTest {
 protected:
  void SetUp() override {
    SosTimerTest::SetUp();
    // Globals outlive a fixture object, so a call recorded by an earlier test would otherwise be
    // counted here.
    g_event_calls.clear();
    g_event_slots.clear();
  }

  static std::uint32_t init(std::uint32_t chain_rate, std::uint32_t flags) {
    return game_call<GameFn::sos_timer_init>(chain_rate, flags);
  }

  // The return frame must be a far one: the dispatcher calls events through a selector and offset,
  // and a near return would leave the selector on the guest stack.
  ScopedGameFunction event_a_{kEventA, &game_function<&record_event<kEventA>, ReturnFrame::far_call>};
  ScopedGameFunction event_b_{kEventB, &game_function<&record_event<kEventB>, ReturnFrame::far_call>};
};

// One interrupt's worth of the dispatcher, far-called as the handler does.
void dispatch() {
  far_call_sos_routine(kFlatCodeSelector, guest_address_of(GameFn::sos_timer_dispatch));
}

}  // namespace

TEST_F(SosTimerEvents, AnEventAt120ASecondRunsTheTimerFasterAndKeepsTheBiosChainAt18Point2) {
  // Tracing starts before the service does, so the port checks below see all three times the PIT
  // is programmed.
  PortTrace ports;
  ASSERT_EQ(init(0xFF00, 0), 0u);
  EXPECT_EQ(kSosTimerDivisor.get(), 0xFFFFu);
  const SosTimerSlot chain(15);
  EXPECT_EQ(chain.rate().get(), 0xFF00u);
  EXPECT_EQ(chain.callback_offset().get(), guest_address_of(GameFn::sos_timer_chain_event));
  EXPECT_EQ(chain.callback_selector().get(), kFlatCodeSelector);
  EXPECT_EQ(chain.increment().get(), 0x10000u);

  std::uint32_t handle = 0;
  ASSERT_EQ(register_event(120, kEventA, &handle), 0u);
  EXPECT_EQ(handle, 0u);
  EXPECT_EQ(kSosTimerDivisor.get(), 9943u);
  EXPECT_EQ(SosTimerSlot(0).increment().get(), 65536u);
  EXPECT_EQ(SosTimerSlot(0).rate().get(), 120u);
  // The BIOS rate is 18.2 calls a second: 18.2 x 65536 is 1192755, and divided by 120 interrupts a
  // second that leaves 9939.
  EXPECT_EQ(chain.increment().get(), 9939u);
  // Installation, the chain's BIOS divisor, then the event's divisor.
  EXPECT_EQ(ports.written_to(0x43), (std::vector<std::uint8_t>{0x36, 0x36, 0x36}));
  // The low byte goes first: 0xFFFF twice, then 9943 = 0x26D7 as 0xD7 and 0x26.
  EXPECT_EQ(ports.written_to(0x40),
            (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0xD7, 0x26}));
  EXPECT_EQ(log_count("timer: 120 Hz\n"), 1u);
}

// The rates rise from 100 to 114, so each registration is also the fastest so far and the slot
// order does not depend on the timer staying put.
TEST_F(SosTimerEvents, FifteenRegistrationsBesideTheChainTakeSlots0To14AndTheSixteenthFindsNoSlot) {
  ASSERT_EQ(init(0xFF00, 0), 0u);
  for (std::uint32_t expected = 0; expected < 15; ++expected) {
    std::uint32_t handle = 0;
    ASSERT_EQ(register_event(100 + expected, kEventA, &handle), 0u);
    EXPECT_EQ(handle, expected);
  }
  const std::vector<std::uint8_t> full = timer_state();
  std::uint32_t handle = 0;
  // At 500 this event would be the fastest of all, so it is the kind of registration that would
  // ask for a new divisor if a slot were found.
  EXPECT_EQ(register_event(500, kEventB, &handle), 11u);
  // The local started at 0, the number of a real slot, so 0xDEAD shows that no slot number was
  // handed out.
  EXPECT_EQ(handle, 0xDEADu);
  EXPECT_EQ(timer_state(), full);
}

// Only a registration that needs a smaller divisor than the present one may reprogram the PIT and
// rescale. At 120 interrupts a second an event at 60 therefore just gets the step (60 << 16) / 120
// = 32768.
TEST_F(SosTimerEvents, ARegistrationThatIsNotFasterLeavesTheTimerAndTheAccumulators) {
  struct Case {
    const char* what;
    std::uint32_t first_rate;  // 0: none
    std::uint32_t rate, divisor, increment;
  };
  const Case cases[] = {
      {"a slower event", 120, 60, 9943, 32768},
      {"an event as fast", 120, 120, 9943, 65536},
      {"a BIOS-rate event at 120 a second", 120, 0xFF00, 9943, 9939},
      {"a BIOS-rate event at the BIOS rate", 0, 0xFF00, 0xFFFF, 65536},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one table, so every slot is freed first; the slot numbers expected below
    // count from an empty table.
    for (std::uint32_t slot = 0; slot < 16; ++slot) SosTimerSlot(slot).set_callback(0, 0);
    ASSERT_EQ(init(0xFF00, 0), 0u);
    if (c.first_rate != 0) {
      ASSERT_EQ(register_event(c.first_rate, kEventA), 0u);
    }
    // Values that no rescaling would keep: dropping the fraction of 0x1234 or 0x5678 would leave
    // 0.
    SosTimerSlot(0).accumulator().set(0x1234);
    SosTimerSlot(15).accumulator().set(0x5678);
    const std::uint32_t chain_increment = SosTimerSlot(15).increment().get();
    // The new event takes the lowest free slot, which is 1 when a first event already sits in slot
    // 0.
    const std::uint32_t slot = c.first_rate != 0 ? 1 : 0;

    // The trace begins after the first registration, whose own divisor writes would otherwise be
    // counted.
    PortTrace ports;
    std::uint32_t handle = 0;
    ASSERT_EQ(register_event(c.rate, kEventB, &handle), 0u);
    EXPECT_EQ(handle, slot);
    EXPECT_EQ(kSosTimerDivisor.get(), c.divisor);
    EXPECT_TRUE(ports.written_to(0x40).empty());
    EXPECT_EQ(SosTimerSlot(slot).increment().get(), c.increment);
    EXPECT_EQ(SosTimerSlot(15).increment().get(), chain_increment);
    // Without a first event slot 0 belongs to the new registration itself, so its accumulator is
    // not checked.
    if (c.first_rate != 0) {
      EXPECT_EQ(SosTimerSlot(0).accumulator().get(), 0x1234u);
    }
    EXPECT_EQ(SosTimerSlot(15).accumulator().get(), 0x5678u);
  }
}

TEST_F(SosTimerEvents, AFasterRegistrationRescalesEveryAccumulator) {
  // Below 0xFFFF only the whole part of an accumulator is left.
  ASSERT_EQ(init(0xFF00, 0), 0u);
  // 0x18000 is one and a half calls; going from divisor 0xFFFF to 9943 leaves 1, not a scaled
  // fraction.
  SosTimerSlot(15).accumulator().set(0x18000);
  SosTimerSlot(0).accumulator().set(0x2C000);  // the new slot's, left from before
  ASSERT_EQ(register_event(120, kEventA), 0u);
  EXPECT_EQ(SosTimerSlot(15).accumulator().get(), 1u);
  EXPECT_EQ(SosTimerSlot(0).accumulator().get(), 2u);

  // Above it the factor is no longer 65536.
  for (std::uint32_t slot = 0; slot < 16; ++slot) SosTimerSlot(slot).set_callback(0, 0);
  // Starting without the hook leaves slot 15 free, so only the two events registered here take
  // part.
  ASSERT_EQ(init(0, kSosTestNoHook), 0u);
  // The divisor left by the start is 0xFFFF, which already gives more than 10 interrupts a second.
  // Setting 1193180, one interrupt a second, is what makes the later event at 10 count as faster
  // and puts its divisor above 0xFFFF.
  ASSERT_EQ(game_call<GameFn::sos_timer_set_divisor>(1193180u), 0u);
  ASSERT_EQ(register_event(1, kEventA), 0u);
  SosTimerSlot(0).accumulator().set(0x2C000);
  // Slot 1 is still free here; it is rescaled together with slot 0 once the event at 10 has taken
  // it.
  SosTimerSlot(1).accumulator().set(0x18000);
  ASSERT_EQ(register_event(10, kEventB), 0u);
  EXPECT_EQ(kSosTimerDivisor.get(), 119318u);
  EXPECT_EQ(SosTimerSlot(0).accumulator().get(), 15699u);
  EXPECT_EQ(SosTimerSlot(1).accumulator().get(), 44310u);
  // The event at 1 call a second now steps by 65536 / 10 = 6553 on each interrupt.
  EXPECT_EQ(SosTimerSlot(0).increment().get(), 6553u);
  EXPECT_EQ(SosTimerSlot(1).increment().get(), 65536u);
}

TEST_F(SosTimerEvents, ASlowerRateLeavesTheTimerAFasterOneSpeedsItUpAndBothRestartEveryAccumulator) {
  ASSERT_EQ(init(0xFF00, 0), 0u);
  std::uint32_t fast = 0;
  std::uint32_t slow = 0;
  ASSERT_EQ(register_event(120, kEventA, &fast), 0u);
  ASSERT_EQ(register_event(100, kEventB, &slow), 0u);
  // Non-zero values in every used slot, so that the zeros afterwards can only come from the rate
  // change.
  for (const std::uint32_t slot : {0u, 1u, 15u}) SosTimerSlot(slot).accumulator().set(0x9999);

  ASSERT_EQ(game_call<GameFn::sos_timer_set_event_rate>(fast, 50u), 0u);
  // The fastest event left runs at 100, yet the divisor for 120 stays: a rate change can speed the
  // timer up but does not slow it down.
  EXPECT_EQ(kSosTimerDivisor.get(), 9943u);
  EXPECT_EQ(SosTimerSlot(fast).rate().get(), 50u);
  EXPECT_EQ(SosTimerSlot(fast).increment().get(), (50u << 16) / 120);
  // This differs from registering an event, which leaves the accumulators alone or rescales them.
  for (const std::uint32_t slot : {0u, 1u, 15u}) EXPECT_EQ(SosTimerSlot(slot).accumulator().get(), 0u);

  for (const std::uint32_t slot : {0u, 1u, 15u}) SosTimerSlot(slot).accumulator().set(0x9999);
  ASSERT_EQ(game_call<GameFn::sos_timer_set_event_rate>(slow, 240u), 0u);
  // 1193180 / 240 is 4971 in integers.
  EXPECT_EQ(kSosTimerDivisor.get(), 4971u);
  EXPECT_EQ(SosTimerSlot(slow).increment().get(), 65536u);
  EXPECT_EQ(SosTimerSlot(15).increment().get(), 1192755u / 240);
  for (const std::uint32_t slot : {0u, 1u, 15u}) EXPECT_EQ(SosTimerSlot(slot).accumulator().get(), 0u);
}

TEST_F(SosTimerEvents, RemovingTheFastestEventRunsTheTimerForTheFastestLeftAndAtTheBiosRateForNone) {
  ASSERT_EQ(init(0xFF00, 0), 0u);
  std::uint32_t fast = 0;
  std::uint32_t slow = 0;
  ASSERT_EQ(register_event(120, kEventA, &fast), 0u);
  ASSERT_EQ(register_event(60, kEventB, &slow), 0u);
  SosTimerSlot(15).accumulator().set(0x9999);

  ASSERT_EQ(game_call<GameFn::sos_timer_remove_event>(fast), 0u);
  EXPECT_FALSE(SosTimerSlot(fast).used());
  // Unlike a lowered rate, a removal looks for the fastest event left and slows the timer down to
  // it: 1193180 / 60 = 19886.
  EXPECT_EQ(kSosTimerDivisor.get(), 19886u);
  EXPECT_EQ(SosTimerSlot(slow).increment().get(), 65536u);
  EXPECT_EQ(SosTimerSlot(15).increment().get(), 1192755u / 60);
  EXPECT_EQ(SosTimerSlot(15).accumulator().get(), 0u);

  PortTrace ports;
  ASSERT_EQ(game_call<GameFn::sos_timer_remove_event>(slow), 0u);
  // The chain in slot 15 still has rate 0xFF00, which read as plain hertz would be the fastest of
  // all; it has to be treated as the BIOS rate.
  EXPECT_EQ(kSosTimerDivisor.get(), 0xFFFFu);
  EXPECT_EQ(SosTimerSlot(15).increment().get(), 65536u);
  EXPECT_EQ(ports.written_to(0x40), (std::vector<std::uint8_t>{0xFF, 0xFF}));
  EXPECT_EQ(game_call<GameFn::sos_timer_get_event_rate>(15u), 0xFF00u);
}

// Slot 0 steps by a whole call and runs on each of the four interrupts. Slot 1 steps by half a
// call, goes 0x8000, 0x10000, and so runs on the second and fourth, with the whole part taken off
// each time.
TEST_F(SosTimerEvents, TheDispatcherCallsEachEventWheneverItsAccumulatorPassesAWholeCall) {
  ASSERT_EQ(init(0, kSosTestNoHook), 0u);
  ASSERT_EQ(register_event(120, kEventA), 0u);
  ASSERT_EQ(register_event(60, kEventB), 0u);
  ASSERT_EQ(SosTimerSlot(1).increment().get(), 32768u);
  // Tag 0xFF means that the slot has none; any other tag is copied to the last-tag byte when its
  // event runs.
  SosTimerSlot(0).tag().set(0xFF);
  SosTimerSlot(1).tag().set(7);
  kSosTimerLastTag.set(0x55);

  dispatch();
  EXPECT_EQ(g_event_calls, std::vector<GameFn>{kEventA});
  EXPECT_EQ(kSosTimerLastTag.get(), 0x55);  // slot 0 has no tag
  EXPECT_EQ(SosTimerSlot(1).accumulator().get(), 0x8000u);
  for (int interrupt = 2; interrupt <= 4; ++interrupt) dispatch();

  EXPECT_EQ(g_event_calls,
            (std::vector<GameFn>{kEventA, kEventA, kEventB, kEventA, kEventA, kEventB}));
  EXPECT_EQ(g_event_slots, (std::vector<std::uint32_t>{0, 0, 1, 0, 0, 1}));
  EXPECT_EQ(kSosTimerLastTag.get(), 7);
  EXPECT_EQ(SosTimerSlot(0).accumulator().get(), 0u);
  EXPECT_EQ(SosTimerSlot(1).accumulator().get(), 0u);
  // Both the nesting depth and the guest stack must be level again, or each interrupt would leave
  // something behind.
  EXPECT_EQ(kSosTimerDispatchDepth.get(), 0u);
  EXPECT_EQ(g_cpu.esp, kTestStackTop);
}

TEST_F(SosTimerEvents, StartingWithoutTheHookTouchesNoPortOrVectorAndLeavesSlot15Free) {
  // Bit 0 suppresses the hook and bit 1 selects DPMI, so flags 1 store 0 as the DPMI choice and
  // flags 3 store 1.
  for (const std::uint32_t flags : {1u, 3u}) {
    SCOPED_TRACE(flags);
    // Set beforehand, so that the 0 found below was written by the start routine.
    kSosTimerHooked.set(1);
    PortTrace ports;
    ASSERT_EQ(init(0xFF00, flags), 0u);
    EXPECT_TRUE(ports.accesses().empty());
    EXPECT_EQ(rt_get_pm_vector(kTimerVector), kMagicBase + kTimerVector);
    EXPECT_EQ(kSosTimerHooked.get(), 0u);
    EXPECT_EQ(kSosTimerUsesDpmi.get(), flags >> 1);
    EXPECT_EQ(kSosTimerDivisor.get(), 0xFFFFu);
    EXPECT_FALSE(SosTimerSlot(15).used());
    EXPECT_EQ(game_call<GameFn::sos_timer_uninit>(), 0u);
    EXPECT_TRUE(ports.accesses().empty());
  }
}

TEST_F(SosTimerEvents, ARateOrDivisorThatGivesNoInterruptAndAHandleOutOfTheTableAreRefusedWithNothingChanged) {
  ASSERT_EQ(init(0xFF00, 0), 0u);
  std::uint32_t handle = 0;
  ASSERT_EQ(register_event(120, kEventA, &handle), 0u);
  struct Case {
    const char* what;
    // The call is kept for later, because the state must be copied and the port trace begun before
    // it runs.
    std::function<std::uint32_t()> call;
    std::uint32_t result;
  };
  // The cases separate their causes: slot 0 is in use, so there only the rate is wrong, while slot
  // 3 and handle 16 fail at a valid rate. The rate query answers 0 where the other routines answer
  // 10.
  const Case cases[] = {
      {"register at rate 0", [] { return register_event(0, kEventB); }, 10},
      {"register above the PIT clock", [] { return register_event(1193181, kEventB); }, 10},
      {"rate 0 for a used slot",
       [] { return game_call<GameFn::sos_timer_set_event_rate>(0u, 0u); }, 10},
      {"a rate for a free slot",
       [] { return game_call<GameFn::sos_timer_set_event_rate>(3u, 100u); }, 10},
      {"a rate for handle 16",
       [] { return game_call<GameFn::sos_timer_set_event_rate>(16u, 100u); }, 10},
      {"remove handle 16", [] { return game_call<GameFn::sos_timer_remove_event>(16u); }, 10},
      {"the rate of handle 16",
       [] { return game_call<GameFn::sos_timer_get_event_rate>(16u); }, 0},
      {"divisor 0", [] { return game_call<GameFn::sos_timer_set_divisor>(0u); }, 10},
      {"a divisor above the PIT clock",
       [] { return game_call<GameFn::sos_timer_set_divisor>(1193181u); }, 10},
      {"a chain rate above the PIT clock",
       [] { return game_call<GameFn::sos_timer_init>(1193181u, 0u); }, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint8_t> before = timer_state();
    PortTrace ports;
    EXPECT_EQ(c.call(), c.result);
    EXPECT_EQ(timer_state(), before);
    EXPECT_TRUE(ports.accesses().empty());
  }
}
