// The dot product of two float vectors as the x87 forms it: each product and
// sum in extended precision, the result stored as a float.
#pragma once

#include <cmath>
#include <cstdint>

#include "game/render3d/vector_records.h"
#include "runtime/machine/x87_convert.h"

namespace float_dot_product_parts {

// A product of two floats is exact in a double as in the x87's 64 bits. Each
// of the two sums is then off by at most half a unit in the 53rd bit of the
// magnitudes summed so far, the x87's by far less, so the double sum lies
// within 2.001 x 2^-53 x (|p0| + |p1| + |p2|) of the x87's. A double's unit
// in the last place is at least 2^-53 of its magnitude: while the magnitudes
// add up to at most 16 times the sum's, that is fewer than 33 units.
inline constexpr double kMostCancellation = 16;
inline constexpr std::uint64_t kDoubleSumUnits = 33;

}  // namespace float_dot_product_parts

inline float x87_float_dot_product(const Vec3fValue& a, const Vec3fValue& b) {
  using namespace float_dot_product_parts;
  const double p0 = static_cast<double>(a[0]) * b[0];
  const double p1 = static_cast<double>(a[1]) * b[1];
  const double p2 = static_cast<double>(a[2]) * b[2];
  const double sum = (p0 + p1) + p2;
  if (std::fabs(p0) + std::fabs(p1) + std::fabs(p2) <= kMostCancellation * std::fabs(sum)) {
    if (const auto clear = float_of_all_near(sum, kDoubleSumUnits)) return *clear;
  }
  return static_cast<float>((static_cast<long double>(a[0]) * b[0] +
                             static_cast<long double>(a[1]) * b[1]) +
                            static_cast<long double>(a[2]) * b[2]);
}
