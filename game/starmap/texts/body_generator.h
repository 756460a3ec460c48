// The planets and moons of a system, generated on demand from its seed and
// hung on its `SystemEntry` until they are freed: always the same bodies for
// the same system, since every draw comes from the run-time library's
// generator seeded with the system's seed, in a fixed order. The generation
// keeps its state in guest globals: one system at a time.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Generates the system's planets and moons unless it has them already; the
// second argument is not used.
void system_generate_bodies(std::uint32_t system, std::uint32_t unused);
// Frees the planets, moons and their names; the planet count stays.
void system_free_bodies(std::uint32_t system);
// Draws the number of planets (0 to 10) into the system's count.
void system_roll_body_count(std::uint32_t system);
// Planet number 0 and a moon allowance of 10; answers the planet count's low
// byte in al.
std::uint8_t system_reset_counters(std::uint32_t system);
// Fills the planet (its index already set) and its moons.
void planet_generate(std::uint32_t system, std::uint32_t planet);
