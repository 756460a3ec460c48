// The globe: a planet's 256 x 168 surface wrapped onto a 120 x 120 picture of
// a sphere of radius 60, turned by the view's rotation. The sphere tables
// (which surface row and column each globe pixel shows) are computed once per
// view; every render afterwards is table lookups only.
#pragma once

#include <cstdint>

#include "game/planets/planet_view.h"

inline constexpr std::int16_t kGlobeSize = 120;
inline constexpr std::uint32_t kGlobeHalfRows = 60;
// A row table entry for a pixel outside the disc.
inline constexpr std::int16_t kGlobeOutside = -1;

// Game functions (arguments as the guest sees them).
void build_sphere_tables(std::uint32_t view);
// Builds the tables on the view's first render, then draws the globe picture
// at the picture block + 43012; pixels outside the disc get the low byte of
// `background`, or keep what they held when it is 0.
void planet_render_globe(std::uint32_t view, std::uint32_t background);
