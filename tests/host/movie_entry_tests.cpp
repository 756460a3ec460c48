/*
 * Checks the hook that stands before the game's movie player and switches the video mode for the
 * length of one call. A fake player takes the real one's place and notes the mode, name and stack
 * it finds; the tests compare that record with the options file and with the state after the call.
 * One test calls the hook directly over a table of options, the other reaches it through the
 * player's address, as an indirect call does.
 */
#include "runtime/host/movie_entry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/binding/game_function.h"
#include "game/records/movie_video_mode.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/host/options_test.h"

namespace {

constexpr std::uint32_t kMoviePlayEntry = 0x41A1C6;
constexpr std::uint32_t kMovieName = 0x00300000;
// Where the intro's call of the movie player returns to.
constexpr std::uint32_t kCallerReturn = 0x4139A0;

// What the game's own movie player found.
struct MoviePlayerCall {
  int calls = 0;
  // No case expects this mode, so a player that was never reached shows up as a mismatch.
  std::uint32_t mode = 0xFFFFFFFF;
  std::uint32_t name = 0;
  std::uint32_t return_address = 0;
  std::uint32_t esp = 0;
};
MoviePlayerCall g_player;

// Runs in the middle of the hook's call, the only moment when the changed mode can be seen. The
// top of the guest stack then holds the return address. The result 1 lets the tests check that the
// hook passes the player's answer on.
std::uint32_t play_movie(std::uint32_t name) {
  g_player = {g_player.calls + 1, kMovieVideoMode.get(), name, rd32(g_cpu.esp), g_cpu.esp};
  return 1;
}

class MovieEntry : public OptionsTest {
 protected:
  void SetUp() override {
    OptionsTest::SetUp();
    load();
    // The record is a global and would otherwise carry its call count over from an earlier test.
    g_player = MoviePlayerCall{};
    poke_text(kMovieName, "INTRO1.MOV");
    fakes_.install(GameFn::N_movie_play, &game_function<&play_movie>);
  }

  // Only writes the file and does not load it, so a changed mode shows that the hook reads the
  // options itself at the call.
  void write_game_options(const std::string& lines) { write_options("[game]\r\n" + lines); }

  GameFunctionFakes fakes_;
};

struct MovieCase {
  const char* name;
  const char* options;  // the [game] lines
  std::uint32_t mode_before;
  std::uint32_t mode_seen;  // by the game's movie player; afterwards the mode is as before
};

TEST_F(MovieEntry, PlaysSmallMoviesInA320x200ModeChosenByTheOptionsReadAtEachCall) {
  const MovieCase cases[] = {
      {"256 colours", "FullMovies=1\r\nMovieColors=8\r\n", 1, 0},
      {"16-bit colour", "FullMovies=1\r\nMovieColors=16\r\n", 1, 4},
      {"15 counts as 16-bit", "FullMovies=1\r\nMovieColors=15\r\n", 1, 4},
      {"14 counts as 256 colours", "FullMovies=1\r\nMovieColors=14\r\n", 1, 0},
      {"colours above 16 are 16", "FullMovies=1\r\nMovieColors=99\r\n", 1, 4},
      {"colours below 8 are 8", "FullMovies=1\r\nMovieColors=2\r\n", 1, 0},
      {"no keys: full movies in 16-bit colour", "", 1, 4},
      {"FullMovies above 1 is 1", "FullMovies=7\r\nMovieColors=8\r\n", 1, 0},
      {"full movies off", "FullMovies=0\r\nMovieColors=8\r\n", 1, 1},
      {"the game's mode 0 stays", "FullMovies=1\r\nMovieColors=16\r\n", 0, 0},
      {"the game's mode 4 stays", "FullMovies=1\r\nMovieColors=8\r\n", 4, 4},
      {"an unknown mode stays", "FullMovies=1\r\nMovieColors=8\r\n", 2, 2},
  };
  for (const MovieCase& c : cases) {
    SCOPED_TRACE(c.name);
    write_game_options(c.options);
    // Mode 1 is the one the hook replaces, by 0 for 256 colours or 4 for 16-bit colour; 0, 2 and 4
    // must reach the player unchanged.
    kMovieVideoMode.set(c.mode_before);
    const std::uint32_t esp_before = g_cpu.esp;

    const std::uint32_t result =
        game_call_returning_to<GameFn::rt_hook_movie_play>(kCallerReturn, kMovieName);

    EXPECT_EQ(g_player.mode, c.mode_seen);
    EXPECT_EQ(g_player.name, kMovieName);
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(kMovieVideoMode.get(), c.mode_before);
    EXPECT_EQ(g_cpu.esp, esp_before);
  }
  // The count runs over the whole table, so it catches a case where the player was called twice or
  // not at all.
  EXPECT_EQ(g_player.calls, static_cast<int>(std::size(cases)));
}

TEST_F(MovieEntry, TheGamesPlayerFindsTheStackOfAnIndirectCallAsItsCallerLeftIt) {
  write_game_options("FullMovies=1\r\nMovieColors=8\r\n");
  kMovieVideoMode.set(kMovieMode640x480);
  const std::uint32_t esp_before = g_cpu.esp;

  game_call_address_from(kCallerReturn, kCallerReturn, kMoviePlayEntry, kMovieName);

  EXPECT_EQ(g_player.calls, 1);
  EXPECT_EQ(g_player.mode, kMovieMode320x200);
  EXPECT_EQ(g_player.return_address, kCallerReturn);
  // The caller pushed the four-byte name and a four-byte return address; 8 bytes exactly means the
  // hook left nothing of its own on the stack.
  EXPECT_EQ(g_player.esp, esp_before - 8);
  EXPECT_EQ(g_cpu.esp, esp_before);
  EXPECT_EQ(kMovieVideoMode.get(), kMovieMode640x480);
}

}  // namespace
