/*
 * Checks how fatal_error ends the game, first by itself and then inside a whole program run. The
 * FatalError tests record its three callees and turn `exit` into a C++ exception, so order,
 * arguments and a second entry during the shutdown can be examined. The FatalErrorRun tests fake
 * only the main routine and the shutdown and look at what comes out: the log, the message told to
 * the caller, the message box and the exit status. The log is written before the shutdown starts,
 * so the first message survives a shutdown that itself fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/program_run_test.h"
#include "tests/support/guest_machine_test.h"

namespace {

// A byte flag: when it is set, the end is logged as a quit instead of a fatal error.
constexpr std::uint32_t kQuitting = 0x60FC54;
constexpr std::uint32_t kMinusOne = 0xFFFFFFFF;

// Texts in the data object of the synthetic program (guest memory is reset
// when a program starts, so the game code lays them out itself).
constexpr std::uint32_t kMessage = 0x430100;
constexpr std::uint32_t kSecondMessage = 0x430200;
constexpr std::uint32_t kShutdownLine = 0x430300;

// Must not return, as the real `exit` does not; the exception unwinds through fatal_error to the
// test. The return type is there to fit the recorder, and the code is cut to one byte.
std::uint32_t leave_program(const RecordedCall& exit) {
  throw GuestProgramExit{static_cast<std::uint8_t>(exit.arguments[0])};
}

std::uint32_t fatal_error(std::uint32_t code, std::uint32_t message) {
  return game_call<GameFn::fatal_error>(code, message, kMinusOne);
}

// The real `fatal_error` with its three callees recorded; `exit` leaves the
// guest program as the library's does.
class FatalError : public GuestMachineTest {
 protected:
  void SetUp() override {
    GuestMachineTest::SetUp();
    poke_text(kMessage, "No world database");
    poke_text(kSecondMessage, "Sound driver stuck");
    recorder_.fake(GameFn::game_shutdown, 0);
    recorder_.fake(GameFn::puts, 1);
    recorder_.fake(GameFn::exit, 1, &leave_program);
  }

  // The exit code that `fatal_error`(code, message) left the program with.
  int run_fatal_error(std::uint32_t code, std::uint32_t message) {
    // The exception is the expected way out. Coming back is a failure, and -1 cannot be mistaken
    // for an exit code, which is a byte from 0 to 255.
    try {
      fatal_error(code, message);
    } catch (const GuestProgramExit& exit) {
      return exit.code;
    }
    ADD_FAILURE() << "fatal_error came back";
    return -1;
  }

  GameCallRecorder recorder_;
};

}  // namespace

TEST_F(FatalError, TellsTheRuntimeThenShutsDownPrintsAndExitsWithTheCode) {
  // The check sits inside the fake because only there can it be seen that the message was logged
  // before the shutdown began.
  recorder_.fake(GameFn::game_shutdown, 0, [this](const RecordedCall&) {
    EXPECT_NE(log_text().find("game fatal: No world database\n"), std::string::npos);
    return 0u;
  });
  for (const std::uint32_t code : {0u, 5u}) {
    // fatal_error remembers that it was entered. Without a reset the second pass would count as a
    // second entry and skip the shutdown.
    rt_reset_machine();
    recorder_.clear();
    EXPECT_EQ(run_fatal_error(code, kMessage), static_cast<int>(code));
    EXPECT_EQ(recorder_.calls(), (std::vector<RecordedCall>{{GameFn::game_shutdown, {}},
                                                            {GameFn::puts, {kMessage}},
                                                            {GameFn::exit, {code}}}));
  }
}

TEST_F(FatalError, AnEntryWhileTheShutdownRunsSkipsTheShutdown) {
  // Enters fatal_error again from within the shutdown. If the shutdown were not skipped then, the
  // two would call each other without end.
  recorder_.fake(GameFn::game_shutdown, 0,
                 [](const RecordedCall&) { return fatal_error(7, kSecondMessage); });
  EXPECT_EQ(run_fatal_error(0, kMessage), 7);
  // The inner exit leaves both calls, so the first message is never printed and its code 0 gives
  // way to 7. Both messages are in the log, as each entry logs before anything else can end it.
  EXPECT_EQ(recorder_.calls(), (std::vector<RecordedCall>{{GameFn::game_shutdown, {}},
                                                          {GameFn::puts, {kSecondMessage}},
                                                          {GameFn::exit, {7}}}));
  EXPECT_EQ(log_count("game fatal: No world database\n"), 1u);
  EXPECT_EQ(log_count("game fatal: Sound driver stuck\n"), 1u);

  // A new program run starts with a first entry again.
  recorder_.fake(GameFn::game_shutdown, 0);
  recorder_.clear();
  rt_reset_machine();
  run_fatal_error(1, kMessage);
  EXPECT_EQ(recorder_.calls_of(GameFn::game_shutdown).size(), 1u);
}

TEST_F(FatalError, AQuitOfThePlayerIsLoggedAsAQuit) {
  wr8(kQuitting, 1);
  EXPECT_EQ(run_fatal_error(0, kMessage), 0);
  EXPECT_EQ(log_count("game quit: No world database\n"), 1u);
  EXPECT_EQ(log_count("game fatal:"), 0u);
  // Only the wording of the log changes; shutdown, print and exit still take place.
  EXPECT_EQ(recorder_.calls().size(), 3u);
}

namespace {

// A synthetic MERIX.OVL run by the program runner with the real start-up,
// `fatal_error`, `puts` and `exit`; `game_main` and `game_shutdown` (which
// prints a line) are fakes, which hold their entries through the runner's
// binding.
class FatalErrorRun : public ProgramRunTest {
 protected:
  void SetUp() override {
    ProgramRunTest::SetUp();
    recorder_.fake(GameFn::game_shutdown, 0,
                   [](const RecordedCall&) { return game_call<GameFn::puts>(kShutdownLine); });
  }

  // `game_main` lays out the texts and ends in `fatal_error`(code, message).
  void main_ends_in_fatal_error(std::uint32_t code) {
    // The code is captured by value, because the fake runs later, when this function has already
    // returned.
    recorder_.fake(GameFn::game_main, 0, [code](const RecordedCall&) {
      poke_text(kMessage, "Cannot open the world");
      poke_text(kSecondMessage, "Timer still hooked");
      poke_text(kShutdownLine, "shutting down");
      return fatal_error(code, kMessage);
    });
  }
};

}  // namespace

TEST_F(FatalErrorRun, TheLogHasTheMessageThenTheShutdownThenTheMessageAndTheStatusIsNotZero) {
  // Code 0 must still give status 1, so that a fatal end is not taken for success; other codes
  // pass through, 5 as 5.
  for (const auto& [code, status] : {std::pair{0u, 1}, std::pair{5u, 5}}) {
    main_ends_in_fatal_error(code);
    std::string told;
    EXPECT_EQ(run_program(told), status) << code;
    EXPECT_EQ(told, "merix: Cannot open the world\n");

    const std::string log = log_text();
    // Takes the last report, so that the lines of an earlier pass are not matched. Each search
    // below starts where the one before it found its text, which checks the order; a missing text
    // gives npos, and the searches after it then fail too.
    const std::size_t reported = log.rfind("game fatal: Cannot open the world\n");
    const std::size_t shutdown = log.find("shutting down", reported);
    const std::size_t printed = log.find("Cannot open the world", shutdown);
    const std::size_t ended = log.find("==== MERIX exit " + std::to_string(code) + "\n", printed);
    // The log keeps the game's own code, 0 in the first pass, although the status handed to the
    // caller is 1.
    EXPECT_NE(reported, std::string::npos);
    EXPECT_NE(shutdown, std::string::npos);
    EXPECT_NE(printed, std::string::npos);
    EXPECT_NE(ended, std::string::npos);
  }
  EXPECT_TRUE(boxes().empty());  // MX_HIDDEN is set for the tests
}

TEST_F(FatalErrorRun, WithoutMxHiddenTheBoxShowsTheMessage) {
  // Must come before the run. The box then gets the bare message, without the "merix: " that the
  // told text begins with.
  unset_env("MX_HIDDEN");
  main_ends_in_fatal_error(0);
  std::string told;
  EXPECT_EQ(run_program(told), 1);
  EXPECT_EQ(boxes(), std::vector<std::string>{"Cannot open the world"});
}

TEST_F(FatalErrorRun, AStopRoutineThatFailsEndsWithItsOwnCodeAfterOneShutdown) {
  main_ends_in_fatal_error(3);
  // Replaces the fake from SetUp. Its text is printed first, so the second error comes in the
  // middle of the shutdown.
  recorder_.fake(GameFn::game_shutdown, 0, [](const RecordedCall&) {
    game_call<GameFn::puts>(kShutdownLine);
    return fatal_error(9, kSecondMessage);
  });
  std::string told;
  EXPECT_EQ(run_program(told), 9);
  // The second entry must not start the shutdown again, though it still prints its message and
  // ends the program.
  EXPECT_EQ(recorder_.calls_of(GameFn::game_shutdown).size(), 1u);
  const std::string log = log_text();
  const std::size_t first = log.find("game fatal: Cannot open the world\n");
  const std::size_t second = log.find("game fatal: Timer still hooked\n", first);
  EXPECT_NE(first, std::string::npos);
  EXPECT_NE(second, std::string::npos);
  EXPECT_NE(log.find("Timer still hooked", second + 12), std::string::npos);
  EXPECT_NE(log.find("==== MERIX exit 9\n"), std::string::npos);
  // The caller is told the first message, the actual cause, even though the status 9 comes from
  // the second.
  EXPECT_EQ(told, "merix: Cannot open the world\n");
}
