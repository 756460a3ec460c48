/*
 * Answers key questions by linear scans over guest tables: the bindable keys, their names and the
 * key bound to each command.
 */
#include "game/space/keys/command_keys.h"

#include "game/space/scene/space_scene_records.h"

bool is_bindable_key(std::uint32_t key) {
  for (std::uint32_t i = 0; i < kBindableKeys; ++i)
    if (bindable_key(i).get() == key) return true;
  return false;
}

void space_keys_reset() {
  // The order of the bindable keys matters: the first sixteen are the defaults, entry 0 for
  // command 0.
  for (std::uint32_t command = 0; command < kCommandKeyCount; ++command)
    command_key(command).set(bindable_key(command).get());
}

std::int32_t space_key_to_command(std::uint32_t key) {
  // The counter is a guest global and keeps the command found, or 16.
  for (kKeyLookupIndex.set(0); kKeyLookupIndex.get() < kCommandKeyCount;
       kKeyLookupIndex.set(kKeyLookupIndex.get() + 1)) {
    if (command_key(kKeyLookupIndex.get()).get() == key)
      return static_cast<std::int32_t>(kKeyLookupIndex.get());
  }
  return -1;
}

std::uint32_t space_key_name(std::uint32_t key) {
  // A key and its name share one index.
  for (std::uint32_t i = 0; i < kBindableKeys; ++i)
    if (bindable_key(i).get() == key) return bindable_key_name(i).get();
  return 0;
}
