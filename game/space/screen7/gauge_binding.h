// Gauges of the mode-7 panels bound to systems of the player's ship.
#pragma once

#include <cstdint>

// Game functions: gauge item `gauge` shows system `system` of the player's
// ship: its two values become the system's value over its nominal value
// times a factor of the game's data, truncated, and it names the system.
// The two differ only in their factor.
void gauge_bind_system(std::uint32_t gauge, std::int32_t system);
void gauge_bind_system_alt(std::uint32_t gauge, std::int32_t system);
