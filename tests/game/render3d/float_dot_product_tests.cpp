#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "game/render3d/float_dot_product.h"
#include "tests/support/float_samples.h"

namespace {

// The dot product formed wholly in extended precision, as the x87 forms it.
float extended_dot_product(const Vec3fValue& a, const Vec3fValue& b) {
  return static_cast<float>((static_cast<long double>(a[0]) * b[0] +
                             static_cast<long double>(a[1]) * b[1]) +
                            static_cast<long double>(a[2]) * b[2]);
}

// NaNs are compared by their bits too: the stored float is what counts.
void expect_as_extended(const Vec3fValue& a, const Vec3fValue& b) {
  EXPECT_EQ(std::bit_cast<std::uint32_t>(x87_float_dot_product(a, b)),
            std::bit_cast<std::uint32_t>(extended_dot_product(a, b)))
      << a[0] << ' ' << a[1] << ' ' << a[2] << " . " << b[0] << ' ' << b[1] << ' ' << b[2];
}

// Sums that land on or next to a midpoint between two floats, where the
// x87's 64 bits keep a term that a double's 53 lose; sums that cancel; and
// the values that are no numbers.
TEST(FloatDotProduct, IsTheExtendedOneStoredAtTheEdges) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const float above_one = 1.0f + 0x1p-12f;  // squared: 1 + 2^-11 + 2^-24, a midpoint
  const Vec3fValue cases[][2] = {
      {{above_one, 0x1p-28f, 0.0f}, {above_one, 0x1p-28f, 0.0f}},
      {{above_one, 0x1p-28f, 0.0f}, {above_one, -0x1p-28f, 0.0f}},
      {{above_one, 0x1p-40f, 0x1p-30f}, {above_one, 0x1p-40f, -0x1p-30f}},
      {{-above_one, 0x1p-28f, 0.0f}, {above_one, 0x1p-28f, 0.0f}},
      {{1.0f, 1.0f, 0x1p-30f}, {1.0f, -1.0f, 0x1p-30f}},
      // 2^30 + 2^-20 + 2^-30, less 2^30: a double has lost the last term.
      {{0x1p15f, 0x1p-20f + 0x1p-30f, 0x1p15f}, {0x1p15f, 1.0f, -0x1p15f}},
      {{1.0f, 0.5f, 0.5f}, {1.0f, -1.0f, -1.0f}},
      {{0x1p-70f, 0x1p-70f, 0.0f}, {0x1p-70f, 0x1p-70f, 0.0f}},
      {{0x1p100f, 0x1p100f, 1.0f}, {0x1p100f, -0x1p100f, 1.0f}},
      {{kInf, 1.0f, 0.0f}, {1.0f, 1.0f, 1.0f}},
      {{kInf, kInf, 0.0f}, {1.0f, -1.0f, 1.0f}},
      {{kNaN, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}},
      {{0.0f, -0.0f, 0.0f}, {-1.0f, 1.0f, -1.0f}},
  };
  for (const auto& c : cases) expect_as_extended(c[0], c[1]);
}

// Unit directions and normals as the lighting meets them, nearly
// perpendicular pairs among them, and vectors of any floats.
TEST(FloatDotProduct, IsTheExtendedOneStoredOverTheWholeRange) {
  FloatSamples samples(1481);
  const auto near_unit = [&] {
    return Vec3fValue{samples.float_near(0.5f, 6), samples.float_near(0.5f, 6),
                      samples.float_near(0.5f, 6)};
  };
  for (int i = 0; i < 200000; ++i) {
    const Vec3fValue a = near_unit();
    const Vec3fValue b = near_unit();
    expect_as_extended(a, b);
    // b turned about a's first axis pair: the products all but cancel.
    const float nudge = samples.float_near(0x1p-20f, 8);
    expect_as_extended(a, {a[1], -a[0] + nudge, 0.0f});
    expect_as_extended({samples.any_float(), samples.any_float(), samples.any_float()},
                       {samples.any_float(), samples.any_float(), samples.any_float()});
  }
}

}  // namespace
