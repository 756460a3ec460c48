// The place a library record names: five decimal numbers separated by
// single spaces, which become the current place of the world.
#pragma once

#include <array>
#include <cstdint>

#include "runtime/machine/guest_record.h"

// The five place words of the world's current location.
inline constexpr std::uint32_t kLibraryPlaceNumbers = 5;

// The numbers of the place text at `text`, read up to its terminator; the
// numbers that the text runs out before are 0.
std::array<std::int32_t, kLibraryPlaceNumbers> read_place_text(std::uint32_t text);
