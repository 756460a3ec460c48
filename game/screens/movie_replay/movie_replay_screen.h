// The movie replay screen of game mode 10: a list of the movies the player
// has seen, each of which plays again when picked, until the player leaves
// through the exit button. It works only while the ship's library systems
// are strong enough.
// Game functions (arguments and results as the guest sees them).
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The screen's picture bundle (the exit button's pictures), kept after a run.
inline constexpr GuestField<std::uint32_t> kReplayBundle{0x61099C};

// Runs the screen; answers the next mode word, always 0.
std::uint32_t mode10_screen_run();
// Makes the exit button under `parent`, whose click ends the dialog loop
// with 0x7FFF; answers it, 0 when its memory could not be had.
std::uint32_t create_replay_exit_button(std::uint32_t parent);
