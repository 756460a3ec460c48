/*
 * Turns 14-bit angles into sines, cosines, matrices and vectors, and integer pairs back into
 * angles. Forward work rests on angle_sin_cos, which folds the full turn onto a quarter-wave
 * table; the matrix and vector builders reach it through a guest frame. The way back is integer
 * only: angle_of_vector strips the signs, angle_ratio_atan folds the ratio, and the quadrant is
 * restored last.
 */
#include "game/planets/angle_tables.h"

#include <climits>
#include <cstdint>
#include <functional>

#include "game/binding/game_function.h"
#include "game/records/vector_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

float quarter_cosine(std::uint32_t entry) { return rdf32(kQuarterCosineTable + 4 * entry); }

struct AngleSineCosine {
  float sine, cosine;
};

// `angle_sin_cos` of the angle, its results read back from the caller's
// guest frame.
AngleSineCosine angle_sine_cosine(std::int16_t angle) {
  GuestFrame results(8);
  // Sign extension does no harm, as angle_sin_cos keeps only the low 14 bits: -1 arrives there as
  // 16383.
  game_call<GameFn::angle_sin_cos>(results.address(), results.address() + 4,
                                   static_cast<std::int32_t>(angle));
  return {rdf32(results.address()), rdf32(results.address() + 4)};
}

// One half of the arc tangent: the angle below an eighth of a turn whose
// tangent is numerator/divisor, in 32-bit integer steps.
std::int32_t atan_below_eighth(std::int32_t numerator, std::int32_t divisor) {
  const std::int32_t dividend = wrapping_mul(numerator, 16384);
  // The x86 divide faults on both cases, the second because its quotient does not fit 32 bits; in
  // C++ they are undefined, so they are caught first.
  if (divisor == 0 || (dividend == INT_MIN && divisor == -1)) {
    rt_fail_divide_error(guest_address_of(GameFn::angle_ratio_atan));
  }
  const std::int32_t q = dividend / divisor;
  // q is the ratio times 16384, and the added term bends the straight line toward the arc tangent,
  // vanishing at q = 0 and q = 16384. For 1/2, q is 8192, the term 1456 and r 9648, which gives
  // 1206; for 1/1 the result is 2048, exactly an eighth of a turn.
  const std::int32_t r = wrapping_add(q, wrapping_mul(q, wrapping_sub(16384, q)) / 46080);
  return r >> 3;
}

}  // namespace

void angle_sin_cos(std::uint32_t sine_out, std::uint32_t cosine_out, std::uint32_t angle) {
  const std::uint32_t t = angle & 0x3FFF;
  float sine = 0;
  float cosine = 0;
  // Bits 12 and 13 pick the quadrant, and each index below stays within 0 to 4096, both ends
  // included. Angle 5000 lies in the second: its sine is entry 904, its cosine minus entry 3192.
  switch (t & 0x3000) {
    case 0x0000:
      sine = quarter_cosine(4096 - t);
      cosine = quarter_cosine(t);
      break;
    case 0x1000:
      sine = quarter_cosine(t - 4096);
      cosine = -quarter_cosine(8192 - t);
      break;
    case 0x2000:
      sine = -quarter_cosine(12288 - t);
      cosine = -quarter_cosine(t - 8192);
      break;
    default:
      sine = -quarter_cosine(t - 12288);
      cosine = quarter_cosine(16384 - t);
      break;
  }
  // The entries pass through the x87, which quietens a signalling NaN.
  wrf32(sine_out, with_x87_nan(sine, sine));
  wrf32(cosine_out, with_x87_nan(cosine, cosine));
}

std::uint32_t map_matrix_from_angles(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3,
                                     std::uint32_t out) {
  const AngleSineCosine first = angle_sine_cosine(static_cast<std::int16_t>(a1));
  const AngleSineCosine second = angle_sine_cosine(static_cast<std::int16_t>(a2));
  const AngleSineCosine third = angle_sine_cosine(static_cast<std::int16_t>(a3));
  const auto [sin1, cos1] = first;
  const auto [sin2, cos2] = second;
  const auto [sin3, cos3] = third;
  // These shared products are rounded to float before the entries use them; folding them into the
  // wider expressions could change the last bits.
  const float t1 = x87_float_product(sin1, sin2);
  const float t2 = x87_float_product(cos1, sin2);
  // a x b + c x d or a x b - c x d in extended precision, stored as a float
  // with the NaN the x87 picks of the four.
  const auto products = [](float a, float b, auto combine, float c, float d) {
    return with_x87_nan(static_cast<float>(combine(static_cast<long double>(a) * b,
                                                   static_cast<long double>(c) * d)),
                        a, b, c, d);
  };
  // With all three angles 0 the sines are 0 and the cosines 1, which leaves the identity matrix.
  Matrix3(out).set({
      products(t1, sin3, std::plus<>{}, cos1, cos3),
      x87_float_product(cos2, sin3),
      products(t2, sin3, std::minus<>{}, sin1, cos3),
      products(t1, cos3, std::minus<>{}, cos1, sin3),
      x87_float_product(cos2, cos3),
      products(t2, cos3, std::plus<>{}, sin1, sin3),
      x87_float_product(sin1, cos2),
      with_x87_nan(-sin2, -sin2),
      x87_float_product(cos1, cos2),
  });
  return out;
}

void map_transform_vector(std::uint32_t out, std::uint32_t in, std::uint32_t matrix) {
  const Vec3f v(in);
  const Matrix3 m(matrix);
  for (std::uint32_t j = 0; j < 3; ++j) {
    const Vec3fValue r = v.get();
    // Column j of the matrix: for j = 1, elements 1, 4 and 7.
    const Vec3fValue c = {m.element(j).get(), m.element(3 + j).get(), m.element(6 + j).get()};
    const long double sum = (static_cast<long double>(r[0]) * c[0] +
                             static_cast<long double>(r[1]) * c[1]) +
                            static_cast<long double>(r[2]) * c[2];
    Vec3f(out).component(j).set(
        with_x87_nan(static_cast<float>(sum), r[0], c[0], r[1], c[1], r[2], c[2]));
  }
}

std::int32_t angle_ratio_atan(std::int32_t a, std::int32_t b) {
  if (a < b) return atan_below_eighth(a, b);
  // At an eighth of a turn or more the ratio is inverted and the result taken from a right angle:
  // 2/1 gives 4096 - 1206 = 2890.
  return 4096 - atan_below_eighth(b, a);
}

std::int32_t angle_of_vector(std::int32_t a, std::int32_t b) {
  // The axes are settled first, so the zero vector answers 0 and never reaches the division.
  if (a == 0) return b < 0 ? 8192 : 0;
  if (b == 0) return a < 0 ? 12288 : 4096;
  const bool a_negative = a < 0;
  const bool b_negative = b < 0;
  const auto r = static_cast<std::int32_t>(game_call<GameFn::angle_ratio_atan>(
      a_negative ? wrapping_neg(a) : a, b_negative ? wrapping_neg(b) : b));
  // A tiny ratio can round to 0; without this case a negative a with a positive b would answer
  // 16384, outside the range.
  if (r == 0) return b_negative ? 8192 : 0;
  if (a_negative && b_negative) return r + 8192;
  if (a_negative) return 16384 - r;
  if (b_negative) return 8192 - r;
  return r;
}

void vector_from_angles(std::uint32_t out, std::uint32_t length, std::uint32_t azimuth,
                        std::uint32_t elevation) {
  const AngleSineCosine turn = angle_sine_cosine(static_cast<std::int16_t>(azimuth));
  const AngleSineCosine rise = angle_sine_cosine(static_cast<std::int16_t>(elevation));
  const auto signed_length = static_cast<std::int16_t>(length);
  const Vec3f vector(out);
  vector.z().set(x87_float_product(signed_length, rise.sine));
  // The length in the level plane, rounded to float before x and y are taken from it. Length 100,
  // azimuth 4096, elevation 0 gives x 100, y 0, z 0.
  const float level = x87_float_product(signed_length, rise.cosine);
  vector.x().set(x87_float_product(level, turn.sine));
  vector.y().set(x87_float_product(level, turn.cosine));
}
