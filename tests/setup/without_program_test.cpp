// A setup linked without the game program.
#include <gtest/gtest.h>

#include "setup/core/carried_program.h"
#include "setup/core/install.h"
#include "tests/setup/support/game_disc.h"
#include "tests/setup/support/log_capture.h"
#include "tests/setup/support/temp_folder.h"

TEST(WithoutProgram, InstallingStopsBeforeTouchingAnything) {
  EXPECT_FALSE(prebuilt_available());
  EXPECT_TRUE(carried_game_program().empty());
  TemporaryFolder temp;
  write_game_disc_folder(temp / "disc", false);
  LogCapture log;
  SetupOptions options{(temp / "disc").string(), (temp / "install").string(), false, false};
  EXPECT_FALSE(do_install(options, nullptr));
  EXPECT_EQ(log.lines().back(), "ERROR: this setup does not contain the game executable");
  EXPECT_FALSE(std::filesystem::exists(temp / "install"));
}
