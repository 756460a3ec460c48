#include "game/render3d/angle_maths.h"

#include <cmath>
#include <limits>

#include "game/binding/game_function.h"
#include "game/render3d/maths_data.h"
#include "game/records/vector_records.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

constexpr int kFixedFractionBits = 24;

// (x * y) >> 24 on the 64-bit product; the low 32 bits are kept.
std::int32_t fixed_product(std::int32_t x, std::int32_t y) {
  return low_word((std::int64_t{x} * y) >> kFixedFractionBits);
}

// Quotients below this magnitude truncate alike in double and extended
// precision (see `truncated_scaled_quotient`).
constexpr double kSameTruncationBelow = 0x1p29;
// From here on (and for infinities and NaN) no rounding brings a quotient
// into the 32-bit range: the conversion gives the integer indefinite.
constexpr double kOutOfRangeFrom = 0x1p32;

// k * n / d truncated as the x87 computes it: k * n exactly (two 24-bit
// significands), the quotient rounded to 64 bits. The product is exact in a
// double too, so the two quotients differ only in their rounding, to 53 or
// 64 bits. A quotient q = p 2^e / (m 2^f) (p of 48 bits, m of 24) that is no
// integer lies at least min(1/m, q/p) from every integer: beyond 2^-24, or
// beyond q 2^-48. Below 2^29 half a unit of the double's last place is at
// most 2^-25 and q 2^-53, so neither rounding reaches the next integer and
// both truncate to the same value. Only quotients near the 32-bit limits
// take the extended path.
std::int32_t truncated_scaled_quotient(float k, float n, float d) {
  const double quotient = static_cast<double>(k) * n / d;
  const double magnitude = std::fabs(quotient);
  if (magnitude < kSameTruncationBelow) return static_cast<std::int32_t>(quotient);
  if (!(magnitude < kOutOfRangeFrom)) return std::numeric_limits<std::int32_t>::min();
  return x87_truncate<std::int32_t>(static_cast<long double>(k) * n / d);
}

// x * y of two floats is exact in a double as in the x87's 64 bits, so the
// double product times z lies within half a unit in its last place of the
// x87's.
constexpr std::uint64_t kDoubleProductUnits = 1;

// The float the x87 stores for x * y * z, each product in extended
// precision.
float float_product(float x, float y, float z) {
  if (const auto clear = float_of_all_near(static_cast<double>(x) * y * z, kDoubleProductUnits))
    return *clear;
  return with_x87_nan(static_cast<float>(static_cast<long double>(x) * y * z), x, y, z);
}

}  // namespace

std::int32_t fixed_sin(std::int32_t angle) { return table_sine_cosine(angle).sine; }

std::int32_t fixed_cos(std::int32_t angle) { return table_sine_cosine(angle).cosine; }

void sin_cos_to_float(std::uint32_t out_sin, std::uint32_t out_cos, std::int32_t angle) {
  const SineCosine value = float_sine_cosine(angle);
  wrf32(out_sin, value.sine);
  wrf32(out_cos, value.cosine);
}

void angles_to_direction(std::uint32_t out, float length, std::int32_t a, std::int32_t b) {
  const SineCosine sa = float_sine_cosine(a);
  const SineCosine sb = float_sine_cosine(b);
  // A product of two floats rounds alike in floats and in extended precision.
  Vec3f(out).set({float_product(length, sa.sine, sb.cosine),
                  float_product(length, sa.cosine, sb.cosine),
                  with_x87_nan(length * sb.sine, length, sb.sine)});
}

void angles_to_direction_fixed(std::uint32_t out, std::int32_t length, std::int32_t a,
                               std::int32_t b) {
  const FixedSineCosine sa = table_sine_cosine(a);
  const FixedSineCosine sb = table_sine_cosine(b);
  const std::int32_t w = fixed_product(sb.cosine, length);
  wr32(out, static_cast<std::uint32_t>(fixed_product(sa.sine, w)));
  wr32(out + 4, static_cast<std::uint32_t>(fixed_product(sa.cosine, w)));
  wr32(out + 8, static_cast<std::uint32_t>(fixed_product(sb.sine, length)));
}

std::int32_t atan_octant(float a, float b) {
  const float k = kOctantArcTangentScale.get();
  const bool steep = !(a < b);
  const std::int32_t ratio =
      steep ? truncated_scaled_quotient(k, b, a) : truncated_scaled_quotient(k, a, b);
  // A parabola that bends the linear ratio toward the arc tangent.
  const std::int32_t u =
      wrapping_add(ratio, wrapping_mul(ratio, wrapping_sub(kFullTurn, ratio)) / 46080);
  return steep ? wrapping_sub(kQuarterTurn, u >> 3) : u >> 3;
}

std::int32_t angle_atan2(float a, float b) {
  if (a == 0.0f) return b < 0.0f ? kHalfTurn : 0;
  if (b == 0.0f) return a > 0.0f ? kQuarterTurn : 3 * kQuarterTurn;
  const auto t = static_cast<std::int32_t>(
      game_call<GameFn::atan_octant>(std::fabs(a), std::fabs(b)));
  if (t == 0) return b < 0.0f ? kHalfTurn : 0;
  if (a > 0.0f) return b > 0.0f ? t : wrapping_sub(kHalfTurn, t);
  return b < 0.0f ? wrapping_add(kHalfTurn, t) : wrapping_sub(kFullTurn, t);
}

std::uint32_t angle_to_radians(std::int32_t n) {
  return float_result(static_cast<long double>(n) * kAngleUnitsToRadians.get());
}

std::uint32_t scale_int_to_float(std::int32_t n) {
  return float_result(static_cast<long double>(n) * kIntToFloatScale.get());
}
