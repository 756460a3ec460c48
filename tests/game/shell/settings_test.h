// A guest machine for the settings file: drives C: and D: in a temporary game
// root, the library, the shell service fakes, and a small image of what the
// game's data holds for the file: its plain name "MERIX.INI", the key table of
// the 18 keys with their kinds and variables, the two choice lists, and texts
// of the test's own at the guest addresses of the formats, modes, header and
// messages. `set_resource_directory` notes what it is handed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/game/crt/crt_test.h"
#include "tests/game/support/game_function_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

// The variables the keys set.
inline constexpr std::uint32_t kAudio = 0x589554;
inline constexpr std::uint32_t kPort = 0x502AAC;
inline constexpr std::uint32_t kIrq = 0x502AB0;
inline constexpr std::uint32_t kDma = 0x502AB4;
inline constexpr std::uint32_t kVideo = 0x502AB8;
inline constexpr std::uint32_t kSound = 0x589558;
inline constexpr std::uint32_t kMusic = 0x589559;
inline constexpr std::uint32_t kVoices = 0x58955A;
inline constexpr std::uint32_t kMovies = 0xA00000;
inline constexpr std::uint32_t kAdvice = 0xA00004;
inline constexpr std::uint32_t kVolMusic = 0x502AC0;
inline constexpr std::uint32_t kVolSound = 0x502AC4;
inline constexpr std::uint32_t kDialogs = 0xA00008;
inline constexpr std::uint32_t kScale = 0x558398;
inline constexpr std::uint32_t kDPixel = 0xA0000C;
inline constexpr std::uint32_t kPath = 0x589560;
inline constexpr std::uint32_t kCd = 0x5895F0;
inline constexpr std::uint32_t kUniVesa = 0x589681;

// Values of the choices: `Audio` NONE, SB16 and WAVE; `Video` LO8, HI8, HI16.
inline constexpr std::uint32_t kAudioNone = 0;
inline constexpr std::uint32_t kAudioSb16 = 6;
inline constexpr std::uint32_t kAudioWave = 3;
inline constexpr std::uint32_t kVideoLo8 = 0;
inline constexpr std::uint32_t kVideoHi8 = 2;
inline constexpr std::uint32_t kVideoHi16 = 3;

// Table indices of keys the tests name.
inline constexpr std::uint32_t kDPixelEntry = 14;
inline constexpr std::uint32_t kPathEntry = 15;
inline constexpr std::uint32_t kCdEntry = 16;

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
