#include "game/render3d/clip_volume.h"

#include <cmath>

#include "game/records/render_object_records.h"
#include "game/records/vector_records.h"
#include "runtime/machine/x87_convert.h"

namespace {

// A view-space point with its float coordinates widened exactly.
struct ViewPoint {
  long double x, y, z;
};

ViewPoint view_point(const Vec3f& vector) {
  const Vec3fValue p = vector.get();
  return {p[0], p[1], p[2]};
}

// The four side planes in the order in which a vertex is tested against them.
enum class SidePlane { left, right, top, bottom };

// Whether the point lies outside the plane; a point on it, and a NaN
// coordinate, are inside.
bool outside_side_plane(SidePlane plane, const ViewPoint& p) {
  switch (plane) {
    case SidePlane::left: return p.x < p.z * ProjectionPlanes::left_slope.get();
    case SidePlane::right: return p.x > p.z * ProjectionPlanes::right_slope.get();
    case SidePlane::top: return p.y < p.z * ProjectionPlanes::top_slope.get();
    case SidePlane::bottom: break;
  }
  return p.y > p.z * ProjectionPlanes::bottom_slope.get();
}

constexpr std::uint32_t kSidePlaneBits[] = {kOutsideLeft, kOutsideRight, kOutsideTop,
                                            kOutsideBottom};

// The bit of the first side plane from `first` on that the point lies
// outside, 0 for none; `first` one past bottom tests none.
std::uint32_t side_plane_outcode(const ViewPoint& p, int first) {
  for (int plane = first; plane < 4; ++plane) {
    if (outside_side_plane(static_cast<SidePlane>(plane), p)) return kSidePlaneBits[plane];
  }
  return 0;
}

// Projects a point inside the near and side planes and answers its screen
// bits.
std::uint32_t project_into(const ViewPoint& p, const ScreenPoint& screen,
                           const ProjectionConstants& constants) {
  const long double w = 1.0L / p.z;
  const long double rounding = constants.rounding_offset.get();
  const std::int32_t depth = x87_truncate<std::int32_t>(w * constants.depth_scale.get());
  const std::int32_t sx =
      x87_truncate<std::int32_t>(p.x * ProjectionPlanes::horizontal_scale.get() * w + rounding +
                                 kCamera.buffer_centre_column().get());
  const std::int32_t sy =
      x87_truncate<std::int32_t>(p.y * ProjectionPlanes::vertical_scale.get() * w + rounding +
                                 kCamera.buffer_centre_row().get());
  screen.depth().set(depth > kNearestDepth ? kNearestDepth : depth);
  screen.sx().set(sx);
  screen.sy().set(sy);
  return screen_outcode(sx, sy, ViewBounds::current());
}

// The outcode of the side planes from `first` on and, inside them, the
// projection; the outcode is stored in the `ClipVertex`.
void classify_from(int first, const ClipVertex& vertex, const ScreenPoint& screen,
                   const ProjectionConstants& constants) {
  const ViewPoint p = view_point(vertex.position());
  std::uint32_t outcode = side_plane_outcode(p, first);
  if (outcode == 0) outcode = project_into(p, screen, constants);
  vertex.outcode().set(outcode);
}

void finish_clip_vertex(int first, std::uint32_t clip_vertex, std::uint32_t screen_vertex,
                        const ProjectionConstants& constants) {
  classify_from(first, ClipVertex(clip_vertex), ScreenPoint(screen_vertex), constants);
}

}  // namespace

std::int32_t test_bounds_in_view(std::uint32_t centre, std::uint32_t extent) {
  const ViewPoint c = view_point(Vec3f(centre));
  const ViewPoint e = view_point(Vec3f(extent));
  const long double far_z = c.z + std::fabs(e.z);
  if (far_z < 1.0L) return 0;
  if (c.x + std::fabs(e.x) < far_z * ProjectionPlanes::left_slope.get()) return 0;
  if (c.x - std::fabs(e.x) > far_z * ProjectionPlanes::right_slope.get()) return 0;
  if (c.y + std::fabs(e.y) < far_z * ProjectionPlanes::top_slope.get()) return 0;
  if (c.y - std::fabs(e.y) > far_z * ProjectionPlanes::bottom_slope.get()) return 0;
  return 1;
}

void classify_vertex(std::uint32_t vertex) {
  const ObjectVertex point(vertex);
  point.sx().set(-1);
  point.sy().set(-1);
  if (point.view().position().z().get() < 1.0f) {
    point.view().outcode().set(kOutsideNear);
    return;
  }
  classify_from(0, point.view(), point, kClassifyProjection);
}

void finish_clip_vertex_near(std::uint32_t clip_vertex, std::uint32_t screen_vertex) {
  finish_clip_vertex(0, clip_vertex, screen_vertex, kNearFinishProjection);
}

void finish_clip_vertex_left(std::uint32_t clip_vertex, std::uint32_t screen_vertex) {
  finish_clip_vertex(1, clip_vertex, screen_vertex, kLeftFinishProjection);
}

void finish_clip_vertex_right(std::uint32_t clip_vertex, std::uint32_t screen_vertex) {
  finish_clip_vertex(2, clip_vertex, screen_vertex, kRightFinishProjection);
}

void finish_clip_vertex_top(std::uint32_t clip_vertex, std::uint32_t screen_vertex) {
  finish_clip_vertex(3, clip_vertex, screen_vertex, kTopFinishProjection);
}

void finish_clip_vertex_bottom(std::uint32_t clip_vertex, std::uint32_t screen_vertex) {
  finish_clip_vertex(4, clip_vertex, screen_vertex, kBottomFinishProjection);
}
