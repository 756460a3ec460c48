// The runner of game mode 4, the world screen: it sets the screen up on the
// place it is given (or the place kept from the last visit), runs its modal
// dialog until a handler ends it, takes everything down again and answers
// the next game mode.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// The low words of the six arguments are the words +0 to +10 of a place
// reference; a first word of -1 gives none.
std::uint32_t run_mode4_world(std::int32_t p0, std::int32_t p1, std::int32_t p2, std::int32_t p3,
                              std::int32_t p4, std::int32_t p5);
// The straight distance of the last travel estimate, a double in edx:eax.
std::uint32_t world_estimate_distance();
