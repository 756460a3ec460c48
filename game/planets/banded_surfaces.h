// The banded planet surfaces: horizontal bands of slowly changing colour
// index, marked with sparse noise and soft spots, with soft spots, or with
// darkening trails, and smoothed along the rows. They draw colour indices 0
// to 127 directly; nothing halves them afterwards.
#pragma once

#include <cstdint>

// Game functions (arguments as the guest sees them). Each starts and ends
// with the surface as the work map.
// Six wide bands, noise, a box filter into the second map, spots there and
// the row filter back into the surface.
void surface_pass_banded_noise(std::uint32_t view);
// 24 narrow bands, 40 spots and the row filter.
void surface_pass_banded_spots(std::uint32_t view);
// 24 narrow bands, 160 darkening trails and the row filter.
void surface_pass_banded_trails(std::uint32_t view);
