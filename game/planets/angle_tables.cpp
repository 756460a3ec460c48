#include "game/planets/angle_tables.h"

#include <climits>
#include <cstdint>

#include "game/binding/game_function.h"
#include "game/records/vector_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

long double quarter_cosine(std::uint32_t entry) {
  return rdf32(kQuarterCosineTable + 4 * entry);
}

struct AngleSineCosine {
  long double sine, cosine;
};

// `angle_sin_cos` of the angle, its results read back from the caller's
// guest frame.
AngleSineCosine angle_sine_cosine(std::int16_t angle) {
  GuestFrame results(8);
  game_call<GameFn::angle_sin_cos>(results.address(), results.address() + 4,
                                   static_cast<std::int32_t>(angle));
  return {rdf32(results.address()), rdf32(results.address() + 4)};
}

// One half of the arc tangent: the angle below an eighth of a turn whose
// tangent is numerator/divisor, in 32-bit integer steps.
std::int32_t atan_below_eighth(std::int32_t numerator, std::int32_t divisor) {
  const std::int32_t dividend = wrapping_mul(numerator, 16384);
  if (divisor == 0 || (dividend == INT_MIN && divisor == -1)) {
    rt_fail_divide_error(guest_address_of(GameFn::angle_ratio_atan));
  }
  const std::int32_t q = dividend / divisor;
  const std::int32_t r = wrapping_add(q, wrapping_mul(q, wrapping_sub(16384, q)) / 46080);
  return r >> 3;
}

}  // namespace

void angle_sin_cos(std::uint32_t sine_out, std::uint32_t cosine_out, std::uint32_t angle) {
  const std::uint32_t t = angle & 0x3FFF;
  long double sine = 0;
  long double cosine = 0;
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
  wrf32(sine_out, static_cast<float>(sine));
  wrf32(cosine_out, static_cast<float>(cosine));
}

std::uint32_t map_matrix_from_angles(std::uint32_t a1, std::uint32_t a2, std::uint32_t a3,
                                     std::uint32_t out) {
  const AngleSineCosine first = angle_sine_cosine(static_cast<std::int16_t>(a1));
  const AngleSineCosine second = angle_sine_cosine(static_cast<std::int16_t>(a2));
  const AngleSineCosine third = angle_sine_cosine(static_cast<std::int16_t>(a3));
  const auto [sin1, cos1] = first;
  const auto [sin2, cos2] = second;
  const auto [sin3, cos3] = third;
  const long double t1 = static_cast<float>(sin1 * sin2);
  const long double t2 = static_cast<float>(cos1 * sin2);
  Matrix3(out).set({
      static_cast<float>(t1 * sin3 + cos1 * cos3),
      static_cast<float>(cos2 * sin3),
      static_cast<float>(t2 * sin3 - sin1 * cos3),
      static_cast<float>(t1 * cos3 - cos1 * sin3),
      static_cast<float>(cos2 * cos3),
      static_cast<float>(t2 * cos3 + sin1 * sin3),
      static_cast<float>(sin1 * cos2),
      static_cast<float>(-sin2),
      static_cast<float>(cos1 * cos2),
  });
  return out;
}

void map_transform_vector(std::uint32_t out, std::uint32_t in, std::uint32_t matrix) {
  const Vec3f v(in);
  const Matrix3 m(matrix);
  for (std::uint32_t j = 0; j < 3; ++j) {
    const long double x = v.x().get();
    const long double y = v.y().get();
    const long double z = v.z().get();
    const long double sum =
        (x * m.element(j).get() + y * m.element(3 + j).get()) + z * m.element(6 + j).get();
    Vec3f(out).component(j).set(static_cast<float>(sum));
  }
}

std::int32_t angle_ratio_atan(std::int32_t a, std::int32_t b) {
  if (a < b) return atan_below_eighth(a, b);
  return 4096 - atan_below_eighth(b, a);
}

std::int32_t angle_of_vector(std::int32_t a, std::int32_t b) {
  if (a == 0) return b < 0 ? 8192 : 0;
  if (b == 0) return a < 0 ? 12288 : 4096;
  const bool a_negative = a < 0;
  const bool b_negative = b < 0;
  const auto r = static_cast<std::int32_t>(game_call<GameFn::angle_ratio_atan>(
      a_negative ? wrapping_neg(a) : a, b_negative ? wrapping_neg(b) : b));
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
  const long double signed_length = static_cast<std::int16_t>(length);
  const Vec3f vector(out);
  vector.z().set(static_cast<float>(signed_length * rise.sine));
  const long double level = static_cast<float>(signed_length * rise.cosine);
  vector.x().set(static_cast<float>(level * turn.sine));
  vector.y().set(static_cast<float>(level * turn.cosine));
}
