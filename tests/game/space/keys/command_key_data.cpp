/*
 * Fills guest memory with the tables the command key routines read, so tests need no real game
 * data. Codes and name addresses go into the key and command tables, while the name texts sit in
 * two separate blocks that those addresses point into. Run it before a key reset, which copies
 * bindable codes to the commands.
 */
#include "tests/game/space/keys/command_key_data.h"

#include "game/crt/guest_text.h"
#include "game/space/scene/space_scene_records.h"
#include "tests/game/support/image_texts.h"
#include "tests/support/guest_machine_test.h"

namespace {

constexpr std::uint32_t kKeyNameTexts = 0x00370000;
constexpr std::uint32_t kCommandNameTexts = 0x00371000;
// Room for a name and its terminator: "command 15" takes 11 bytes. The 74 key names fill 0x4A0
// bytes, so they end well before the command names.
constexpr std::uint32_t kTextStride = 16;

constexpr ImageText kKeysFileTexts[] = {
    {0x4FD66C, "%sKEYS.DAT"}, {0x4FD683, "wb"},     {0x4FD686, "no keys %s\n"},
    {0x4FD69C, "%sKEYS.DAT"}, {0x4FD6B3, "rb"},     {0x4FD6B6, "bad keys file %s"},
    {0x4FD6EB, "%s\n"},       {0x4FD6EF, "keys.c"}, {0x4FD701, "%s %d\n"},
};
constexpr std::uint32_t kKeysFileTextsEnd = 0x4FD709;
constexpr std::uint32_t kGameFolderText = 0x589560;

}  // namespace

std::string bindable_name(std::uint32_t index) { return "K" + std::to_string(index + 2); }

void plant_command_keys() {
  for (std::uint32_t i = 0; i < kBindableKeys; ++i) {
    bindable_key(i).set(bindable_code(i));
    const std::uint32_t name = kKeyNameTexts + kTextStride * i;
    poke_text(name, bindable_name(i));
    bindable_key_name(i).set(name);
  }
  for (std::uint32_t command = 0; command < kCommandKeyCount; ++command) {
    const std::uint32_t name = kCommandNameTexts + kTextStride * command;
    poke_text(name, "command " + std::to_string(command));
    command_name(command).set(name);
  }
}

std::string text_at(std::uint32_t address) {
  return address == 0 ? "(none)" : read_guest_text(address);
}

void plant_keys_file_texts() {
  poke_image_texts(kKeysFileTexts, kKeysFileTextsEnd);
  poke_text(kGameFolderText, "C:\\");
}
