/*
 * Holds one seed that each draw advances; unsigned arithmetic supplies the modulo 2^32.
 */
#include "game/crt/random_numbers.h"

namespace {

constexpr std::uint32_t kFirstSeed = 1;

std::uint32_t g_seed = kFirstSeed;

}  // namespace

std::int32_t crt_rand() {
  g_seed = g_seed * 1103515245u + 12345u;
  // From seed 1 the new seed is 1103527590, and the draw is 16838.
  return static_cast<std::int32_t>((g_seed >> 16) & 0x7FFF);
}

void crt_srand(std::uint32_t seed) { g_seed = seed; }

std::uint32_t crt_random_seed() { return g_seed; }

void crt_reset_random_seed() { g_seed = kFirstSeed; }
