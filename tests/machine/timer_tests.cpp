/*
 * Drives the emulated timer with a fake host clock and checks how many interrupts each poll
 * delivers. Writes to the PIT ports set the period, the first poll after a reset starts the count,
 * and later polls deliver the periods that have fallen due, up to eight at a time. A handler on
 * the timer vector replaces the BIOS tick; without one, the tick count and the user tick vector
 * show the deliveries.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/bios_data.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/io_ports.h"
#include "runtime/machine/program.h"
#include "runtime/machine/timer.h"
#include "tests/machine/interrupt_test.h"

namespace {

using Timer = InterruptTest;

constexpr std::uint64_t kOneSecond = FakeHostClock::kFrequency;
// One PIT input clock is 1000 counts of the fake host clock, so a period is 1000 times the
// divisor.
constexpr std::uint64_t kGamePeriod = 1000 * 0x4000;  // 72.8 Hz

void write_ports(const std::vector<std::pair<std::uint16_t, std::uint8_t>>& writes) {
  for (const auto& [port, value] : writes) rt_port_out_byte(port, value, kCallSite);
}

// Low byte then high byte, mode 3, divisor 0x4000: what the game writes.
void program_game_rate() { write_ports({{0x43, 0x36}, {0x40, 0x00}, {0x40, 0x40}}); }

// A timer handler that halves the rate the first time it runs, as a game
// that reprograms the PIT from its handler does.
void halve_rate_once() {
  g_events.push_back("timer");
  // The event just pushed doubles as the first-run mark, so g_events must be empty before the
  // first delivery. Divisor 0x8000 is twice 0x4000.
  if (g_events.size() == 1) write_ports({{0x43, 0x36}, {0x40, 0x00}, {0x40, 0x80}});
}

// Keeps only the lines that begin with "timer: ", so that other log output can't upset an exact
// comparison.
std::string timer_lines(const std::string& log) {
  std::istringstream lines(log);
  std::string result;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("timer: ", 0) == 0) result += line + "\n";
  return result;
}

}  // namespace

// One second holds about 72.8 game periods. The poll delivers eight, drops the rest, and counts
// the next period from the stalled poll itself, not from the old schedule.
TEST_F(Timer, AfterAOneSecondStallOnePollDeliversEightInterruptsAndTheNextIsOnePeriodLater) {
  program_game_rate();
  EXPECT_EQ(timer_lines(log_text()), "timer: 72 Hz\n");
  hook_recording_handler(kTimerVector, "timer");

  run_timer_periods(kFirstPoll);  // the first period is due one period on
  EXPECT_TRUE(g_events.empty());
  const std::uint64_t stalled = kFirstPoll + kOneSecond;
  run_timer_periods(stalled);
  EXPECT_EQ(g_events.size(), 8u);
  run_timer_periods(stalled + kGamePeriod - 1);
  EXPECT_EQ(g_events.size(), 8u);
  run_timer_periods(stalled + kGamePeriod);
  EXPECT_EQ(g_events.size(), 9u);
  EXPECT_EQ(rd32(kBiosTickCount), 0u);  // the game's handler replaces the BIOS tick
}

// The next due time is fixed before the handler runs, so the new rate applies one period later.
// Counted in game periods from the first poll, deliveries fall at 1, 2, 4 and 6, which makes four
// by the stalled poll, and the fifth is due at 8.
TEST_F(Timer, AHandlerThatReprogramsTheTimerDuringCatchUpSetsThePeriodsAfterIt) {
  program_game_rate();
  hook_handler(kTimerVector, &game_function<&halve_rate_once, ReturnFrame::interrupt>);
  run_timer_periods(kFirstPoll);
  // Five game periods overdue; the first delivery makes each further one twice as long.
  const std::uint64_t stalled = kFirstPoll + 6 * kGamePeriod;
  run_timer_periods(stalled);
  EXPECT_EQ(g_events.size(), 4u);
  run_timer_periods(kFirstPoll + 8 * kGamePeriod - 1);
  EXPECT_EQ(g_events.size(), 4u);
  run_timer_periods(kFirstPoll + 8 * kGamePeriod);
  EXPECT_EQ(g_events.size(), 5u);
  EXPECT_EQ(log_count("timer: 36 Hz\n"), 1u);
}

// After eight deliveries the next one due is period 9. At 17 periods late it is 8 behind, so the
// backlog is kept and a second poll at the same time brings the count to 16. At 18 it is 9 behind,
// so the remainder is dropped and the second poll adds nothing.
TEST_F(Timer, UnprogrammedTimerTicksTheBiosAt18HzAndDropsOnlyABacklogOfMoreThanEightPeriods) {
  struct Case {
    std::uint64_t periods_late;
    std::uint32_t ticks_after_first_poll;
    std::uint32_t ticks_after_second_poll;
  };
  for (const Case& c : {Case{3, 3, 3}, Case{17, 8, 16}, Case{18, 8, 8}}) {
    // Each case starts again at kFirstPoll, so the schedule of the case before has to be forgotten
    // first.
    rt_reset_machine();
    wr32(kBiosTickCount, 0);
    run_timer_periods(kFirstPoll);
    const std::uint64_t now = kFirstPoll + c.periods_late * kBiosPeriod;
    run_timer_periods(now);
    EXPECT_EQ(rd32(kBiosTickCount), c.ticks_after_first_poll) << c.periods_late;
    run_timer_periods(now);
    EXPECT_EQ(rd32(kBiosTickCount), c.ticks_after_second_poll) << c.periods_late;
  }
  EXPECT_EQ(log_count("timer: 18 Hz\n"), 3u);  // once after each reset
}

TEST_F(Timer, HookedUserTickRunsAfterEachBiosTick) {
  hook_recording_handler(kUserTickVector, "user tick");
  run_timer_periods(kFirstPoll);
  run_timer_periods(kFirstPoll + 2 * kBiosPeriod);
  EXPECT_EQ(rd32(kBiosTickCount), 2u);
  EXPECT_EQ(g_events, (std::vector<std::string>{"user tick", "user tick"}));
}

TEST_F(Timer, PitPortsTakeTheDivisorLowByteFirstOnlyAfterAMatchingModeByte) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::uint16_t, std::uint8_t>> writes;
    const char* lines;
  };
  // The cases share one machine and run in order: the latch command comes while the port still
  // accepts divisor bytes from the case before, so it shows the disarming. 0x2E9B is 11931, giving
  // 100 Hz, and a divisor of 0 counts as 65536, giving 18 Hz.
  const std::vector<Case> cases = {
      {"game rate", {{0x43, 0x36}, {0x40, 0x00}, {0x40, 0x40}}, "timer: 72 Hz\n"},
      {"a second pair needs no new mode byte",
       {{0x43, 0x36}, {0x40, 0x9B}, {0x40, 0x2E}, {0x40, 0x00}, {0x40, 0x00}},
       "timer: 100 Hz\ntimer: 18 Hz\n"},
      {"latch command disarms", {{0x43, 0x00}, {0x40, 0x00}, {0x40, 0x40}}, ""},
      {"low byte only disarms", {{0x43, 0x16}, {0x40, 0x00}, {0x40, 0x40}}, ""},
      {"one byte waits for the other", {{0x43, 0x36}, {0x40, 0x00}}, ""},
  };
  for (const Case& c : cases) {
    const std::string before = timer_lines(log_text());
    write_ports(c.writes);
    // The log keeps growing across cases, so only the text added since this case began is
    // compared.
    EXPECT_EQ(timer_lines(log_text()).substr(before.size()), c.lines) << c.what;
  }
}

TEST_F(Timer, MachineResetForgetsThePeriodsButNotThePitProgramming) {
  program_game_rate();
  run_timer_periods(kFirstPoll);
  rt_reset_machine();

  const std::uint64_t later = kFirstPoll + 10 * kOneSecond;
  run_timer_periods(later);  // a fresh start: nothing is overdue
  EXPECT_EQ(rd32(kBiosTickCount), 0u);
  EXPECT_EQ(log_count("timer: 18 Hz\n"), 1u);

  // No mode byte comes first: the one written before the reset still holds, so the two bytes are
  // taken as divisor 0x2000, even though the rate itself went back to 18 Hz.
  write_ports({{0x40, 0x00}, {0x40, 0x20}});
  EXPECT_EQ(log_count("timer: 145 Hz\n"), 1u);
}
