// A runtime whose options file lives in a fresh folder of the test's own, and
// whose menu commands reach a recorder in place of the window.
#pragma once

#include <string>
#include <vector>

#include "tests/support/guest_machine_test.h"
#include "tests/support/temporary_folder.h"

class OptionsTest : public GuestMachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string options_path() const { return (folder_ / "merix_pc.ini").string(); }
  void write_options(const std::string& text) const;
  std::string read_options() const;
  // Writes the file (when text is given) and loads the options from it.
  void load(const char* text = nullptr);

  TemporaryFolder folder_{"options"};

 public:
  // What the menu commands and the strip asked of the window, in order
  // ("present", "show again", "size 640x480", "fullscreen 0", "title Velmora", "box <title>: <text>").
  static std::vector<std::string> window_calls;
};
