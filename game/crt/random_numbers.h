// rand and srand of the run-time library: a 32-bit linear congruential
// generator, seed = seed x 1103515245 + 12345, each draw returning bits 16 to
// 30 of the new seed. The seed starts at 1, as after srand(1).
#pragma once

#include <cstdint>

std::int32_t crt_rand();
void crt_srand(std::uint32_t seed);
// The seed as it stands, for code that must put it back after a call that
// may draw (crt_srand does).
std::uint32_t crt_random_seed();

// Back to the first seed, as before the program starts.
void crt_reset_random_seed();
