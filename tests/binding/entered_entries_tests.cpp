/*
 * Enters game functions by name, from inside one another and by address, then checks the text that
 * lists which were entered. Fakes stand in for the bodies, since only the act of entering counts.
 * The list is compared as a string and as a file before the machine reset, which empties it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "game/all_bindings/bind_game_functions.h"
#include "game/registry/entered_entries.h"
#include "game/binding/game_function.h"
#include "runtime/machine/dispatch.h"
#include "runtime/machine/program.h"
#include "tests/support/guest_machine_test.h"

namespace {

void ignore_the_call() {}
void call_list_append() { game_call<GameFn::list_append>(); }

std::string file_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

using EnteredEntries = GuestMachineTest;

}  // namespace

TEST_F(EnteredEntries, EveryWayInIsMarkedOnceAndTheListIsSortedByAddress) {
  {
    ScopedGameFunction push(GameFn::list_push, &game_function<&call_list_append>);
    ScopedGameFunction append(GameFn::list_append, &game_function<&ignore_the_call>);
    ScopedGameFunction free_fn(GameFn::free, &game_function<&ignore_the_call>);
    ScopedGameFunction abs_fn(GameFn::abs, &game_function<&ignore_the_call>);
    ScopedGameFunction last(GameFn::build_displacement_table, &game_function<&ignore_the_call>);
    // The second call must add no second line for list_push or list_append.
    game_call<GameFn::list_push>();  // directly, and list_append from inside it
    game_call<GameFn::list_push>();
    game_call_address(0x4E8859u);  // through the map
    // Library routines, whose guest addresses are not known, and entries
    // bound again afterwards: the marks stay.
    game_call<GameFn::free>(0u);
    game_call<GameFn::abs>(0u);
    unbind_game_functions();
    bind_game_functions();
  }
  // Entries without a known address show as 00000000 and so come first; abs precedes free although
  // free was entered earlier.
  const std::string expected =
      "00000000 abs\n00000000 free\n0042B4C5 list_push\n0042B4FA list_append\n"
      "004E8859 build_displacement_table\n";
  EXPECT_EQ(entered_entries_text(), expected);

  // The process id keeps test processes running side by side from sharing the file.
  const std::string path = ::testing::TempDir() + "merix_entered_" + std::to_string(getpid());
  ASSERT_TRUE(write_entered_entries(path));
  EXPECT_EQ(file_text(path), expected);
  std::remove(path.c_str());

  rt_reset_machine();  // a new run
  EXPECT_EQ(entered_entries_text(), "");
}
