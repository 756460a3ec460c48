// The interface click sounds that the game-mode screens share: seven
// `SoundEntry` slots, loaded once at start-up and freed at shutdown. A slot
// whose sound could not be had holds 0, which every sound service skips.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

inline constexpr std::uint32_t kInterfaceSoundCount = 7;

// The slots the screens play: the mode-1 list presses, the scroll buttons,
// the mode-0 clicks (and the library's exit buttons), a mode-0 hot-spot
// click, the mode-1 view switch.
enum class InterfaceSound : std::uint32_t {
  list_press = 0,
  scroll = 2,
  click = 3,
  hot_spot = 4,
  view_switch = 5,
};

inline constexpr GuestField<std::uint32_t> interface_sound_slot(std::uint32_t slot) {
  return GuestField<std::uint32_t>(0x610924 + 4 * slot);
}
inline std::uint32_t interface_sound(InterfaceSound sound) {
  return interface_sound_slot(static_cast<std::uint32_t>(sound)).get();
}

// Starts a sound entry at the sound-effects volume.
void play_screen_sound(std::uint32_t entry);
// Keeps the sound service going, polling, until the entry has stopped
// sounding.
void wait_for_sound_end(std::uint32_t entry);

// Starts the sound at the sound-effects volume.
void play_interface_sound(InterfaceSound sound);
// Starts it and keeps the sound service going, polling, until it has ended.
void play_interface_sound_to_end(InterfaceSound sound);

// Game functions (arguments and results as the guest sees them).

// Loads the seven slots from their names in the game's data.
void mode0_sounds_load();
// Releases every slot that holds a sound and empties it.
void mode0_sounds_free();
