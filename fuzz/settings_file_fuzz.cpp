// The game's settings file read through the key table into the settings
// variables. A bad line may end the game (its fatal error), but the reader
// may not write beside the directory buffers, and each directory it keeps
// ends inside its buffer in a colon or a backslash; a read that goes on to
// its end hands the installation directory to the resource layer once.
// Input: the file.
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "fuzz/game_machine.h"
#include "runtime/machine/function_table.h"
#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/records/resource_layout.h"
#include "game/shell/settings_table.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/shell/settings_key_table.h"

namespace {

// The reader's texts of the game's data: the folder variable, the path
// format and the open modes.
constexpr std::pair<std::uint32_t, const char*> kSettingsReaderTexts[] = {
    {0x4F0394, "CFGDR"}, {0x4F039A, "%s\\%s"}, {0x4F03A0, "r"}, {0x4F03A2, "r"}};

// The bytes between the switches and the first directory buffer, and the one
// between the second buffer and the next variable.
constexpr std::uint32_t kSettingsGapBefore = kVoices + 1;
constexpr std::uint32_t kSettingsGapAfter = kCd + kDirectoryBufferBytes;
constexpr std::uint8_t kSettingsGuard = 0xA5;

int g_handed_directories = 0;

void note_resource_directory(std::uint32_t path) {
  if (path != kInstallDirectoryText) fail("another directory handed on", path);
  ++g_handed_directories;
}

void set_up_image() {
  for (const auto& [address, text] : kSettingsReaderTexts) poke_text(address, text);
  poke_settings_key_table();
  poke_text(kPath, "C:\\");
  poke_text(kCd, "D:\\");
  for (std::uint32_t at = kSettingsGapBefore; at < kPath; ++at) wr8(at, kSettingsGuard);
  wr8(kSettingsGapAfter, kSettingsGuard);
}

void check_directory(std::uint32_t buffer) {
  std::uint32_t length = 0;
  while (length < kDirectoryBufferBytes && rd8(buffer + length) != 0) ++length;
  if (length == kDirectoryBufferBytes) fail("a directory without its end", buffer);
  const std::string directory = read_guest_text(buffer);
  if (directory.empty() || (directory.back() != ':' && directory.back() != '\\'))
    fail("a directory without its separator", buffer);
}

}  // namespace

FUZZ_TARGET(settings_file_fuzz)(const std::uint8_t* data, std::size_t size) {
  reset_game_machine();
  static const ScopedGameFunction resources(GameFn::set_resource_directory,
                                            &game_function<&note_resource_directory>);
  set_up_image();
  {
    std::ofstream file(game_cd_folder().parent_path() / "hd" / "MERIX.INI", std::ios::binary);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  g_handed_directories = 0;
  const bool went_on = ran_to_its_end([] { game_call<GameFn::read_config_file>(); });

  for (std::uint32_t at = kSettingsGapBefore; at < kPath; ++at)
    if (rd8(at) != kSettingsGuard) fail("a write before the directories", at);
  if (rd8(kSettingsGapAfter) != kSettingsGuard) fail("a write after the directories", kSettingsGapAfter);
  check_directory(kPath);
  check_directory(kCd);
  if (went_on && g_handed_directories != 1)
    fail("the directory was not handed on once", static_cast<std::uint32_t>(g_handed_directories));
  return 0;
}
