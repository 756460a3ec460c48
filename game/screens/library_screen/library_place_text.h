// The place a library record names: five decimal numbers separated by
// single spaces, which become the current place of the world.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/machine/guest_record.h"

// The five place words of the world's current location, and the flag that
// says a new place was put into them.
inline constexpr std::uint32_t kLibraryPlaceNumbers = 5;
inline constexpr GuestField<std::uint32_t> kPlaceChangeFlag{0x610350};

// The numbers of the place text at `text`, read up to its terminator; the
// numbers that the text runs out before are 0.
std::array<std::int32_t, kLibraryPlaceNumbers> read_place_text(std::uint32_t text);
