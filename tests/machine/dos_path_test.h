// A guest machine whose game root is a fresh temporary folder holding `hd`
// (drive C:) and `cd` (drive D:), with int 21h raised as game code raises it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/guest_machine_test.h"
#include "tests/support/temporary_folder.h"

// Makes `root` the game root of the DOS drives, holding `hd` (drive C:) and
// `cd` (drive D:), with no file open on them.
void use_as_game_root(const TemporaryFolder& root);

class DosPathTest : public GuestMachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A file or folder below the game root, with the folders above it.
  void make_file(std::string_view relative, std::string_view content = "") const;
  void make_folder(std::string_view relative) const;
  std::filesystem::path host(std::string_view relative) const { return root_ / relative; }
  // The names in a folder below the game root, sorted.
  std::vector<std::string> names_in(std::string_view relative) const;

 public:
  // AX set, the other registers as the test left them.
  static void int21(std::uint16_t ax);
  // The same with a path argument at DS:EDX.
  static void int21_with_path(std::uint16_t ax, std::string_view path);
  static void expect_error(std::uint16_t code);

  static constexpr std::uint32_t kPathArgument = 0x20000;

 private:
  TemporaryFolder root_{"dos_path"};
};
