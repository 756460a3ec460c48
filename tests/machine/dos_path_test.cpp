/*
 * Sets up and clears away the game root that the DOS path tests share, and raises int 21h for
 * them. Each test gets empty hd and cd folders and a reset DOS state; the helpers then make host
 * files or load registers and call the service.
 */
#include "tests/machine/dos_path_test.h"

#include <algorithm>
#include <fstream>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/dos_file_state.h"
#include "runtime/machine/dos_services.h"

void use_as_game_root(const TemporaryFolder& root) {
  g_game_root = root.path().string();
  std::filesystem::create_directories(root / "hd");
  std::filesystem::create_directories(root / "cd");
  rt_dos_reset();
}

void DosPathTest::SetUp() {
  GuestMachineTest::SetUp();
  use_as_game_root(root_);
}

void DosPathTest::TearDown() {
  // This comes before the base class clears up, and before root_ goes with the fixture.
  rt_dos_reset();  // closes the host files a test left open
  GuestMachineTest::TearDown();
}

void DosPathTest::make_file(std::string_view relative, std::string_view content) const {
  const std::filesystem::path path = host(relative);
  // An ofstream makes no folders and would fail without a word.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

void DosPathTest::make_folder(std::string_view relative) const {
  std::filesystem::create_directories(host(relative));
}

std::vector<std::string> DosPathTest::names_in(std::string_view relative) const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(host(relative)))
    names.push_back(entry.path().filename().string());
  // A directory iterator promises no order.
  std::sort(names.begin(), names.end());
  return names;
}

void DosPathTest::int21(std::uint16_t ax) {
  // Only AX changes, so marks a test puts in the upper half survive until the call.
  set_low_word(g_cpu.eax, ax);
  rt_int21_dos();
}

void DosPathTest::int21_with_path(std::uint16_t ax, std::string_view path) {
  poke_text(kPathArgument, path);
  g_cpu.edx = kPathArgument;
  int21(ax);
}

void DosPathTest::expect_error(std::uint16_t code) {
  EXPECT_EQ(g_cpu.CF, 1u);
  EXPECT_EQ(g_cpu.eax & 0xFFFF, code);
}
