// The cratered planet surface: three fields of dents of falling size over a
// flat surface, turned into a relief lit from the upper left. The generator
// halves the relief into colour indices afterwards.
#pragma once

#include <cstdint>

// Game function. Writes rows 0 to height - 2 of the surface (the last row
// keeps its dents) and uses the view's second map as scratch.
void surface_pass_cratered(std::uint32_t view);
