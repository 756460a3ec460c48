// The program runner over a synthetic MERIX.OVL in a temporary game root,
// for tests of how the game ends: the real start-up runs with the static
// initialisers faked by the recorder, and error boxes are recorded instead
// of shown. A test fakes `game_main` (and whatever else it needs) with
// `recorder_` before it runs the program; the fakes hold their entries through
// the runner's binding.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "game/registry/registry.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/support/guest_machine_test.h"
#include "tests/support/temporary_folder.h"

class ProgramRunTest : public GuestMachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A path below the game root, which holds `hd` with the program.
  std::filesystem::path host(std::string_view relative) const { return root_.path() / relative; }
  // Runs the program: its exit status, with what it wrote to stderr.
  static int run_program(std::string& told);
  // The messages of the error boxes shown since the test began.
  static const std::vector<std::string>& boxes();
  // Whether `function` is one of the static initialisers that the start-up
  // calls before `game_main`.
  static bool is_static_initialiser(GameFn function);

  GameCallRecorder recorder_;

 private:
  TemporaryFolder root_{"merix_program_run"};
};
