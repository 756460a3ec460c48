// A guest machine for the settings file: drives C: and D: in a temporary game
// root, the library, the shell service fakes, and a small image of what the
// game's data holds for the file: the key table (settings_key_table.h), and
// texts of the test's own at the guest addresses of the formats, modes,
// header and messages. `set_resource_directory` notes what it is handed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/game/crt/crt_test.h"
#include "tests/game/shell/settings_key_table.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

using Prints = std::vector<std::vector<std::uint32_t>>;

struct HandedDirectory {
  std::uint32_t address;
  std::string text;
  friend bool operator==(const HandedDirectory&, const HandedDirectory&) = default;
};

class SettingsTest : public CrtTest {
 protected:
  explicit SettingsTest(LibraryStart start = LibraryStart::done) : CrtTest(start) {}
  void SetUp() override;
  void TearDown() override;

  // A settings file in the installation's root.
  void put_settings(std::string_view text, std::string_view name = "MERIX.INI") const;
  // The bytes of the file of that name in the installation's root.
  std::string settings_text(std::string_view name = "MERIX.INI") const;

  static void read_settings();
  static void write_settings();

  // The values of the installation's default file in the variables.
  static void set_default_values();
  // Values no key gives in every variable.
  static void clear_variables();
  // Every variable's value: a byte for a switch, a word for a number or
  // choice, the text for a directory.
  static std::vector<std::string> variable_values();
  // The file's header text (at most 47 characters).
  static void set_header(std::string_view text);

  // The guest address of a key's name text in the table.
  static std::uint32_t key_name(std::uint32_t index);

  GameFunctionFakes fakes_;
};

// What `set_resource_directory` was handed, call by call.
extern std::vector<HandedDirectory> g_handed_directories;
