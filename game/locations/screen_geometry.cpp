#include "game/locations/screen_geometry.h"

#include <cmath>

#include "runtime/machine/machine_arithmetic.h"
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

ScreenPoint along(ScreenPoint a, ScreenPoint b, long double t) {
  return {along(a.x, b.x, t), along(a.y, b.y, t)};
}

// A float accumulator that adds a 32-bit integer term.
void accumulate(float& sum, std::int32_t term) {
  sum = static_cast<float>(static_cast<long double>(sum) + term);
}

}  // namespace

std::int32_t distance_between(ScreenPoint a, ScreenPoint b) {
  return truncated_root(
      wrapping_add(square(wrapping_sub(b.x, a.x)), square(wrapping_sub(b.y, a.y))));
}

// A segment whose ends coincide gives t = 0 / 0: not a number, taken as past
// the second end. The distance is the one to the truncated point.
SegmentPoint nearest_segment_point(ScreenPoint a, ScreenPoint b, ScreenPoint p) {
  const std::int32_t dx = wrapping_sub(b.x, a.x);
  const std::int32_t dy = wrapping_sub(b.y, a.y);
  const double length_squared = sum_of_squares(dx, dy);
  const std::int32_t dot =
      wrapping_add(wrapping_mul(wrapping_sub(p.x, a.x), dx), wrapping_mul(wrapping_sub(p.y, a.y), dy));
  const double t = static_cast<double>(static_cast<long double>(dot) / length_squared);
  ScreenPoint nearest = b;
  if (t < 0)
    nearest = a;
  else if (t <= 1)
    nearest = along(a, b, t);
  return {nearest,
          truncated_root(sum_of_squares(wrapping_sub(nearest.x, p.x), wrapping_sub(nearest.y, p.y)))};
}

// The parametric test: the numerators and the denominator are 32-bit
// products held as floats, and so are the two positions.
ScreenPoint segments_crossing(ScreenPoint a1, ScreenPoint a2, ScreenPoint b1, ScreenPoint b2) {
  const std::int32_t adx = wrapping_sub(a2.x, a1.x);
  const std::int32_t ady = wrapping_sub(a2.y, a1.y);
  const std::int32_t bdx = wrapping_sub(b2.x, b1.x);
  const std::int32_t bdy = wrapping_sub(b2.y, b1.y);
  const std::int32_t ox = wrapping_sub(a1.x, b1.x);
  const std::int32_t oy = wrapping_sub(a1.y, b1.y);
  const auto denominator =
      static_cast<float>(wrapping_sub(wrapping_mul(bdy, adx), wrapping_mul(ady, bdx)));
  if (denominator == 0) return kNoCrossing;  // parallel or collinear, even overlapping
  const auto numerator_a =
      static_cast<float>(wrapping_sub(wrapping_mul(oy, bdx), wrapping_mul(bdy, ox)));
  const auto numerator_b =
      static_cast<float>(wrapping_sub(wrapping_mul(oy, adx), wrapping_mul(ady, ox)));
  const auto ua = static_cast<float>(static_cast<long double>(numerator_a) / denominator);
  const auto ub = static_cast<float>(static_cast<long double>(numerator_b) / denominator);
  if (ua >= 0 && ua <= 1 && ub >= 0 && ub <= 1) return along(a1, a2, ua);
  return kNoCrossing;
}

// p's row lies between the two ends, so the quotient is small and its
// divisor never 0.
bool edge_toggles(ScreenPoint a, ScreenPoint b, ScreenPoint p) {
  if ((a.y > p.y) == (b.y > p.y)) return false;
  const std::int32_t crossing =
      wrapping_add(a.x, wrapping_mul(wrapping_sub(p.y, a.y), wrapping_sub(b.x, a.x)) /
                            wrapping_sub(b.y, a.y));
  return p.x < crossing;
}

void PlaneFit::add_edge(PlaneVertex a, PlaneVertex b) {
  accumulate(nx_, wrapping_mul(wrapping_add(a.z, b.z), wrapping_sub(a.y, b.y)));
  accumulate(ny_, wrapping_mul(wrapping_add(a.x, b.x), wrapping_sub(a.z, b.z)));
  accumulate(nz_, wrapping_mul(wrapping_add(a.y, b.y), wrapping_sub(a.x, b.x)));
  accumulate(sx_, a.x);
  accumulate(sy_, a.y);
  accumulate(sz_, a.z);
}

// The unit normal and the offset of the plane ux X + uy Y + uz Z + d = 0. An
// outline whose vertices lie on one line, or a plane parallel to z, gives
// quotients that are no numbers: 0x80000000.
std::int32_t PlaneFit::z_at(std::int32_t count, ScreenPoint p) const {
  const long double nx = nx_, ny = ny_, nz = nz_;
  const auto q = static_cast<float>(nx * nx + ny * ny + nz * nz);
  const auto length = static_cast<float>(std::sqrt(static_cast<long double>(q)));
  const auto ux = static_cast<float>(nx / length);
  const auto uy = static_cast<float>(ny / length);
  const auto uz = static_cast<float>(nz / length);
  const std::int32_t w = x87_truncate<std::int32_t>(-(nx * sx_ + ny * sy_ + nz * sz_));
  const auto scaled_length = static_cast<float>(static_cast<long double>(count) * length);
  const auto d = static_cast<float>(w / static_cast<long double>(scaled_length));
  const std::int32_t v = x87_truncate<std::int32_t>(
      -static_cast<long double>(d) - static_cast<long double>(ux) * p.x -
      static_cast<long double>(uy) * p.y);
  return x87_truncate<std::int32_t>(v / static_cast<long double>(uz));
}
