/*
 * Checks the text that fatal errors, termination signals, backtraces and unimplemented
 * instructions leave in the log. The tests set up guest registers, guest memory or bound game
 * functions, trigger the report, then search log_text() for the exact wording. Whatever ends the
 * process runs inside EXPECT_EXIT, which executes its statement in a child process, so the parent
 * survives to read what the child logged. Changes the statement makes to variables stay in the
 * child, so only the log, the exit code and stderr carry results back.
 */
#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "game/binding/game_function.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"
#include "runtime/platform/termination_signals.h"
#include "tests/support/guest_machine_test.h"

namespace {

using Log = GuestMachineTest;

void log_a_backtrace() { rt_log_backtrace("kbd"); }
void call_list_push() { game_call<GameFn::list_push>(); }

// Runs as the body of list_push and calls itself through game_call, not directly, so that each
// level counts as another running game function. A start depth of n gives n + 1 nested calls
// before the log is written.
void recurse_then_log(std::uint32_t depth) {
  if (depth > 0)
    game_call<GameFn::list_push>(depth - 1);
  else
    rt_log_backtrace("deep");
}

void fail() { rt_fatal("stop"); }

}  // namespace

TEST_F(Log, FatalLogsMessageRegistersAndStackThenExitsWithOne) {
  g_cpu.eax = 0x11;
  g_cpu.edi = 0x88;
  wr32(g_cpu.esp, 0xAABBCCDD);
  // 0x3C is the sixteenth word from esp; the newline expected after its value below shows that the
  // dump ends there.
  wr32(g_cpu.esp + 0x3C, 0x12345678);
  EXPECT_EXIT(rt_fatal("bad %s %d", "thing", 7), ::testing::ExitedWithCode(1), "");
  const std::string log = log_text();
  EXPECT_NE(log.find("FATAL: bad thing 7\n"
                     "regs: eax=00000011 ecx=00000000 edx=00000000 ebx=00000000 esp=00800000 "
                     "ebp=00000000 esi=00000000 edi=00000088\n"
                     " [esp+00]=aabbccdd [esp+04]=00000000"),
            std::string::npos);
  EXPECT_NE(log.find(" [esp+3c]=12345678\n"), std::string::npos);
}

// The line break inside the message must come out as a space, and Eq compares the whole of stderr,
// so any further output there fails the test.
TEST_F(Log, FatalMessageAlsoGoesToStderrAsOneLine) {
  EXPECT_EXIT(rt_fatal("Could not load %s.\nRun setup first.", "/game/hd/MERIX.OVL"),
              ::testing::ExitedWithCode(1),
              ::testing::Eq("merix: Could not load /game/hd/MERIX.OVL. Run setup first.\n"));
}

TEST_F(Log, TerminationSignalsEndTheProgramWithTheLogClosed) {
  for (const int signal : {SIGTERM, SIGINT}) {
    // The exit code follows the shell's convention of 128 plus the signal number: 143 for SIGTERM,
    // 130 for SIGINT.
    EXPECT_EXIT(
        {
          rt_end_on_termination_signals();
          rt_log_printf("running\n");
          raise(signal);
        },
        ::testing::ExitedWithCode(128 + signal), "")
        << signal;
    EXPECT_NE(log_text().find("running\nended by signal " + std::to_string(signal) + "\n"),
              std::string::npos)
        << log_text();
  }
}

// Also while the guest program runs, when a signal would wait for the next
// poll: the box holds the program, which polls no more.
TEST_F(Log, ATerminationSignalEndsTheProgramWhileTheFatalBoxWaitsForTheUser) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no X display for the box";
  unset_env("MX_HIDDEN");
  set_error_box_function(nullptr);  // the real box, which waits for the user
  EXPECT_EXIT(
      {
        // As the program starts: the signals first, then SDL on the display.
        rt_end_on_termination_signals();
        defer_termination_signals(true);  // as while the guest program runs
        unsetenv("SDL_VIDEODRIVER");
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        std::thread([] {
          // Gives rt_fatal time to open the box, so that the signal arrives while it waits.
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          kill(getpid(), SIGTERM);
          // Whatever happens, the test does not wait for a user.
          std::this_thread::sleep_for(std::chrono::seconds(10));
          // SIGKILL can't be handled, so a box that ignored SIGTERM ends the child by a signal,
          // which ExitedWithCode rejects.
          kill(getpid(), SIGKILL);
        }).detach();
        rt_fatal("the box stays up");
      },
      ::testing::ExitedWithCode(128 + SIGTERM), "");
  EXPECT_NE(log_text().find("FATAL: the box stays up\n"), std::string::npos);
  EXPECT_NE(log_text().find("\nended by signal 15\n"), std::string::npos);
}

TEST_F(Log, FatalMessageIsCutTo1023Characters) {
  const std::string long_text(2000, 'x');
  EXPECT_EXIT(rt_fatal("%s", long_text.c_str()), ::testing::ExitedWithCode(1), "");
  // The register dump must follow directly after the 1023rd character, which shows both the cut
  // and the line end kept after it.
  EXPECT_NE(log_text().find("FATAL: " + std::string(1023, 'x') + "\nregs:"), std::string::npos);
}

TEST_F(Log, GameExitsAreFatalWithTheirSite) {
  EXPECT_EXIT(rt_fail_divide_error(0x41234A), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(log_text().find("FATAL: divide error at 0041234a"), std::string::npos);
  EXPECT_EXIT(rt_fail_fell_off_block(0x410010), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(log_text().find("FATAL: fell off the end of a block at 00410010"), std::string::npos);
  EXPECT_EXIT(rt_fail_noreturn_returned(0x410020), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(log_text().find("FATAL: noreturn call returned at 00410020"), std::string::npos);
}

TEST_F(Log, BacktraceListsOnlyReturnsAfterANearCallInTheCode) {
  rt_set_code_range(0x410000, 0x420000);
  // A near call is E8 plus a four-byte displacement, five bytes in all, so the return address
  // 0x410100 belongs to a call at 0x4100FB, the address the log prints.
  wr8(0x410100 - 5, 0xE8);   // a CALL before 0x410100
  wr8(0x410200 - 5, 0x90);   // no CALL before 0x410200
  // Only the second word qualifies: 0x410200 has no call before it, and 0x500000 and 7 lie outside
  // the code range.
  poke_words(g_cpu.esp, {0x410200, 0x410100, 0x500000, 7});
  rt_log_backtrace("test");
  EXPECT_NE(log_text().find("  test backtrace: 004100fb\n"), std::string::npos);
}

TEST_F(Log, BacktraceNamesTheGameFunctionsBeingRunInnermostFirst) {
  ScopedGameFunction inner(GameFn::list_push, &game_function<&log_a_backtrace>);
  ScopedGameFunction outer(GameFn::list_append, &game_function<&call_list_push>);
  game_call<GameFn::list_append>();
  EXPECT_NE(log_text().find("  kbd backtrace:\n"
                            "  kbd game functions: 0042b4c5 list_push 0042b4fa list_append\n"),
            std::string::npos);
}

TEST_F(Log, BacktraceNamesAtMostTwelveGameFunctions) {
  ScopedGameFunction recursion(GameFn::list_push, &game_function<&recurse_then_log>);
  // Depth 13 down to 0 makes fourteen nested calls, two more than are listed, so the line must end
  // in dots.
  game_call<GameFn::list_push>(13u);
  std::string twelve;
  for (int i = 0; i < 12; ++i) twelve += " 0042b4c5 list_push";
  EXPECT_NE(log_text().find("  deep game functions:" + twelve + " ...\n"), std::string::npos);
}

TEST_F(Log, FatalErrorNamesTheGameFunctionsBeingRun) {
  ScopedGameFunction failing(GameFn::list_push, &game_function<&fail>);
  ScopedGameFunction outer(GameFn::list_append, &game_function<&call_list_push>);
  EXPECT_EXIT(game_call<GameFn::list_append>(), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(log_text().find("\n  fatal game functions: 0042b4c5 list_push 0042b4fa list_append\n"),
            std::string::npos);
}

TEST_F(Log, EmptyBacktraceLogsOnlyTheLabel) {
  rt_log_backtrace("dump");
  EXPECT_NE(log_text().find("  dump backtrace:\n"), std::string::npos);
}

TEST_F(Log, UnimplementedInstructionsAreReportedTwoHundredTimes) {
  // Each report has its own address, so the last one logged can be told: the 200th is 0x4100C7,
  // and the 201st, 0x4100C8, must be missing.
  for (int i = 0; i < 201; ++i) rt_report_unimplemented(0x410000 + i, "fxtract");
  const std::string log = log_text();
  EXPECT_NE(log.find("unimplemented instruction at 004100c7: fxtract\n"), std::string::npos);
  EXPECT_EQ(log.find("unimplemented instruction at 004100c8"), std::string::npos);
}
