// A draw of the C library's `rand` scaled to a range.
#pragma once

#include <cstdint>

// Game function: one draw's low 8 bits r scaled to 0..n as (r * n + 128) >> 8,
// with only the low 16 bits of `n` taken, unsigned. At most n for n up to
// 128, at most n - 1 above; n = 0 still draws.
std::uint32_t random_scaled(std::uint32_t n);
