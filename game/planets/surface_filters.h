// The smoothing filters of the planet surface passes. Each reads rows 0 to
// height - 2 of the work map, writes as many rows of the view's width into
// `destination` (256-byte rows), pixel after pixel in row order, and makes
// the destination the work map; the destination's last row keeps what it
// held. The destination may be the work map itself: a pixel read after it
// was written then gives its new value.
#pragma once

#include <cstdint>

// Game functions (arguments as the guest sees them).
// The mean of the pixel, its right neighbour and the two below them.
void surface_smooth_box(std::uint32_t view, std::uint32_t destination);
// (m(x + 2) + m(x + 1) + 2 m(x)) / 4 along the row, columns wrapping.
void surface_smooth_row4(std::uint32_t view, std::uint32_t destination);
// The mean of eight pixels three apart, from the pixel leftward, columns
// wrapping.
void surface_smear_row8(std::uint32_t view, std::uint32_t destination);
