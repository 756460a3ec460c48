// The timed wait with the game's timer interrupt moving the clock at each
// poll, and the two sprite setters.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/records/sprite_record.h"
#include "game/records/game_clock.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/poll.h"
#include "runtime/machine/program.h"
#include "runtime/platform/host_clock.h"
#include "tests/game/support/world_test.h"
#include "tests/support/fake_host_clock.h"

namespace {

// A registry slot lent to the game's timer handler.
constexpr GameFn kTimerSlot = GameFn::menu_resume_button;
constexpr unsigned kGiveUp = 2000;
unsigned g_timer_interrupts = 0;

// The game's timer handler as the wait sees it: the clock goes on by 4 and
// the host timer asks for the next poll.
void wait_timer_handler() {
  if (++g_timer_interrupts > kGiveUp) throw GuestProgramExit{99};
  wr32(kGameClock, rd32(kGameClock) + 4);
  request_poll();
}

class TimedWait : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    set_host_clock(&clock_);
    rt_set_pm_vector(kTimerVector, game_function_info(kTimerSlot).guest_address);
    rt_poll_timer_and_input();  // the first poll only sets the time of the first period
    fake_neighbour(GameFn::run_modal_dialog);
    fake_neighbour(GameFn::N_hr_flush);
  }
  void TearDown() override {
    set_host_clock(nullptr);
    WorldTest::TearDown();
  }

  OnePeriodPerLook clock_;
  ScopedGameFunction handler_{kTimerSlot,
                              &game_function<&wait_timer_handler, ReturnFrame::interrupt>};
};

TEST_F(TimedWait, DialogPassesAndFlushesRunUntilTheClockReachesTheSeconds) {
  struct Case {
    std::int32_t seconds;
    std::uint32_t start;
    bool waits;
  };
  for (const Case& c : {Case{0, 100, false}, Case{-3, 100, false}, Case{1, 100, true},
                        Case{2, 0, true}, Case{1, 0xFFFFFF00, true},  // the clock wraps on the way
                        Case{1, 0x7FFFFF00, false}}) {  // the deadline wraps below the clock
    SCOPED_TRACE(testing::Message() << c.seconds << " s from " << c.start);
    clear_neighbour_calls();
    g_timer_interrupts = 0;
    wr32(kGameClock, c.start);
    request_poll();
    game_call<GameFn::ui_wait_seconds>(c.seconds);
    const auto passes = calls_of(GameFn::run_modal_dialog);
    EXPECT_EQ(calls_of(GameFn::N_hr_flush).size(), passes.size());
    for (const NeighbourCall& pass : passes) {
      EXPECT_EQ(pass.arguments[0], kScreenRoot);
      EXPECT_EQ(pass.arguments[1], 0u);
    }
    if (!c.waits) {
      EXPECT_TRUE(passes.empty());
      EXPECT_EQ(g_timer_interrupts, 0u);
      continue;
    }
    // The clock moves 4 at a time; the wait ends with the turn that reaches
    // the deadline.
    const auto deadline =
        static_cast<std::int32_t>(c.start + 291u * static_cast<std::uint32_t>(c.seconds));
    const auto clock = static_cast<std::int32_t>(game_clock());
    EXPECT_GE(clock, deadline);
    EXPECT_LT(clock - deadline, 8);
    EXPECT_EQ(g_timer_interrupts,
              static_cast<unsigned>(clock - static_cast<std::int32_t>(c.start)) / 4);
    EXPECT_FALSE(passes.empty());
  }
}

// A wait of seconds must not keep a core busy: each pass of the screen ends
// with the poll of a waiting loop, which lets the host sleep until the next
// timer period when nothing new came.
TEST_F(TimedWait, EveryPassEndsWithTheWaitingPoll) {
  std::size_t waiting_polls = 0;
  watch_waiting_polls([&waiting_polls] { ++waiting_polls; });
  wr32(kGameClock, 100);
  request_poll();
  game_call<GameFn::ui_wait_seconds>(1);
  watch_waiting_polls(nullptr);
  const std::size_t passes = calls_of(GameFn::run_modal_dialog).size();
  EXPECT_GT(passes, 0u);
  EXPECT_EQ(waiting_polls, passes);
}

TEST_F(TimedWait, TheSettersWriteTheLinkedRecordAndClearTheSequence) {
  constexpr std::uint32_t kSprite = 0x00500000;
  const Sprite sprite(kSprite);
  sprite.sequence().set(3);
  EXPECT_EQ(game_call<GameFn::sprite_set_script_value>(kSprite, 0x00612345u), 0x00612345u);
  EXPECT_EQ(sprite.linked_record().get(), 0x00612345u);
  EXPECT_EQ(sprite.sequence().get(), 3);
  game_call<GameFn::sprite_clear_sequence>(kSprite);
  EXPECT_EQ(sprite.sequence().get(), -1);
  EXPECT_EQ(sprite.linked_record().get(), 0x00612345u);
}

}  // namespace
