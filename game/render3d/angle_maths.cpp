#include "game/render3d/angle_maths.h"

#include <cmath>

#include "game/binding/game_function.h"
#include "game/render3d/maths_data.h"
#include "game/render3d/vector_records.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

constexpr int kFixedFractionBits = 24;

// (x * y) >> 24 on the 64-bit product; the low 32 bits are kept.
std::int32_t fixed_product(std::int32_t x, std::int32_t y) {
  return low_word((std::int64_t{x} * y) >> kFixedFractionBits);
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
  const long double l = length;
  Vec3f(out).set({static_cast<float>(l * sa.sine * sb.cosine),
                  static_cast<float>(l * sa.cosine * sb.cosine),
                  static_cast<float>(l * sb.sine)});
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
  const long double k = kOctantArcTangentScale.get();
  const bool steep = !(a < b);
  const std::int32_t ratio =
      x87_truncate<std::int32_t>(steep ? k * b / a : k * a / b);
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
