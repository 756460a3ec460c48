// The movie player: plays one movie file from start to end in the video mode
// that the movie video-mode index chooses (a 320 x 200 movie may be shown at
// double size on a 640 x 480 screen), then puts the game's screen, mouse and
// music back.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// The double-size option: non-zero shows movies doubled on 640 x 480 screens.
inline constexpr GuestField<std::uint8_t> kMovieDoubleSizeOption{0x589680};
// The case table of the player's per-index code (8 entries).
inline constexpr std::uint32_t kMovieModeCases = 0x41A440;
inline constexpr std::uint32_t kMovieModeCaseCount = 8;

// Game function `N_movie_play`(file name), bound at its named entry; callers
// reach it through `game_call_named_entry`.
void play_one_movie(std::uint32_t file_name);
