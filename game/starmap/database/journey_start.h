// The start of a journey: from the journey panel's Engage button, and again
// from the ship's position when the speed in force changed on the way.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// How many departure movies have been shown in order (a signed byte); the
// warp within a space battle chooses among as many.
inline constexpr GuestField<std::int8_t> kDepartureMoviesShown{0x559EBC};

// Game functions (arguments and results as the guest sees them).

// With `plot` set, plots the course to the current place; otherwise starts
// again toward the destination already in the journey, from the ship's
// position and at the selected speed. 0 when the start is refused.
std::uint8_t journey_start(std::uint8_t plot);
// The Engage button: 256 when a journey started (the screen ends so that the
// journey can run), -1 when it was refused.
std::int32_t journey_engage_click(std::uint32_t control, std::uint32_t entry, std::uint32_t event);
