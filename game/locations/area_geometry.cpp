#include "game/locations/area_geometry.h"

#include <cmath>

#include "game/locations/walk_area_records.h"
#include "game/render3d/machine_arithmetic.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/x87_convert.h"

namespace {

std::int32_t square(std::int32_t value) { return wrapping_mul(value, value); }

// The truncated square root of a sum of two squares held as a double.
std::int32_t truncated_root(double sum) { return x87_truncate<std::int32_t>(std::sqrt(sum)); }

double sum_of_squares(std::int32_t dx, std::int32_t dy) {
  return static_cast<double>(static_cast<long double>(square(dx)) + square(dy));
}

// a + t (b - a), the difference taken in 32 bits.
std::int32_t along(std::int32_t a, std::int32_t b, long double t) {
  return x87_truncate<std::int32_t>(a + t * wrapping_sub(b, a));
}

struct PlaneVertex {
  std::int32_t x, y, z;
};

PlaneVertex plane_vertex(std::uint32_t vertices, std::int32_t i) {
  const std::uint32_t at = vertices + kPlaneVertexBytes * static_cast<std::uint32_t>(i);
  return {rds32(at), rds32(at + 4), rds32(at + 8)};
}

// A float accumulator that adds a 32-bit integer term.
void accumulate(float& sum, std::int32_t term) {
  sum = static_cast<float>(static_cast<long double>(sum) + term);
}

}  // namespace

std::int32_t point_distance(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  const std::int32_t sum = wrapping_add(square(wrapping_sub(x2, x1)), square(wrapping_sub(y2, y1)));
  return truncated_root(sum);
}

std::int32_t segment_nearest_point(std::int32_t x1, std::int32_t y1, std::int32_t x2,
                                   std::int32_t y2, std::int32_t px, std::int32_t py,
                                   std::uint32_t out_x, std::uint32_t out_y) {
  const std::int32_t dx = wrapping_sub(x2, x1);
  const std::int32_t dy = wrapping_sub(y2, y1);
  const double length_squared = sum_of_squares(dx, dy);
  const std::int32_t dot =
      wrapping_add(wrapping_mul(wrapping_sub(px, x1), dx), wrapping_mul(wrapping_sub(py, y1), dy));
  // A segment whose ends coincide gives 0 / 0: not a number, taken as past
  // the second end.
  const double t = static_cast<double>(static_cast<long double>(dot) / length_squared);
  std::int32_t x = x2;
  std::int32_t y = y2;
  if (t < 0) {
    x = x1;
    y = y1;
  } else if (t <= 1) {
    x = along(x1, x2, t);
    y = along(y1, y2, t);
  }
  wr32(out_x, static_cast<std::uint32_t>(x));
  wr32(out_y, static_cast<std::uint32_t>(y));
  return truncated_root(sum_of_squares(wrapping_sub(x, px), wrapping_sub(y, py)));
}

void segment_intersection(std::int32_t ax1, std::int32_t ay1, std::int32_t ax2, std::int32_t ay2,
                          std::int32_t bx1, std::int32_t by1, std::int32_t bx2, std::int32_t by2,
                          std::uint32_t out_x, std::uint32_t out_y) {
  const std::int32_t adx = wrapping_sub(ax2, ax1);
  const std::int32_t ady = wrapping_sub(ay2, ay1);
  const std::int32_t bdx = wrapping_sub(bx2, bx1);
  const std::int32_t bdy = wrapping_sub(by2, by1);
  const std::int32_t ox = wrapping_sub(ax1, bx1);
  const std::int32_t oy = wrapping_sub(ay1, by1);
  const auto denominator = static_cast<float>(wrapping_sub(wrapping_mul(bdy, adx), wrapping_mul(ady, bdx)));
  const auto numerator_a = static_cast<float>(wrapping_sub(wrapping_mul(oy, bdx), wrapping_mul(bdy, ox)));
  const auto numerator_b = static_cast<float>(wrapping_sub(wrapping_mul(oy, adx), wrapping_mul(ady, ox)));
  std::int32_t x = -1;
  std::int32_t y = -1;
  // Parallel and collinear segments never cross, even where they overlap.
  if (denominator != 0) {
    const auto ua = static_cast<float>(static_cast<long double>(numerator_a) / denominator);
    const auto ub = static_cast<float>(static_cast<long double>(numerator_b) / denominator);
    if (ua >= 0 && ua <= 1 && ub >= 0 && ub <= 1) {
      x = along(ax1, ax2, ua);
      y = along(ay1, ay2, ua);
    }
  }
  wr32(out_x, static_cast<std::uint32_t>(x));
  wr32(out_y, static_cast<std::uint32_t>(y));
}

// Each edge whose ends lie on either side of the point's row toggles the
// answer when the point lies left of where the edge crosses that row.
std::int32_t area_contains_point(std::uint32_t outline, std::int32_t x, std::int32_t y) {
  const AreaRecord area(outline);
  const std::int32_t count = area.vertex_count().get();
  std::int32_t inside = 0;
  for (std::int32_t i = 0, j = count - 1; i < count; j = i++) {
    const AreaVertex vi = area.vertex(i);
    const AreaVertex vj = area.vertex(j);
    const std::int32_t xi = vi.x().get();
    const std::int32_t yi = vi.y().get();
    const std::int32_t xj = vj.x().get();
    const std::int32_t yj = vj.y().get();
    if ((yi > y) == (yj > y)) continue;
    // The point's row lies between the two ends, so the quotient is small
    // and the divisor never 0.
    const std::int32_t crossing =
        wrapping_add(xi, wrapping_mul(wrapping_sub(y, yi), xj - xi) / (yj - yi));
    if (x < crossing) inside = 1 - inside;
  }
  return inside;
}

// Newell's normal of the polygon, and the plane through the mean of its
// vertices, solved for z.
std::int32_t area_plane_at(std::uint32_t vertices, std::int32_t count, std::int32_t x,
                           std::int32_t y) {
  float nx = 0, ny = 0, nz = 0, sx = 0, sy = 0, sz = 0;
  for (std::int32_t i = 0; i < count; ++i) {
    const PlaneVertex a = plane_vertex(vertices, i);
    const PlaneVertex b = plane_vertex(vertices, (i + 1) % count);
    accumulate(nx, wrapping_mul(wrapping_add(a.z, b.z), wrapping_sub(a.y, b.y)));
    accumulate(ny, wrapping_mul(wrapping_add(a.x, b.x), wrapping_sub(a.z, b.z)));
    accumulate(nz, wrapping_mul(wrapping_add(a.y, b.y), wrapping_sub(a.x, b.x)));
    accumulate(sx, a.x);
    accumulate(sy, a.y);
    accumulate(sz, a.z);
  }
  const auto q = static_cast<float>(static_cast<long double>(nx) * nx +
                                    static_cast<long double>(ny) * ny +
                                    static_cast<long double>(nz) * nz);
  const auto length = static_cast<float>(std::sqrt(static_cast<long double>(q)));
  const auto ux = static_cast<float>(nx / static_cast<long double>(length));
  const auto uy = static_cast<float>(ny / static_cast<long double>(length));
  const auto uz = static_cast<float>(nz / static_cast<long double>(length));
  const std::int32_t w = x87_truncate<std::int32_t>(
      -(static_cast<long double>(nx) * sx + static_cast<long double>(ny) * sy +
        static_cast<long double>(nz) * sz));
  const auto scaled_length = static_cast<float>(static_cast<long double>(count) * length);
  const auto d = static_cast<float>(w / static_cast<long double>(scaled_length));
  const std::int32_t v = x87_truncate<std::int32_t>(-static_cast<long double>(d) -
                                                    static_cast<long double>(ux) * x -
                                                    static_cast<long double>(uy) * y);
  return x87_truncate<std::int32_t>(v / static_cast<long double>(uz));
}
