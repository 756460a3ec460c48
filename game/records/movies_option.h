// The movies option of the game's settings: whether movies are played, and
// whether every movie of the catalogue counts as seen from the start.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// 0 = no movies are played; kAllMoviesSeen = every catalogue movie counts as
// seen from the start.
inline constexpr GuestField<std::uint8_t> kMoviesOption{0x58955B};
inline constexpr std::uint8_t kAllMoviesSeen = 126;
