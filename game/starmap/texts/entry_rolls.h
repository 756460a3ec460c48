// What the description of a system draws and counts: two values rolled from
// the system's seed, and its planets' picked and marked flags.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// For a system with flag bit 1: a first value (0 to 69) rolled from its seed
// and the word of the row table that it selects, stored as 16-bit words
// through the two pointers; otherwise nothing.
void roll_seeded_entry_values(std::uint32_t system, std::uint32_t first, std::uint32_t second);
// 1 when one of the system's planets has the picked flag.
std::uint8_t test_children_flag_bit0(std::uint32_t system);
// The number of the system's marked planets; one entry of the world counts
// one while its place is named, though none is marked.
std::uint32_t count_children_flag_bit4(std::uint32_t system);
