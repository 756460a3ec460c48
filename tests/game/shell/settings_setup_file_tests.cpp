#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/core/game_files.h"
#include "tests/game/shell/settings_test.h"

using SettingsFromSetup = SettingsTest;

TEST_F(SettingsFromSetup, DefaultFileSetsTheDefaultsAndIsWrittenBackByteForByte) {
  const std::string installed(default_settings_text());
  put_settings(installed, "merix.ini");
  set_header(installed.substr(0, installed.find("\r\n")) + "\n");
  clear_variables();

  read_settings();
  const std::vector<std::string> read = variable_values();
  set_default_values();
  EXPECT_EQ(read, variable_values());
  EXPECT_EQ(g_handed_directories, (std::vector<HandedDirectory>{{kPath, "C:\\"}}));

  // The file written in place of the earlier one keeps its name: it goes over
  // it in one step.
  write_settings();
  EXPECT_EQ(names_in("hd"), (std::vector<std::string>{"merix.ini"}));
  EXPECT_EQ(settings_text("merix.ini"), installed);
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}
