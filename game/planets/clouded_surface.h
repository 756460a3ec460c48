// The clouded planet surface: the generator's height map seen through a
// second height map of cloud cover, in a palette of 16 base colours with
// eight steps toward white each.
#pragma once

#include <cstdint>

// Game function. Runs after the generator made a height map in the surface
// pixels. Makes the cloud map in the view's second map, rewrites the
// palette and the surface, adds 1 to the view's seed and leaves the height
// scale multiplied by the cloud scale factor.
void surface_pass_clouded(std::uint32_t view);
