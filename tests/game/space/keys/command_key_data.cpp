#include "tests/game/space/keys/command_key_data.h"

#include "game/crt/guest_text.h"
#include "game/space/scene/space_scene_records.h"
#include "tests/support/guest_machine_test.h"

namespace {

constexpr std::uint32_t kKeyNameTexts = 0x00370000;
constexpr std::uint32_t kCommandNameTexts = 0x00371000;
constexpr std::uint32_t kTextStride = 16;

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
