// Movies by their catalogue number, and the prompt that asks for the disc
// while a movie file cannot be opened.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// 1 once the first movie that may be missing (the data's text names it) was
// missed without a prompt.
inline constexpr GuestField<std::uint8_t> kFirstMissWithoutPrompt{0x58A5FC};

// Game functions (arguments and results as the guest sees them).

// Plays the first catalogue movie of `number` (nothing when none has it);
// the player's result.
std::uint32_t movie_play_by_number(std::int32_t number);
// 1 when the file can be opened; else asks for it until it can or the
// player gives up, then 0.
std::uint32_t movie_ensure_available(std::uint32_t file_name);
