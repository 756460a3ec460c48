/*
 * Sets up the guest memory, fakes and host files that the settings tests share. SetUp starts the
 * machine through its base class, empties the global records, installs the fakes and then pokes
 * the texts and the key table that the game's routines read. A test puts a file in place or sets
 * variables, runs the reader or writer, and compares the results, often as one list of all
 * variables' values.
 */
#include "tests/game/shell/settings_test.h"

#include <gtest/gtest.h>

#include <string>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "game/shell/settings_table.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/image_texts.h"

std::vector<HandedDirectory> g_handed_directories;

namespace {

void note_resource_directory(std::uint32_t path) {
  // The text is copied at the time of the call, since the guest buffer may change afterwards.
  g_handed_directories.push_back({path, read_guest_text(path)});
}

// The texts at the guest addresses the settings routines read, in address
// order; each must end before the next begins.
constexpr ImageText kImageTexts[] = {
    {0x4F0394, "CFGDR"},
    {0x4F039A, "%s\\%s"},
    {0x4F03A0, "r"},
    {0x4F03A2, "r"},
    {0x4F03A4, "open failed"},
    {0x4F03BB, "%s\n"},
    {0x4F03BF, "settings.c"},
    {0x4F03D2, "at %s:%d\n"},
    {0x4F03F6, "no settings file"},
    {0x4F040D, "key %s\n"},
    {0x4F041D, "no equals"},
    {0x4F0434, "%s\n"},
    {0x4F0438, "settings.c"},
    {0x4F044B, "at %s:%d\n"},
    {0x4F046F, "bad settings line"},
    {0x4F048D, "switch %s"},
    {0x4F049C, "not a switch"},
    {0x4F04AF, "%s\n"},
    {0x4F04B3, "settings.c"},
    {0x4F04C6, "at %s:%d\n"},
    {0x4F04EA, "bad switch"},
    {0x4F04FD, "choice %s"},
    {0x4F050C, "no such choice"},
    {0x4F051D, "%s\n"},
    {0x4F0521, "settings.c"},
    {0x4F0534, "at %s:%d\n"},
    {0x4F0558, "bad choice"},
    {0x4F0569, "w"},
    {0x4F056B, "create failed"},
    {0x4F0582, "%s\n"},
    {0x4F0586, "settings.c"},
    {0x4F0599, "at %s:%d\n"},
    {0x4F05BD, "cannot write"},
    {0x4F05D4, "; Test settings\n"},
    {0x4F0604, "header failed"},
    {0x4F0612, "%s\n"},
    {0x4F0616, "settings.c"},
    {0x4F0629, "at %s:%d\n"},
    {0x4F064D, "no header"},
    {0x4F065B, "%s="},
    {0x4F065F, "key failed"},
    {0x4F0677, "%s\n"},
    {0x4F067B, "settings.c"},
    {0x4F068E, "at %s:%d\n"},
    {0x4F06B2, "no key"},
    {0x4F06CA, "ON"},
    {0x4F06CD, "OFF"},
    {0x4F06D1, "%d"},
    {0x4F06D6, "0x%x"},
    {0x4F06DB, "%d"},
    {0x4F06E0, "\\"},
    {0x4F06E2, "%s\n"},
    {0x4F06E6, "value failed"},
    {0x4F06FE, "%s\n"},
    {0x4F0702, "settings.c"},
    {0x4F0715, "at %s:%d\n"},
    {0x4F0739, "no value"},
};
constexpr std::uint32_t kImageTextsEnd = 0x4F0760;
// The header has 0x4F0604 - 0x4F05D4 = 48 bytes, up to the start of the next text.
constexpr std::uint32_t kHeaderText = 0x4F05D4;
constexpr std::uint32_t kHeaderEnd = 0x4F0604;

// Switches are single bytes and some are neighbours, such as kSound, kMusic and kVoices at
// 0x589558 to 0x58955A. Writing one as a word would change the others, so they are kept apart from
// the word variables.
constexpr std::uint32_t kSwitchVariables[] = {kSound,   kMusic, kVoices, kMovies,
                                              kDialogs, kScale, kDPixel, kUniVesa};
constexpr std::uint32_t kWordVariables[] = {kAudio, kPort,   kIrq,      kDma,
                                            kVideo, kAdvice, kVolMusic, kVolSound};

}  // namespace

void SettingsTest::SetUp() {
  CrtTest::SetUp();
  // These records are globals and would carry one test's calls into the next.
  g_service_fakes = {};
  g_handed_directories.clear();
  fakes_.install(shell_service_fake_bindings());
  // Replaces the game's own routine, so reading settings leaves just a note of the address and
  // text.
  fakes_.install(GameFn::set_resource_directory, &game_function<&note_resource_directory>);
  poke_image_texts(kImageTexts, kImageTextsEnd);
  poke_settings_key_table();
}

void SettingsTest::TearDown() {
  // The fakes go before the base class is taken down, the reverse of the order in SetUp.
  fakes_.clear();
  CrtTest::TearDown();
}

void SettingsTest::put_settings(std::string_view text, std::string_view name) const {
  // The host folder hd is the guest's drive C:, so CFG/merix.ini here is C:\CFG\MERIX.INI to the
  // game.
  make_file("hd/" + std::string(name), text);
}

std::string SettingsTest::settings_text(std::string_view name) const {
  return host_file("hd/" + std::string(name));
}

void SettingsTest::read_settings() { game_call<GameFn::read_config_file>(); }
void SettingsTest::write_settings() { game_call<GameFn::write_config_file>(); }

void SettingsTest::set_default_values() {
  wr32(kAudio, kAudioSb16);
  wr32(kPort, 0x220);
  wr32(kIrq, 0x5);
  wr32(kDma, 0x1);
  wr32(kVideo, kVideoHi8);
  // Turns on all eight switches; DPixel and UniVESA are turned off again below, so this loop must
  // come first.
  for (std::uint32_t variable : kSwitchVariables) wr8(variable, 1);
  wr32(kAdvice, 0);
  wr32(kVolMusic, 0x7FFF);
  wr32(kVolSound, 0x7FFF);
  wr8(kDPixel, 0);
  wr8(kUniVesa, 0);
  poke_text(kPath, "C:\\");
  poke_text(kCd, "D:\\");
}

void SettingsTest::clear_variables() {
  for (std::uint32_t variable : kSwitchVariables) wr8(variable, 0x55);
  // A key the reader misses then shows up as 85 in the list of values.
  for (std::uint32_t variable : kWordVariables) wr32(variable, 0x55);
  poke_text(kPath, "X:\\");
  poke_text(kCd, "X:\\");
}

std::vector<std::string> SettingsTest::variable_values() {
  std::vector<std::string> values;
  // The byte is converted as a number, so a switch that is on gives "1" and not a control
  // character.
  for (std::uint32_t variable : kSwitchVariables) values.push_back(std::to_string(rd8(variable)));
  for (std::uint32_t variable : kWordVariables) values.push_back(std::to_string(rd32(variable)));
  values.push_back(peek_text(kPath));
  values.push_back(peek_text(kCd));
  return values;
}

void SettingsTest::set_header(std::string_view text) {
  // Strictly less, because the terminator needs the last byte: 47 characters fit and 48 do not. A
  // failure returns from this helper alone, and the calling test goes on.
  ASSERT_LT(kHeaderText + text.size(), kHeaderEnd);
  poke_text(kHeaderText, text);
}

std::uint32_t SettingsTest::key_name(std::uint32_t index) { return settings_key_name_text(index); }
