// The weakest and the strongest of a ship's first systems, by their current
// values: the first eight systems of the player's set, the first two of any
// other set.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// The index of the system with the lowest value below 9999 (the earlier on
// ties), -1 when none is below it or without a set.
std::int32_t ship_weakest_system_index(std::uint32_t set);
// The index of the system with the highest value above 0 (the earlier on
// ties), 0 when none is above it, -1 without a set.
std::int32_t ship_strongest_system_index(std::uint32_t set);
