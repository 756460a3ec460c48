// The planet surface generator: from a view's identity words, its 256 x 168
// surface of colour indices and its 128 colours. The same identity words
// always give the same surface and colours: every random number is drawn
// from the library's generator after it was seeded from the identity.
#pragma once

#include <cstdint>

// Game function. With the low byte of `remap` set the surface is rewritten to
// the nearest colours of the game palette; otherwise the planet's colours 1
// to 127 are loaded into the palette's entries 1 to 127.
void generate_planet_surface(std::uint32_t view, std::uint32_t remap);
