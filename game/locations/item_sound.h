// The sound of the one special item (object id 0x7001): when an action with
// it goes through, its sound plays from the location screen's sound slot,
// loaded on its first use and released by the runner at the screen's end.
#pragma once

#include <cstdint>

inline constexpr std::int32_t kSoundItemId = 0x7001;

// Loads the sound named `name` into the slot when the slot is empty, then
// starts it at the game's sound volume unless it still sounds.
void play_item_sound(std::uint32_t name);
