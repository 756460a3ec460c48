/*
 * Builds in guest memory the table that ties the names in the settings file to the variables they
 * set. Names are written first into fixed text slots, and the table's records then point at them.
 * A number, switch or directory key points straight at its variable, while a choice key points at
 * a list that holds the variable's address, a count and the name and value pairs.
 */
#include "tests/game/shell/settings_key_table.h"

#include <span>
#include <string_view>

#include "game/shell/settings_table.h"
#include "runtime/machine/guest_memory.h"

namespace {

struct Choice {
  std::string_view name;
  std::uint32_t value;
};

struct Key {
  std::string_view name;
  std::uint8_t kind;
  std::uint32_t variable;  // a choice key's is the list's
};

constexpr Choice kAudioChoices[] = {{"NONE", kAudioNone}, {"SB16", kAudioSb16}, {"WAVE", kAudioWave}};
constexpr Choice kVideoChoices[] = {{"LO8", kVideoLo8}, {"HI8", kVideoHi8}, {"HI16", kVideoHi16}};

constexpr std::uint32_t kFileNameText = 0xA00100;
// The 18 names take 18 * 16 = 288 bytes and end at 0xA00320, below the audio list. A name may have
// 15 characters and its terminator.
constexpr std::uint32_t kKeyNameTexts = 0xA00200;  // 16 bytes each
constexpr std::uint32_t kAudioChoiceList = 0xA00400;
constexpr std::uint32_t kVideoChoiceList = 0xA00500;
constexpr std::uint32_t kChoiceNameTexts = 0xA00600;  // 16 bytes each

// The order is a rule: the tests reach keys by index, such as DPixel at 14, Path at 15 and CD at
// 16.
constexpr Key kKeys[kSettingsKeyCount] = {
    {"Audio", kChoiceSetting, kAudioChoiceList},
    {"Port", kNumberSetting, kPort},
    {"IRQ", kNumberSetting, kIrq},
    {"DMA", kNumberSetting, kDma},
    {"Video", kChoiceSetting, kVideoChoiceList},
    {"Sound", kSwitchSetting, kSound},
    {"Music", kSwitchSetting, kMusic},
    {"Voices", kSwitchSetting, kVoices},
    {"Movies", kSwitchSetting, kMovies},
    {"Advice", kNumberSetting, kAdvice},
    {"VolMusic", kNumberSetting, kVolMusic},
    {"VolSound", kNumberSetting, kVolSound},
    {"Dialogs", kSwitchSetting, kDialogs},
    {"Scale", kSwitchSetting, kScale},
    {"DPixel", kSwitchSetting, kDPixel},
    {"Path", kDirectorySetting, kPath},
    {"CD", kDirectorySetting, kCd},
    {"UniVESA", kSwitchSetting, kUniVesa},
};

// The next free slot for a choice's name, shared by both lists: audio takes 0xA00600 to 0xA00620
// and video goes on at 0xA00630.
std::uint32_t g_next_choice_name = 0;

void poke_table_text(std::uint32_t address, std::string_view text) {
  guest_copy_in(address, text.data(), text.size());
  // A string_view carries no terminator, so the zero is written separately.
  wr8(address + static_cast<std::uint32_t>(text.size()), 0);
}

void poke_choice_list(std::uint32_t list, std::uint32_t variable,
                      std::span<const Choice> choices) {
  wr32(list + kChoiceListVariable, variable);
  wr32(list + kChoiceListCount, static_cast<std::uint32_t>(choices.size()));
  for (std::uint32_t i = 0; i < choices.size(); ++i) {
    poke_table_text(g_next_choice_name, choices[i].name);
    wr32(choice_entry(list, i) + kChoiceName, g_next_choice_name);
    wr32(choice_entry(list, i) + kChoiceValue, choices[i].value);
    g_next_choice_name += 16;
  }
}

void poke_key_table() {
  for (std::uint32_t i = 0; i < kSettingsKeyCount; ++i) {
    const std::uint32_t entry = kSettingsKeyTable + i * kSettingsKeyBytes;
    poke_table_text(kKeyNameTexts + 16 * i, kKeys[i].name);
    wr32(entry + kSettingsKeyName, kKeyNameTexts + 16 * i);
    wr8(entry + kSettingsKeyKind, kKeys[i].kind);
    wr32(entry + kSettingsKeyValue, kKeys[i].variable);
  }
  // Must come before the lists are poked; it also makes a repeated set-up use the same slots
  // again.
  g_next_choice_name = kChoiceNameTexts;
  poke_choice_list(kAudioChoiceList, kAudio, kAudioChoices);
  poke_choice_list(kVideoChoiceList, kVideo, kVideoChoices);
}

}  // namespace

void poke_settings_key_table() {
  poke_table_text(kFileNameText, "MERIX.INI");
  wr32(kSettingsFileName, kFileNameText);
  poke_key_table();
}

std::uint32_t settings_key_name_text(std::uint32_t index) { return kKeyNameTexts + 16 * index; }
