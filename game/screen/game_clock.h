// The game's clock: a 32-bit tick counter in the game's data that its timer
// handler advances by 4 per timer interrupt (about 291 units a second). Waits,
// the archive's retry, the preload timing and the node pool's time stamps
// read it.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kGameClock = 0x559554;
