/*
 * Runs the library's start-up from its entry to program exit and checks what happens in which
 * order. The fixture replaces six initialisers with functions that append their names to g_calls,
 * and each test binds its own game_main. The start-up ends in a GuestProgramExit, which
 * run_start_up turns into an exit code; the last test goes through rt_run_program instead,
 * starting from an executable file. Exit routines, static destructors and open streams are then
 * judged by g_calls, the log and the written files.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/startup.h"
#include "game/crt/stream_records.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/dos_file_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/crt/crt_test.h"
#include "tests/support/le_image_builder.h"

namespace {

// Shared by the recording functions and the tests; it outlives a single test, so SetUp empties it.
std::vector<std::string> g_calls;

void note_mouse_data_pointer() { g_calls.push_back("store_mouse_data_pointer"); }
void note_screen_root() { g_calls.push_back("init_screen_root"); }
void note_beam_effect() { g_calls.push_back("beam_effect_static_init"); }
void note_world() { g_calls.push_back("world_static_init"); }
void note_map_view_origin() { g_calls.push_back("map_view_origin_init"); }
void note_travel_record() { g_calls.push_back("travel_record_startup"); }

// Stand-ins at known guest addresses for an exit routine and a destructor.
constexpr std::uint32_t kExitRoutine = 0x4142C8;  // sprite_get_flags
constexpr std::uint32_t kDestructor = 0x4142A8;   // sprite_get_script_pos
constexpr std::uint32_t kRecords = 0x50000;
constexpr std::uint32_t kNoRoutine = 0x4F08C5;  // a text in the game's data

void note_exit_routine() { g_calls.push_back("exit routine"); }
void note_destructor(std::uint32_t object) {
  // The object word is written in decimal, so 0x1111 appears as "destructor 4369" and 0x2222 as
  // "destructor 8738".
  g_calls.push_back("destructor " + std::to_string(object));
}

// Registers an exit routine and two static-destructor records (the second
// never constructed), then returns 7.
std::uint32_t main_that_returns() {
  g_calls.push_back("game_main");
  game_call<GameFn::atexit>(kExitRoutine);
  // A record is four words, 16 bytes. The second names the destructor, the third is nonzero once
  // the object is constructed, and the fourth is what the destructor receives.
  poke_words(kRecords, {0, kDestructor, 1, 0x1111});
  poke_words(kRecords + 16, {0, kDestructor, 0, 0x2222});
  game_call<GameFn::cxx_register_static_dtors>(kRecords);
  game_call<GameFn::cxx_register_static_dtors>(kRecords + 16);
  return 7;
}

// Registers a record whose routine word names no function, then one whose
// routine is known.
std::uint32_t main_with_a_record_of_no_routine() {
  poke_words(kRecords, {0, kNoRoutine, 1, 0x1111});
  poke_words(kRecords + 16, {0, kDestructor, 1, 0x2222});
  // The record with the known destructor is registered first and the one naming kNoRoutine last.
  game_call<GameFn::cxx_register_static_dtors>(kRecords + 16);
  game_call<GameFn::cxx_register_static_dtors>(kRecords);
  return 0;
}

// Writes to the standard streams and notes the segments that the library's
// data segment routine loads.
std::uint32_t main_that_uses_the_standard_streams() {
  game_call<GameFn::fputs>(0x60000u, kStandardErrorStream);
  game_call<GameFn::puts>(0x60100u);
  // Both registers get a selector other than the one the start-up saw, so the restore has
  // something to undo.
  rt_load_segment(SegmentRegister::ds, 0x24);
  rt_load_segment(SegmentRegister::es, 0x24);
  game_call<GameFn::restore_data_segment>();
  // std::to_string writes decimal: the 0x18 loaded before the start-up reads as 24, while an
  // unrestored 0x24 would read as 36.
  g_calls.push_back("ds " + std::to_string(g_cpu.ds) + " es " + std::to_string(g_cpu.es));
  return 0;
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

// Runs the library's start-up with the game's main as the test set it; the
// exit code.
int run_start_up() {
  try {
    // A normal return from program_start is a failure, since the program has to end through the
    // exception that carries its exit code.
    game_call<GameFn::program_start>();
  } catch (const GuestProgramExit& exit) {
    return exit.code;
  }
  ADD_FAILURE() << "the start-up returned";
  return -1;
}

class CrtStartup : public CrtTest {
 protected:
  // The base fixture is told not to start the library, because the start-up is what these tests
  // run themselves.
  CrtStartup() : CrtTest(LibraryStart::not_yet) {}
  void SetUp() override {
    CrtTest::SetUp();
    g_calls.clear();
  }
  // These bindings are members, so they are in place before the test body runs and are undone when
  // the fixture is destroyed.
  ScopedGameFunction mouse_data_{GameFn::store_mouse_data_pointer,
                                 &game_function<&note_mouse_data_pointer>};
  ScopedGameFunction screen_root_{GameFn::init_screen_root, &game_function<&note_screen_root>};
  ScopedGameFunction beam_effect_{GameFn::beam_effect_static_init,
                                  &game_function<&note_beam_effect>};
  ScopedGameFunction world_{GameFn::world_static_init, &game_function<&note_world>};
  ScopedGameFunction map_view_origin_{GameFn::map_view_origin_init,
                                      &game_function<&note_map_view_origin>};
  ScopedGameFunction travel_{GameFn::travel_record_startup,
                             &game_function<&note_travel_record>};
};

}  // namespace

TEST_F(CrtStartup, RunsInitialisersInAddressOrderThenMainThenExitsWithItsResult) {
  ScopedGameFunction main_fn(GameFn::game_main, &game_function<&main_that_returns>);
  ScopedGameFunction exit_routine(GameFn::sprite_get_flags, &game_function<&note_exit_routine>);
  ScopedGameFunction destructor(GameFn::sprite_get_script_pos, &game_function<&note_destructor>);
  // The value returned by game_main becomes the exit code, just as if main had called exit with
  // it.
  EXPECT_EQ(run_start_up(), 7);
  // The registered exit routine runs before the static destructor. The second record adds no
  // entry, as its constructed word is 0.
  const std::vector<std::string> expected = {
      "store_mouse_data_pointer", "init_screen_root", "beam_effect_static_init",
      "world_static_init", "map_view_origin_init", "travel_record_startup", "game_main",
      "exit routine",
      "destructor 4369"};
  EXPECT_EQ(g_calls, expected);
  // Exit leaves the list of static destructors empty.
  EXPECT_EQ(rd32(kStaticDestructorList), 0u);
}

TEST_F(CrtStartup, ExitSkipsAStaticDestructorWhoseRoutineIsNoKnownFunction) {
  ScopedGameFunction main_fn(GameFn::game_main, &game_function<&main_with_a_record_of_no_routine>);
  ScopedGameFunction destructor(GameFn::sprite_get_script_pos, &game_function<&note_destructor>);
  EXPECT_EQ(run_start_up(), 0);
  // The unknown routine costs its own record alone: the other destructor still runs and the exit
  // code stays 0.
  EXPECT_EQ(g_calls.back(), "destructor 8738");
  EXPECT_EQ(log_count("exit: static destructor record 00050000 names 004f08c5, no known "
                      "function; skipped\n"),
            1u);
}

TEST_F(CrtStartup, OpensTheStandardStreamsAndNotesTheDataSegmentBeforeMain) {
  // The texts are placed before the start-up, at the addresses main_that_uses_the_standard_streams
  // passes to fputs and puts.
  poke_text(0x60000, "disc missing\n");
  poke_text(0x60100, "banner");
  // The start-up notes this selector, and restore_data_segment later loads it into ds and es.
  rt_load_segment(SegmentRegister::ds, 0x18);
  ScopedGameFunction main_fn(GameFn::game_main,
                             &game_function<&main_that_uses_the_standard_streams>);
  EXPECT_EQ(run_start_up(), 0);
  EXPECT_EQ(log_count("disc missing"), 1u);
  EXPECT_EQ(log_count("banner"), 1u);
  EXPECT_EQ(g_calls.back(), "ds 24 es 24");
}

TEST_F(CrtStartup, TheExecutablesEntryRunsTheStartUpThroughToAWrittenFileAndTheExitCode) {
  build_le_image(minimal_game_executable(0x123)).write(host("hd/MERIX.OVL").string());
  // Opening a file for writing creates the file but not its folder. The guest's C:\SAVE is this
  // folder, in spite of the different case.
  make_folder("hd/save");
  // The runner binds the real `game_main` under this fake, which holds.
  ScopedGameFunction main_fn(GameFn::game_main, &game_function<&main_that_writes_a_file>);

  EXPECT_EQ(rt_run_program("MERIX", ""), 3);
  // Both lines were still in an open stream when exit was called, so their presence shows that
  // exit flushes it. The stream is in text mode, hence CR LF.
  EXPECT_EQ(host_file("hd/save/OUT.TXT"), "score 42\r\nscore 43\r\n");
  // Six initialisers and game_main.
  EXPECT_EQ(g_calls.size(), 7u);
  // The 0x123 handed to the builder is the low part of the logged entry address.
  EXPECT_EQ(log_count("loaded MERIX: entry 00410123"), 1u);
}
