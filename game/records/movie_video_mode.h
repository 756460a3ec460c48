// The movie video mode: which video mode the movie player sets up for a
// movie. The game's settings file sets it (its key "Video").
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

inline constexpr GuestField<std::uint32_t> kMovieVideoMode{0x502AB8};

// 320 x 200 with 256 colours (mode 13h).
inline constexpr std::uint32_t kMovieMode320x200 = 0;
// 640 x 480 with 256 colours (VESA 101h), the movie a small picture in the
// middle: the game's own choice.
inline constexpr std::uint32_t kMovieMode640x480 = 1;
// 640 x 480 in 15-bit colour (VESA 110h).
inline constexpr std::uint32_t kMovieMode640x480Colour15 = 3;
// 320 x 200 in 16-bit colour (VESA 10Eh).
inline constexpr std::uint32_t kMovieMode320x200HiColour = 4;
// 640 x 480 in 16-bit colour (VESA 111h).
inline constexpr std::uint32_t kMovieMode640x480HiColour = 5;
