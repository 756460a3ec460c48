/*
 * Gives the geometry routines of screen_geometry.h the form of game functions: plain integers
 * become points, guest records become vertex readers, and results go back as return values or
 * through guest addresses.
 */
#include "game/locations/area_geometry.h"

#include "game/locations/screen_geometry.h"
#include "game/records/walk_area_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Negative coordinates keep their bit pattern, so the -1 of a missing crossing is stored as
// 0xFFFFFFFF and reads back as -1.
void write_point(std::uint32_t out_x, std::uint32_t out_y, ScreenPoint point) {
  wr32(out_x, static_cast<std::uint32_t>(point.x));
  wr32(out_y, static_cast<std::uint32_t>(point.y));
}

}  // namespace

std::int32_t point_distance(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  return distance_between({x1, y1}, {x2, y2});
}

std::int32_t segment_nearest_point(std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                   std::int32_t y2, std::int32_t px, std::int32_t py,
                                   std::uint32_t out_x, std::uint32_t out_y) {
  const SegmentPoint nearest = nearest_segment_point({x1, y1}, {x2, y2}, {px, py});
  write_point(out_x, out_y, nearest.point);
  return nearest.distance;
}

void segment_intersection(std::int32_t ax1, std::int32_t ay1, std::int32_t ax2, std::int32_t ay2,
                          std::int32_t bx1, std::int32_t by1, std::int32_t bx2, std::int32_t by2,
                          std::uint32_t out_x, std::uint32_t out_y) {
  write_point(out_x, out_y, segments_crossing({ax1, ay1}, {ax2, ay2}, {bx1, by1}, {bx2, by2}));
}

std::int32_t area_contains_point(std::uint32_t outline, std::int32_t x, std::int32_t y) {
  const AreaRecord area(outline);
  // Vertices are read from guest memory on demand, by index, so the outline is not copied first.
  // The reader refers to the local area and must not outlive this call.
  const auto vertex_at = [&area](std::int32_t i) {
    const AreaVertex vertex = area.vertex(i);
    return ScreenPoint{vertex.x().get(), vertex.y().get()};
  };
  return outline_holds(area.vertex_count().get(), vertex_at, {x, y}) ? 1 : 0;
}

std::int32_t area_plane_at(std::uint32_t vertices, std::int32_t count, std::int32_t x,
                           std::int32_t y) {
  const auto vertex_at = [vertices](std::int32_t i) {
    // Vertices lie 12 bytes apart: vertex 2 starts at byte 24, with its x at 24, y at 28 and z at
    // 32.
    const std::uint32_t at = vertices + kPlaneVertexBytes * static_cast<std::uint32_t>(i);
    return PlaneVertex{rds32(at), rds32(at + 4), rds32(at + 8)};
  };
  return plane_z_at(count, vertex_at, {x, y});
}
