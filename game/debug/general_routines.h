// General routines of the debug console's module that the rest of the game
// calls: a copy of a text, a random value in a range, and the empty routines.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).
std::uint32_t string_duplicate(std::uint32_t text);
std::uint32_t random_range(std::uint32_t n);
// `random_range`(n) called through the function table, as the signed value
// the game's callers use.
std::int32_t random_draw(std::int32_t n);
// `debug_command_stub`, `debug_noop_alt` and `debug_noop`: they return at
// once, eax as it was.
void return_at_once();
