#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/startup.h"
#include "runtime/machine/dos_file_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/crt/crt_test.h"
#include "tests/support/le_image_builder.h"

namespace {

std::vector<std::string> g_calls;

void note_screen_root() { g_calls.push_back("init_screen_root"); }
void note_beam_effect() { g_calls.push_back("beam_effect_static_init"); }
void note_world() { g_calls.push_back("world_static_init"); }
void note_travel_record() { g_calls.push_back("travel_record_startup"); }

// Stand-ins at known guest addresses for an exit routine and a destructor.
constexpr std::uint32_t kExitRoutine = 0x4142C8;  // sprite_get_flags
constexpr std::uint32_t kDestructor = 0x4142A8;   // sprite_get_script_pos
constexpr std::uint32_t kRecords = 0x50000;

void note_exit_routine() { g_calls.push_back("exit routine"); }
void note_destructor(std::uint32_t object) {
  g_calls.push_back("destructor " + std::to_string(object));
}

// Registers an exit routine and two static-destructor records (the second
// never constructed), then returns 7.
std::uint32_t main_that_returns() {
  g_calls.push_back("game_main");
  game_call<GameFn::atexit>(kExitRoutine);
  poke_words(kRecords, {0, kDestructor, 1, 0x1111});
  poke_words(kRecords + 16, {0, kDestructor, 0, 0x2222});
  game_call<GameFn::cxx_register_static_dtors>(kRecords);
  game_call<GameFn::cxx_register_static_dtors>(kRecords + 16);
  return 7;
}

// Writes a file through the streams and leaves with exit code 3.
void main_that_writes_a_file() {
  g_calls.push_back("game_main");
  poke_text(0x60000, "C:\\SAVE\\OUT.TXT");
  poke_text(0x60100, "w");
  poke_text(0x60200, "%s %d\n");
  poke_text(0x60300, "score");
  const std::uint32_t stream = game_call<GameFn::fopen>(0x60000u, 0x60100u);
  game_call<GameFn::fprintf>(stream, 0x60200u, 0x60300u, 42u);
  game_call<GameFn::fprintf>(stream, 0x60200u, 0x60300u, 43u);
  game_call<GameFn::exit>(3u);  // the stream is left open: exit writes it
}

class CrtStartup : public CrtTest {
 protected:
  void SetUp() override {
    CrtTest::SetUp();
    g_calls.clear();
  }
  ScopedGameFunction screen_root_{GameFn::init_screen_root, &game_function<&note_screen_root>};
  ScopedGameFunction beam_effect_{GameFn::beam_effect_static_init,
                                  &game_function<&note_beam_effect>};
  ScopedGameFunction world_{GameFn::world_static_init, &game_function<&note_world>};
  ScopedGameFunction travel_{GameFn::travel_record_startup,
                             &game_function<&note_travel_record>};
};

}  // namespace

TEST_F(CrtStartup, RunsInitialisersInAddressOrderThenMainThenExitsWithItsResult) {
  ScopedGameFunction main_fn(GameFn::game_main, &game_function<&main_that_returns>);
  ScopedGameFunction exit_routine(GameFn::sprite_get_flags, &game_function<&note_exit_routine>);
  ScopedGameFunction destructor(GameFn::sprite_get_script_pos, &game_function<&note_destructor>);
  try {
    game_call<GameFn::program_start>();
    FAIL() << "the start-up returned";
  } catch (const GuestProgramExit& exit) {
    EXPECT_EQ(exit.code, 7);
  }
  const std::vector<std::string> expected = {
      "init_screen_root", "beam_effect_static_init", "world_static_init",
      "travel_record_startup", "game_main", "exit routine", "destructor 4369"};
  EXPECT_EQ(g_calls, expected);
  EXPECT_EQ(rd32(kStaticDestructorList), 0u);
}

TEST_F(CrtStartup, TheExecutablesEntryRunsTheStartUpThroughToAWrittenFileAndTheExitCode) {
  build_le_image(minimal_game_executable(0x123)).write(host("hd/MERIX.OVL").string());
  make_folder("hd/save");
  ScopedGameFunction main_fn(GameFn::game_main, &game_function<&main_that_writes_a_file>);

  EXPECT_EQ(rt_run_program("MERIX", ""), 3);
  EXPECT_EQ(host_file("hd/save/OUT.TXT"), "score 42\r\nscore 43\r\n");
  EXPECT_EQ(g_calls.size(), 5u);
  EXPECT_EQ(log_count("loaded MERIX: entry 00410123"), 1u);
}
