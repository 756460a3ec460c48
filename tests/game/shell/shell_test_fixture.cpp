/*
 * Installs the shell fakes after the base set-up and clears them before the base tear-down.
 */
#include "tests/game/shell/shell_test_fixture.h"

void ShellTest::SetUp() {
  GuestMachineTest::SetUp();
  install_shell_fakes(fakes_);
}

void ShellTest::TearDown() {
  fakes_.clear();
  GuestMachineTest::TearDown();
}
