// rand and srand of the run-time library: a 32-bit linear congruential
// generator, seed = seed x 1103515245 + 12345, each draw returning bits 16 to
// 30 of the new seed. The seed starts at 1, as after srand(1).
#pragma once

#include <cstdint>

std::int32_t crt_rand();
void crt_srand(std::uint32_t seed);

// Back to the first seed, as before the program starts.
void crt_reset_random_seed();
