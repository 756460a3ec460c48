// The drawing primitives of the planet surface passes. They work on the map
// that `kSurfaceWorkMap` names (256-byte rows); of the view only its width
// and height are read, and coordinates wrap round the surface.
#pragma once

#include <cstdint>

#include "game/planets/planet_view.h"

// For the passes.
// The bytes that the view's surface covers, width x height, cut to one map.
std::uint32_t surface_area_bytes(const PlanetView& view);

struct SurfacePoint {
  std::int32_t x, y;
};

// A random point of the surface: x and y drawn in this order, 0 to 32767
// each, then their remainders by the view's width and height (a zero extent
// is the machine's divide error at `site`).
SurfacePoint draw_surface_point(const PlanetView& view, std::uint32_t site);

// Game functions (arguments as the guest sees them).
// Sets `count` bytes from column 0 of `row` to the low byte of `value`.
void surface_fill_row(std::int16_t row, std::int16_t count, std::int16_t value);
// Halves every height of the surface, raising 0 to 1: heights 0 to 255
// become colour indices 1 to 127.
void surface_halve(std::uint32_t view);
// Lowers the disc of `radius` about (x + 100, y + 100) by 16, wrapping
// bytes; the colour is not used.
void surface_dent_disc(std::uint32_t view, std::int16_t x, std::int16_t y, std::int16_t radius,
                       std::int16_t colour);
// Pulls an ellipse twice as wide as high about (x + 100, y + 100) toward
// `colour`: half way at the centre, not at all at the rim.
void surface_blend_spot(std::uint32_t view, std::int16_t x, std::int16_t y, std::int16_t radius,
                        std::int16_t colour);
// Walks `steps` random steps from (x, y), darkening each pixel it stands on
// by 4 (pixels below 4 keep their value) before it moves on.
void surface_darken_walk(std::uint32_t view, std::uint32_t x, std::uint32_t y, std::uint32_t unused,
                         std::int16_t steps);
