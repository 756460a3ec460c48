// The arithmetic of the walk areas' geometry on integer screen points, in
// host terms: the game functions of area_geometry.h apply it to guest
// memory, and it is all they compute.
//
// Values kept between steps have the width of the machine code (32-bit
// integers that wrap, floats, doubles); every other intermediate is an x87
// extended value, and conversions to integers truncate toward zero, giving
// 0x80000000 for NaN and for values outside the 32-bit range.
#pragma once

#include <cstdint>

struct ScreenPoint {
  std::int32_t x, y;
  friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

// What a crossing test gives for segments that do not cross.
inline constexpr ScreenPoint kNoCrossing{-1, -1};

std::int32_t distance_between(ScreenPoint a, ScreenPoint b);

// The point of segment a-b nearest to p, and the distance from p to it.
struct SegmentPoint {
  ScreenPoint point;
  std::int32_t distance;
};
SegmentPoint nearest_segment_point(ScreenPoint a, ScreenPoint b, ScreenPoint p);

// Where segment a1-a2 crosses segment b1-b2, ends included, on segment A;
// kNoCrossing for segments that miss each other or are parallel.
ScreenPoint segments_crossing(ScreenPoint a1, ScreenPoint a2, ScreenPoint b1, ScreenPoint b2);

// Whether the edge from a to b toggles the crossing-number test of p: its
// ends lie on either side of p's row and p lies left of where it crosses.
bool edge_toggles(ScreenPoint a, ScreenPoint b, ScreenPoint p);

// Whether an outline of `count` vertices (none when count <= 0), closing
// from the last back to the first, holds p; `vertex_at(i)` gives vertex i.
template <typename VertexAt>
bool outline_holds(std::int32_t count, VertexAt vertex_at, ScreenPoint p) {
  bool inside = false;
  for (std::int32_t i = 0, j = count - 1; i < count; j = i++)
    if (edge_toggles(vertex_at(i), vertex_at(j), p)) inside = !inside;
  return inside;
}

// The plane fitted to a polygon of vertices x, y and z (Newell's normal
// through the mean of the vertices), solved for z at a point.
struct PlaneVertex {
  std::int32_t x, y, z;
};

class PlaneFit {
 public:
  // Adds the edge from a to the next vertex b.
  void add_edge(PlaneVertex a, PlaneVertex b);
  std::int32_t z_at(std::int32_t count, ScreenPoint p) const;

 private:
  float nx_ = 0, ny_ = 0, nz_ = 0, sx_ = 0, sy_ = 0, sz_ = 0;
};

template <typename VertexAt>
std::int32_t plane_z_at(std::int32_t count, VertexAt vertex_at, ScreenPoint p) {
  PlaneFit fit;
  for (std::int32_t i = 0; i < count; ++i) fit.add_edge(vertex_at(i), vertex_at((i + 1) % count));
  return fit.z_at(count, p);
}
