#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/io_ports.h"
#include "runtime/machine/keyboard_interrupts.h"
#include "runtime/machine/poll.h"
#include "runtime/machine/program.h"
#include "tests/machine/interrupt_test.h"

namespace {

using KeyboardInterrupts = InterruptTest;


void fake_pump() {
  g_events.push_back("pump");
  push_keyboard_scan_code(0x1E);
}
void fake_mouse() { g_events.push_back("mouse"); }
void fake_present(bool force) { g_events.push_back(force ? "present forced" : "present"); }

// The present that the fake window has due, and the clock that its waits
// move on by the whole timeout (no event ever comes).
std::optional<std::uint64_t> g_present_due;
FakeHostClock* g_waiting_clock = nullptr;

std::optional<std::uint64_t> fake_present_due() { return g_present_due; }
void fake_wait(std::uint32_t timeout_ms) {
  g_events.push_back("wait " + std::to_string(timeout_ms));
  g_waiting_clock->milliseconds_ += timeout_ms;
  g_waiting_clock->counter_ += std::uint64_t{timeout_ms} * FakeHostClock::kFrequency / 1000;
}

constexpr PollHostServices kFakeServices{&fake_pump, &fake_mouse, &fake_present, &fake_present_due,
                                         &fake_wait};

void poll_from_handler() {
  g_events.push_back("timer");
  run_poll(kFakeServices, nullptr);
}

void leave_the_program() { throw GuestProgramExit{3}; }

std::uint32_t pass_argument_on(std::uint32_t value) { return value; }

class Poll : public InterruptTest {
 protected:
  void poll_at(std::uint64_t counter) {
    clock_.counter_ = counter;
    run_poll(kFakeServices, nullptr);
  }

  // The first poll only sets the time of the first period.
  void first_poll() {
    poll_at(kFirstPoll);
    g_events.clear();
  }
};

// Waiting polls with a fake window whose pump brings nothing, and a first
// waiting poll already made: the next one finds nothing new.
class WaitingPoll : public Poll {
 protected:
  void SetUp() override {
    Poll::SetUp();
    g_waiting_clock = &clock_;
    g_present_due.reset();
    hook_recording_handler(kTimerVector, "timer");
    clock_.counter_ = kFirstPoll;
    run_waiting_poll(kQuietServices, nullptr);
    g_events.clear();
  }

  static void quiet_pump() { g_events.push_back("pump"); }
  static constexpr PollHostServices kQuietServices{&quiet_pump, &fake_mouse, &fake_present,
                                                   &fake_present_due, &fake_wait};
};

// The BIOS period in whole milliseconds, rounded up: 54.9 ms.
constexpr std::uint32_t kBiosPeriodMs = 55;

void wait_from_handler() {
  g_events.push_back("timer");
  run_waiting_poll(kFakeServices, nullptr);
}

}  // namespace

TEST_F(Poll, ServesTimerThenHostInputThenKeyboardInterruptsThenTheFrame) {
  hook_recording_handler(kTimerVector, "timer");
  hook_scan_code_handler(kKeyboardVector, "kbd");
  first_poll();
  poll_at(kFirstPoll + kBiosPeriod);
  EXPECT_EQ(g_events,
            (std::vector<std::string>{"timer", "pump", "mouse", "kbd 1e", "present"}));
}

TEST_F(Poll, AnInterruptServedAtACallThroughTheMapLeavesTheCallersPushesAlone) {
  hook_recording_handler(kTimerVector, "timer");
  ScopedGameFunction callee(GameFn::list_append, &game_function<&pass_argument_on>);
  first_poll();
  clock_.counter_ = kFirstPoll + kBiosPeriod;
  g_poll_flag.store(1);
  EXPECT_EQ(game_call_address(kSecondHandler, 0x1234u), 0x1234u);
  EXPECT_EQ(g_events, std::vector<std::string>{"timer"});
  EXPECT_EQ(g_cpu.esp, kTestStackTop);
}

TEST_F(Poll, AHandlerThatPollsDoesNotNestDeliveries) {
  hook_handler(kTimerVector, &game_function<&poll_from_handler, ReturnFrame::interrupt>);
  first_poll();
  poll_at(kFirstPoll + FakeHostClock::kFrequency);  // a one-second stall
  std::vector<std::string> expected(8, "timer");
  expected.insert(expected.end(), {"pump", "mouse", "present"});
  EXPECT_EQ(g_events, expected);
}

TEST_F(Poll, AGuardLeftByAnEscapingHandlerHoldsUntilTheMachineReset) {
  hook_handler(kTimerVector, &game_function<&leave_the_program, ReturnFrame::interrupt>);
  first_poll();
  EXPECT_THROW(poll_at(kFirstPoll + kBiosPeriod), GuestProgramExit);
  g_events.clear();

  poll_at(kFirstPoll + kBiosPeriod);
  EXPECT_TRUE(g_events.empty());
  rt_reset_machine();
  poll_at(kFirstPoll + kBiosPeriod);
  EXPECT_EQ(g_events, (std::vector<std::string>{"pump", "mouse", "present"}));
}

TEST_F(Poll, TheHostTimerCallbackAsksForAPollAndWakesAgainAtTheNextPeriod) {
  g_poll_flag.store(0);
  clock_.counter_ = kFirstPoll;
  EXPECT_EQ(rt_request_poll(1, nullptr), 1u);  // no period started yet
  EXPECT_EQ(g_poll_flag.exchange(0), 1u);

  first_poll();
  EXPECT_EQ(rt_request_poll(1, nullptr), kBiosPeriodMs);
  EXPECT_EQ(g_poll_flag.exchange(0), 1u);
  // The period is due but not yet delivered: the boundary after it.
  clock_.counter_ = kFirstPoll + kBiosPeriod + FakeHostClock::kFrequency / 100;
  EXPECT_EQ(rt_request_poll(1, nullptr), kBiosPeriodMs - 10);
  // Half a millisecond before a boundary still waits a whole one.
  clock_.counter_ = kFirstPoll + 2 * kBiosPeriod - FakeHostClock::kFrequency / 2000;
  EXPECT_EQ(rt_request_poll(1, nullptr), 1u);
}

// A present due before the next period wakes the host timer for it, so that
// a loop that polls when asked presents on time; one that has passed, or
// comes after the period, leaves the timer to the periods.
TEST_F(Poll, TheHostTimerWakesForAPresentDueBeforeTheNextPeriod) {
  first_poll();
  clock_.milliseconds_ = 2000;
  const struct {
    std::uint64_t present_ms;
    std::uint32_t wake_in_ms;
  } cases[] = {{2015, 15}, {2000 + kBiosPeriodMs + 1, kBiosPeriodMs}, {2000, kBiosPeriodMs},
               {1990, kBiosPeriodMs}};
  for (const auto& c : cases) {
    wake_for_present_at(c.present_ms);
    EXPECT_EQ(rt_request_poll(1, nullptr), c.wake_in_ms) << c.present_ms;
    EXPECT_EQ(g_poll_flag.exchange(0), 1u);
  }
}

TEST_F(WaitingPoll, NothingNewSinceTheLastSleepsUntilTheNextPeriodAndPollsAgain) {
  run_waiting_poll(kQuietServices, nullptr);
  EXPECT_EQ(g_events, (std::vector<std::string>{"pump", "mouse", "present", "wait 55", "timer",
                                                "pump", "mouse", "present"}));
  // The pass after it saw the period: the next waiting poll sleeps again.
  g_events.clear();
  run_waiting_poll(kQuietServices, nullptr);
  EXPECT_EQ(g_events[3], "wait 55");
}

TEST_F(WaitingPoll, WhatCameSinceTheLastKeepsItAwake) {
  clock_.counter_ += kBiosPeriod;
  run_poll(kQuietServices, nullptr);  // a poll of the pass delivers a period
  note_host_input();
  g_events.clear();
  run_waiting_poll(kQuietServices, nullptr);
  EXPECT_EQ(g_events, (std::vector<std::string>{"pump", "mouse", "present"}));

  note_host_input();  // host input alone does too
  g_events.clear();
  run_waiting_poll(kQuietServices, nullptr);
  EXPECT_EQ(g_events, (std::vector<std::string>{"pump", "mouse", "present"}));
}

TEST_F(WaitingPoll, ADuePresentEndsTheSleepEarlier) {
  g_present_due = clock_.milliseconds_ + 15;
  run_waiting_poll(kQuietServices, nullptr);
  EXPECT_EQ(g_events, (std::vector<std::string>{"pump", "mouse", "present", "wait 15", "pump",
                                                "mouse", "present"}));
  // Due already, or past due (a present that a slow pass held back): no
  // sleep at all, never one that waits for input.
  for (const std::uint64_t past : {0, 5}) {
    g_present_due = clock_.milliseconds_ - past;
    g_events.clear();
    run_waiting_poll(kQuietServices, nullptr);
    EXPECT_EQ(g_events, (std::vector<std::string>{"pump", "mouse", "present", "pump", "mouse",
                                                  "present"}))
        << past << " ms past";
  }
}

TEST_F(WaitingPoll, AHandlerThatWaitsNeverSleeps) {
  hook_handler(kTimerVector, &game_function<&wait_from_handler, ReturnFrame::interrupt>);
  clock_.counter_ += kBiosPeriod;
  run_waiting_poll(kQuietServices, nullptr);
  EXPECT_EQ(g_events, (std::vector<std::string>{"timer", "pump", "mouse", "present"}));
}

TEST_F(WaitingPoll, AMachineResetForgetsWhatTheLastWaitSaw) {
  rt_reset_machine();
  clock_.counter_ = kFirstPoll;
  run_waiting_poll(kQuietServices, nullptr);
  EXPECT_EQ(g_events, (std::vector<std::string>{"pump", "mouse", "present"}));
}

TEST_F(KeyboardInterrupts, EachQueuedCodeRaisesInterruptNineWithPort60hAnsweringIt) {
  hook_scan_code_handler(kKeyboardVector, "kbd");
  for (std::uint8_t code : {0x1E, 0x9E, 0x1C}) push_keyboard_scan_code(code);
  deliver_keyboard_interrupts(nullptr);
  EXPECT_EQ(g_events, (std::vector<std::string>{"kbd 1e", "kbd 9e", "kbd 1c"}));
  deliver_keyboard_interrupts(nullptr);
  EXPECT_EQ(g_events.size(), 3u);
}

TEST_F(KeyboardInterrupts, WithoutAHandlerCodesAreConsumedAndPort60hKeepsTheLast) {
  for (std::uint8_t code : {0x1E, 0x9E}) push_keyboard_scan_code(code);
  deliver_keyboard_interrupts(nullptr);
  EXPECT_EQ(rt_port_in_byte(0x60, 0), 0x9E);
  hook_scan_code_handler(kKeyboardVector, "kbd");
  deliver_keyboard_interrupts(nullptr);
  EXPECT_TRUE(g_events.empty());
}

TEST_F(KeyboardInterrupts, AFullRingDropsWhatComesAfterSixtyThreeCodes) {
  hook_recording_handler(kKeyboardVector, "kbd");
  for (unsigned code = 1; code <= 70; ++code)
    push_keyboard_scan_code(static_cast<std::uint8_t>(code));
  deliver_keyboard_interrupts(nullptr);
  EXPECT_EQ(g_events.size(), 63u);
  EXPECT_EQ(rt_port_in_byte(0x60, 0), 63);
}

TEST_F(KeyboardInterrupts, LogsEachCodeWithABacktraceWhenAsked) {
  set_env("MX_KBDLOG", "1");
  push_keyboard_scan_code(0x2A);
  deliver_keyboard_interrupts(nullptr);
  EXPECT_EQ(log_count("kbd irq 2a host "), 1u);
  EXPECT_NE(log_text().find(" base "), std::string::npos);
  EXPECT_EQ(log_count("  kbd backtrace:\n"), 1u);
}

TEST_F(KeyboardInterrupts, MachineResetEmptiesTheRingAndTheCurrentCode) {
  push_keyboard_scan_code(0x1E);
  deliver_keyboard_interrupts(nullptr);
  push_keyboard_scan_code(0x9E);
  rt_reset_machine();
  EXPECT_EQ(rt_port_in_byte(0x60, 0), 0);
  hook_recording_handler(kKeyboardVector, "kbd");
  deliver_keyboard_interrupts(nullptr);
  EXPECT_TRUE(g_events.empty());
}
