// The small globe of the system view: the planet shown last is remembered, a
// new one gets its seed, surface and globe and is flushed to the screen.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The two identity values of the globe on the screen; all ones make the next
// call draw again.
inline constexpr GuestField<std::uint32_t> kShownGlobeFirst{0x610748};
inline constexpr GuestField<std::uint32_t> kShownGlobeSecond{0x61074C};
inline void forget_shown_globe() {
  kShownGlobeFirst.set(0xFFFFFFFF);
  kShownGlobeSecond.set(0xFFFFFFFF);
}

// Game function: shows the planet of identity (a, b) as a globe at
// (140, 176), unless it is the one shown last. With `regenerate` (low byte)
// the planet's seed comes from a and b and its surface is made anew; without
// it the surface already made is kept unless the view asks for a new one.
void world_show_planet_globe(std::uint32_t a, std::uint32_t b, std::uint32_t regenerate);
