// The geometry of walk areas as game functions, on integer screen points of
// the 640 x 480 location picture (x to the right, y downward): distances,
// the nearest point of a segment, the crossing of two segments, the
// crossing-number test of a point against an area's outline and the scale
// of an area at a point from the plane that best fits its vertices. They
// keep no state; screen_geometry.h holds their arithmetic.
#pragma once

#include <cstdint>

// One vertex of a plane vertex array: three i32, x, y and the z to
// interpolate (an area vertex's scale).
inline constexpr std::uint32_t kPlaneVertexBytes = 12;

// Game functions (arguments and results as the guest sees them; out_x and
// out_y are guest addresses of i32).
std::int32_t point_distance(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
// Writes the point of the segment (x1, y1)-(x2, y2) nearest to (px, py) and
// returns the distance to the written point.
std::int32_t segment_nearest_point(std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                   std::int32_t y2, std::int32_t px, std::int32_t py,
                                   std::uint32_t out_x, std::uint32_t out_y);
// Writes where segment A crosses segment B (ends included), or -1, -1 when
// they do not cross or are parallel.
void segment_intersection(std::int32_t ax1, std::int32_t ay1, std::int32_t ax2, std::int32_t ay2,
                          std::int32_t bx1, std::int32_t by1, std::int32_t bx2, std::int32_t by2,
                          std::uint32_t out_x, std::uint32_t out_y);
// 1 when (x, y) lies inside the outline of the `AreaRecord` at `outline`.
std::int32_t area_contains_point(std::uint32_t outline, std::int32_t x, std::int32_t y);
// The z of the plane fitted to `count` plane vertices at (x, y).
std::int32_t area_plane_at(std::uint32_t vertices, std::int32_t count, std::int32_t x,
                           std::int32_t y);
