#include <gtest/gtest.h>

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/poll.h"
#include "runtime/machine/program.h"
#include "runtime/platform/host_clock.h"
#include "tests/support/fake_host_clock.h"
#include "tests/support/guest_machine_test.h"

namespace {

// A registry slot lent to the game's timer handler.
constexpr GameFn kHandlerSlot = GameFn::menu_resume_button;
constexpr unsigned kGiveUp = 1000;

unsigned g_interrupts = 0;

// The game's timer handler as far as the waits see it: the clock goes on by
// 4, and the host timer, which keeps firing, asks for the next poll.
void timer_handler() {
  if (++g_interrupts > kGiveUp) throw GuestProgramExit{99};
  wr32(kGameClock, rd32(kGameClock) + 4);
  request_poll();
}

class Waits : public GuestMachineTest {
 protected:
  void SetUp() override {
    GuestMachineTest::SetUp();
    set_host_clock(&clock_);
    rt_set_pm_vector(kTimerVector, game_function_info(kHandlerSlot).guest_address);
    rt_poll_timer_and_input();  // the first poll only sets the time of the first period
  }
  void TearDown() override {
    set_host_clock(nullptr);
    GuestMachineTest::TearDown();
  }

  // The timer interrupts that a wait took, from the clock value `start`.
  template <GameFn Wait, typename Count>
  unsigned interrupts_of(Count n, std::uint32_t start) {
    wr32(kGameClock, start);
    g_interrupts = 0;
    request_poll();
    game_call<Wait>(n);
    return g_interrupts;
  }

  OnePeriodPerLook clock_;
  ScopedGameFunction handler_{kHandlerSlot,
                              &game_function<&timer_handler, ReturnFrame::interrupt>};
};

}  // namespace

TEST_F(Waits, WaitTicksEndsOnceTheClockReachesItsDeadlineComparedSigned) {
  struct Case {
    std::int32_t n;
    std::uint32_t start;
    unsigned interrupts;
  };
  for (const Case& c : {Case{0, 100, 0}, Case{-5, 100, 0}, Case{1, 100, 1}, Case{8, 100, 2},
                        Case{10, 100, 3}, Case{291, 0, 73},
                        Case{16, 0xFFFFFFF8, 4},   // from -8 to 8
                        Case{16, 0x7FFFFFF8, 0}}) {  // the deadline wraps below the clock
    EXPECT_EQ(interrupts_of<GameFn::wait_ticks>(c.n, c.start), c.interrupts)
        << c.n << " from " << c.start;
  }
}

TEST_F(Waits, WaitTenthsEndsOnceMoreThanItsUnitsHaveGoneBy) {
  struct Case {
    std::int32_t tenths;  // the low 16 bits count
    std::uint32_t start;
    unsigned interrupts;
  };
  for (const Case& c : {Case{0, 100, 1}, Case{1, 100, 8}, Case{10, 100, 73},
                        Case{0x10001, 100, 8},      // 1 tenth
                        Case{1, 0xFFFFFFF0, 8}}) {  // the clock wraps on the way
    EXPECT_EQ(interrupts_of<GameFn::wait_tenths>(c.tenths, c.start), c.interrupts)
        << c.tenths << " from " << c.start;
  }
}
