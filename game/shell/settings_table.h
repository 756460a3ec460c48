// The key table of the game's data that drives reading and writing the
// settings file: which keys there are, in which order, of which kind, and the
// variables their values go to.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_memory.h"

// The guest dword that holds the address of the settings file's plain name.
inline constexpr std::uint32_t kSettingsFileName = 0x502AA8;

// `ConfigKeyEntry`: 18 entries of 12 bytes.
inline constexpr std::uint32_t kSettingsKeyTable = 0x502B70;
inline constexpr std::uint32_t kSettingsKeyCount = 18;
inline constexpr std::uint32_t kSettingsKeyBytes = 12;
inline constexpr std::uint32_t kSettingsKeyName = 0;   // guest address of the name text
inline constexpr std::uint32_t kSettingsKeyKind = 4;   // byte
inline constexpr std::uint32_t kSettingsKeyValue = 8;  // guest address of the value

// Kinds of value and what the value address names.
inline constexpr std::uint8_t kSwitchSetting = 0;     // a byte: 0 "OFF", 1 "ON", else a number
inline constexpr std::uint8_t kNumberSetting = 1;     // a 32-bit integer
inline constexpr std::uint8_t kChoiceSetting = 2;     // a `ConfigChoiceList`
inline constexpr std::uint8_t kDirectorySetting = 3;  // a directory text buffer
inline constexpr std::uint32_t kDirectoryBufferBytes = 144;

// `ConfigChoiceList`: the variable that receives the choice, the number of
// choices, then each choice's name text and value.
inline constexpr std::uint32_t kChoiceListVariable = 0;
inline constexpr std::uint32_t kChoiceListCount = 4;
inline constexpr std::uint32_t kChoiceListChoices = 8;
inline constexpr std::uint32_t kChoiceBytes = 8;
inline constexpr std::uint32_t kChoiceName = 0;
inline constexpr std::uint32_t kChoiceValue = 4;

struct SettingsKey {
  std::uint32_t name;
  std::uint8_t kind;
  std::uint32_t value;
};

inline SettingsKey settings_key(std::uint32_t index) {
  const std::uint32_t entry = kSettingsKeyTable + index * kSettingsKeyBytes;
  return {rd32(entry + kSettingsKeyName), rd8(entry + kSettingsKeyKind),
          rd32(entry + kSettingsKeyValue)};
}

inline std::uint32_t choice_entry(std::uint32_t list, std::uint32_t index) {
  return list + kChoiceListChoices + index * kChoiceBytes;
}
