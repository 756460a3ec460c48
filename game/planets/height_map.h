// The relief of a planet: a 256 x 256 map of byte heights made by recursive
// midpoint displacement in the generator's work map. Height 0 marks a point
// not set yet; column 255 is tied to column 0 so that the map joins up where
// the globe wraps round.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).
// Fills the whole map at the work map; of the view only its width is read.
void height_map_generate(std::uint32_t view);
void height_subdivide(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);
// Sets the point m between a and b and returns the height it stored.
std::int32_t height_displace_point(std::int32_t xa, std::int32_t ya, std::int32_t xm,
                                   std::int32_t ym, std::int32_t xb, std::int32_t yb);
