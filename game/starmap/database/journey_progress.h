// A journey under way: advanced by the game clock in the background of every
// screen, held to the speed the ship's drive allows, and ended by arrival at
// its target; beside it the place set from six words and the random
// variants of the world's timed events when the ship's cell changes.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// Set while the speed check runs (its sound wait runs the dialog loop,
// whose screens advance the journey again).
inline constexpr GuestField<std::uint8_t> kSpeedCheckRunning{0x610238};

// Game functions (arguments and results as the guest sees them).

// Lowers the journey's speed to what the ship allows and restarts the
// journey, or stops it when no speed is left: 0 when it was stopped.
std::uint8_t world_travel_speed_check();
// Moves the ship along the journey's line by the time gone since it began,
// and arrives at the target when that time has run out.
void world_update_travel();
// The current place reference from the low halves of six words.
void world_set_current_place(std::int32_t w0, std::int32_t w1, std::int32_t w2, std::int32_t w3,
                             std::int32_t w4, std::int32_t w5);
// Disables the events of cell code `previous` and may enable a random
// variant event of cell code `current`.
void world_roll_event_variant(std::int32_t current, std::int32_t previous);
