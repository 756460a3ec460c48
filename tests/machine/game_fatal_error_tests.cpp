#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/game_fatal_error.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"
#include "runtime/machine/program.h"
#include "tests/support/guest_machine_test.h"

namespace {

std::vector<std::string> g_boxes;

int record_box(std::uint32_t, const char* title, const char* message, SDL_Window*) {
  g_boxes.push_back(std::string(title) + ": " + message);
  return 0;
}

constexpr std::uint32_t kFirst = 0x9000;
constexpr std::uint32_t kSecond = 0x9100;
constexpr std::uint32_t kEmpty = 0x9200;

void report_empty_message() { rt_game_fatal_error(kEmpty, false); }
void call_writer() { game_call<GameFn::write_config_file>(); }

// The game's fatal errors as the runtime takes them; the user is told through
// a recording box, MX_HIDDEN removed unless a test sets it.
class GameFatalError : public GuestMachineTest {
 protected:
  void SetUp() override {
    GuestMachineTest::SetUp();
    unset_env("MX_HIDDEN");
    g_boxes.clear();
    set_error_box_function(&record_box);
    poke_text(kFirst, "Cannot open MAP.DAT");
    poke_text(kSecond, "Timer still installed");
  }
  void TearDown() override {
    set_error_box_function(nullptr);
    GuestMachineTest::TearDown();
  }

  // The status and what the user was told on stderr.
  int status_telling(int exit_code, std::string& stderr_text) {
    ::testing::internal::CaptureStderr();
    const int status = rt_program_exit_status(exit_code);
    stderr_text = ::testing::internal::GetCapturedStderr();
    return status;
  }
};

}  // namespace

TEST_F(GameFatalError, EveryReportIsLoggedAtOnceAndTheFirstIsToldAtTheEnd) {
  EXPECT_TRUE(rt_game_fatal_error(kFirst, false));
  EXPECT_NE(log_text().find("game fatal: Cannot open MAP.DAT\n"), std::string::npos);
  EXPECT_FALSE(rt_game_fatal_error(kSecond, false));
  EXPECT_NE(log_text().find("game fatal: Timer still installed\n"), std::string::npos);
  EXPECT_TRUE(g_boxes.empty());

  std::string told;
  EXPECT_EQ(status_telling(3, told), 3);
  EXPECT_EQ(told, "merix: Cannot open MAP.DAT\n");
  EXPECT_EQ(g_boxes, std::vector<std::string>{"Velmora: Cannot open MAP.DAT"});
}

// A game that waits for a key after its report tells the user at once; the
// end tells nothing more. Before a report, or after a quit, nothing is told.
TEST_F(GameFatalError, AReportToldBeforeTheEndIsNotToldAgain) {
  ::testing::internal::CaptureStderr();
  rt_tell_user_of_game_fatal_error();
  EXPECT_TRUE(rt_game_fatal_error(kFirst, false));
  rt_tell_user_of_game_fatal_error();
  rt_tell_user_of_game_fatal_error();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "merix: Cannot open MAP.DAT\n");
  EXPECT_EQ(g_boxes, std::vector<std::string>{"Velmora: Cannot open MAP.DAT"});

  std::string told;
  EXPECT_EQ(status_telling(0, told), 1);
  EXPECT_EQ(told, "");
  EXPECT_EQ(g_boxes.size(), 1u);

  rt_reset_machine();
  g_boxes.clear();
  EXPECT_TRUE(rt_game_fatal_error(kFirst, true));
  rt_tell_user_of_game_fatal_error();
  EXPECT_TRUE(g_boxes.empty());
}

TEST_F(GameFatalError, TheStatusIsTheCodeAndNeverZeroAfterAFatalError) {
  struct Case {
    bool reported, quitting;
    int code, status;
    bool told;
  };
  for (const Case& c : {Case{true, false, 0, 1, true}, Case{true, false, 5, 5, true},
                        Case{true, false, 255, 255, true}, Case{false, false, 0, 0, false},
                        Case{false, false, 7, 7, false}, Case{true, true, 0, 0, false}}) {
    rt_reset_machine();
    g_boxes.clear();
    if (c.reported) rt_game_fatal_error(kFirst, c.quitting);
    std::string told;
    EXPECT_EQ(status_telling(c.code, told), c.status) << c.code;
    EXPECT_EQ(told.empty(), !c.told) << c.code;
    EXPECT_EQ(g_boxes.size(), c.told ? 1u : 0u) << c.code;
  }
  EXPECT_EQ(log_count("game quit: Cannot open MAP.DAT\n"), 1u);
}

TEST_F(GameFatalError, NoBoxWhenHidden) {
  set_env("MX_HIDDEN", "1");
  rt_game_fatal_error(kFirst, false);
  std::string told;
  EXPECT_EQ(status_telling(0, told), 1);
  EXPECT_EQ(told, "merix: Cannot open MAP.DAT\n");
  EXPECT_TRUE(g_boxes.empty());
}

TEST_F(GameFatalError, TheMachineResetForgetsTheReport) {
  rt_game_fatal_error(kFirst, false);
  rt_reset_machine();
  EXPECT_EQ(rt_program_exit_status(0), 0);
  EXPECT_TRUE(rt_game_fatal_error(kSecond, false));
}

TEST_F(GameFatalError, TheMessageIsReadWithABound) {
  poke_text(kFirst, std::string(2000, 'x'));
  rt_game_fatal_error(kFirst, false);
  EXPECT_NE(log_text().find("game fatal: " + std::string(1023, 'x') + "\n"), std::string::npos);

  // No NUL before the end of the guest space.
  for (std::uint32_t at = 0xFFFFFFFC; at != 0; ++at) wr8(at, 'e');
  rt_game_fatal_error(0xFFFFFFFC, false);
  EXPECT_NE(log_text().find("game fatal: eeee\n"), std::string::npos);
}

TEST_F(GameFatalError, AnEmptyMessageSaysSoAndNamesTheFunctionsThatReportedIt) {
  ScopedGameFunction writer(GameFn::write_config_file, &game_function<&report_empty_message>);
  ScopedGameFunction reader(GameFn::read_config_file, &game_function<&call_writer>);
  game_call<GameFn::read_config_file>();
  const std::string told_of =
      "the game stopped with a fatal error that has no message, in write_config_file <- "
      "read_config_file";
  EXPECT_NE(log_text().find("game fatal: " + told_of + "\n"), std::string::npos);
  // The log tells where it came from, as for every fatal error of the game.
  char functions[96];
  std::snprintf(functions, sizeof functions, "  fatal game functions: %08x write_config_file %08x "
                "read_config_file\n", game_function_info(GameFn::write_config_file).guest_address,
                game_function_info(GameFn::read_config_file).guest_address);
  EXPECT_NE(log_text().find(told_of + "\n  fatal backtrace:"), std::string::npos) << log_text();
  EXPECT_NE(log_text().find(functions), std::string::npos) << log_text();
  std::string told;
  EXPECT_EQ(status_telling(1, told), 1);
  EXPECT_EQ(told, "merix: " + told_of + "\n");

  // Outside any game function, and a quit, which tells nobody anything.
  rt_reset_machine();
  rt_game_fatal_error(kEmpty, true);
  rt_game_fatal_error(kEmpty, false);
  EXPECT_NE(log_text().find("game quit: the player quit the game\n"), std::string::npos);
  EXPECT_NE(log_text().find("game fatal: the game stopped with a fatal error that has no message\n"),
            std::string::npos);
}

// A quit is no error: its log line says where the player quit, names no game
// function and has no backtrace; the machine reset forgets the place.
void report_empty_quit() { rt_game_fatal_error(kEmpty, true); }

TEST_F(GameFatalError, AQuitWithAnEmptyMessageSaysWhereThePlayerQuit) {
  ScopedGameFunction writer(GameFn::write_config_file, &game_function<&report_empty_quit>);
  rt_note_player_quit("the debug monitor");
  game_call<GameFn::write_config_file>();
  EXPECT_EQ(log_count("game quit: the player quit the game from the debug monitor\n"), 1u);
  EXPECT_EQ(log_count("backtrace"), 0u);
  rt_reset_machine();
  game_call<GameFn::write_config_file>();
  EXPECT_EQ(log_count("game quit: the player quit the game\n"), 1u);
}
