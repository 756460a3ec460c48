// The settings file: its name, the key table with the variables its keys
// set, the texts and formats its reader and writer use, and the file itself.
#include <cstdint>
#include <string>
#include <span>
#include <string_view>

#include "game/movies/play_movie.h"
#include "game/records/movie_video_mode.h"
#include "game/shell/settings_table.h"
#include "runtime/machine/guest_memory.h"
#include "tools/synthetic_install/guest_image.h"
#include "tools/synthetic_install/install_data.h"

namespace {

// Puts the settings texts at fixed guest addresses, then walks one key table that feeds two
// outputs. Each row becomes both a record in the guest's key table and a name=value line of the
// file, so the two agree in names and order. A choice key first passes through choice_list, whose
// new list holds the variable's address and takes its place in the record.
constexpr DataText kSettingsTexts[] = {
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
    {0x4F05D4, "; Velmora settings\n"},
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

// One word the file may carry and the number listed beside it: the install's Audio=SB16 names the
// choice with value 6.
struct Choice {
  std::string_view name;
  std::uint32_t value;
};
constexpr Choice kAudioChoices[] = {{"NONE", 0}, {"SB16", 6}, {"WAVE", 3}};
constexpr Choice kVideoChoices[] = {
    {"LO8", kMovieMode320x200}, {"HI8", kMovieMode640x480}, {"HI16", kMovieMode640x480HiColour},
    {"HI15", kMovieMode640x480Colour15}};

struct Key {
  std::string_view name;
  std::uint8_t kind;
  // A guest address. For Audio and Video it goes into the choice list instead of the key record; 0
  // asks for a newly reserved variable.
  std::uint32_t variable;  // none for a choice key (its list is made up)
  std::string_view value;  // in the install's file
};
// A row's position is its index in the guest table. Too many rows fail to compile, but a missing
// one leaves an empty last key, written to the file as a bare "=".
constexpr Key kKeys[kSettingsKeyCount] = {
    {"Audio", kChoiceSetting, 0x589554, "SB16"},
    {"Port", kNumberSetting, 0x502AAC, "0x220"},
    {"IRQ", kNumberSetting, 0x502AB0, "5"},
    {"DMA", kNumberSetting, 0x502AB4, "1"},
    {"Video", kChoiceSetting, 0x502AB8, "LO8"},
    {"Sound", kSwitchSetting, 0x589558, "ON"},
    {"Music", kSwitchSetting, 0x589559, "ON"},
    {"Voices", kSwitchSetting, 0x58955A, "ON"},
    {"Movies", kSwitchSetting, 0x58955B, "ON"},
    {"Advice", kNumberSetting, 0, "1"},
    {"VolMusic", kNumberSetting, 0x502AC0, "100"},
    {"VolSound", kNumberSetting, 0x502AC4, "100"},
    {"Dialogs", kSwitchSetting, 0x502ABC, "ON"},
    {"Scale", kSwitchSetting, 0x558398, "ON"},
    {"DPixel", kSwitchSetting, kMovieDoubleSizeOption.address(), "OFF"},
    {"Path", kDirectorySetting, 0x589560, "C:\\"},
    {"CD", kDirectorySetting, 0x5895F0, "D:\\"},
    {"UniVESA", kSwitchSetting, 0x589681, "OFF"},
};

// Reserves a header plus kChoiceBytes for each choice, three for Audio and four for Video, and
// returns the list's guest address.
std::uint32_t choice_list(std::uint32_t variable, std::span<const Choice> choices) {
  const std::uint32_t list =
      reserve_made_up(kChoiceListChoices + kChoiceBytes * static_cast<std::uint32_t>(choices.size()));
  wr32(list + kChoiceListVariable, variable);
  wr32(list + kChoiceListCount, static_cast<std::uint32_t>(choices.size()));
  for (std::uint32_t i = 0; i < choices.size(); ++i) {
    wr32(choice_entry(list, i) + kChoiceName, add_text(choices[i].name));
    wr32(choice_entry(list, i) + kChoiceValue, choices[i].value);
  }
  return list;
}

}  // namespace

void lay_out_settings(InstallFiles& files) {
  put_texts(kSettingsTexts);
  // The slot holds a pointer to the name, not its characters. The name must match the file added
  // at the end.
  wr32(kSettingsFileName, add_text("MERIX.INI"));
  std::string file = "; Velmora settings\n";
  for (std::uint32_t i = 0; i < kSettingsKeyCount; ++i) {
    const Key& key = kKeys[i];
    std::uint32_t value = key.variable;
    // Choice keys are found by name, not by kind, so another one needs its own line here or its
    // record would point straight at the variable.
    if (key.name == "Audio") value = choice_list(key.variable, kAudioChoices);
    if (key.name == "Video") value = choice_list(key.variable, kVideoChoices);
    // Advice takes this path: its row gives 0, so it gets four bytes of its own.
    if (value == 0) value = reserve_made_up(4);  // a variable only the settings use
    const std::uint32_t entry = kSettingsKeyTable + i * kSettingsKeyBytes;
    wr32(entry + kSettingsKeyName, add_text(key.name));
    wr8(entry + kSettingsKeyKind, key.kind);
    wr32(entry + kSettingsKeyValue, value);
    // Values are copied as text, so Port keeps its hexadecimal form: "Port=0x220".
    file += std::string(key.name) + "=" + std::string(key.value) + "\n";
  }
  files.add("hd/MERIX.INI", file);
}
