// The interface sounds that every game-mode screen shares: seven `SoundEntry`
// slots, loaded once for the whole game (0 where a sound did not load).
#pragma once

#include <cstdint>

#include "runtime/machine/guest_memory.h"

inline constexpr std::uint32_t kScreenClickSounds = 0x610924;
inline constexpr std::uint32_t kScreenClickSoundCount = 7;
// The slot of the party screen's view switch.
inline constexpr std::uint32_t kViewSwitchClick = 5;

inline std::uint32_t screen_click_sound(std::uint32_t slot) {
  return rd32(kScreenClickSounds + 4 * slot);
}
