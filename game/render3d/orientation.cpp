#include "game/render3d/orientation.h"

#include <cmath>
#include <numbers>

#include "game/binding/game_function.h"
#include "game/render3d/maths_data.h"
#include "game/render3d/vector_maths.h"
#include "game/records/vector_records.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

// Radians to angle units for headings and rolls, a constant of the code (the
// pitches take theirs from the data).
constexpr double kRadiansToAngleUnits = kHalfTurn / std::numbers::pi;

SineCosine sine_cosine_of(std::int32_t angle) {
  const GuestFrame locals(8);
  game_call<GameFn::sin_cos_to_float>(locals.address(), locals.address() + 4, angle);
  return {rdf32(locals.address()), rdf32(locals.address() + 4)};
}

Matrix3Value rotation_from_angles(std::int32_t h, std::int32_t p, std::int32_t r) {
  const SineCosine heading = sine_cosine_of(h);
  const SineCosine pitch = sine_cosine_of(p);
  const SineCosine roll = sine_cosine_of(r);
  const long double sh = heading.sine, ch = heading.cosine;
  const long double sp = pitch.sine, cp = pitch.cosine;
  const long double sr = roll.sine, cr = roll.cosine;
  // A NaN element is the one the x87 picks of the element's operands; the
  // negated sine is a NaN quietened as the x87 loads it.
  return {with_x87_nan(static_cast<float>(ch * cr + sh * sp * sr), ch, cr, sh, sp, sr),
          with_x87_nan(static_cast<float>(cp * sr), cp, sr),
          with_x87_nan(static_cast<float>(ch * sp * sr - sh * cr), ch, sp, sr, sh, cr),
          with_x87_nan(static_cast<float>(sh * sp * cr - ch * sr), sh, sp, cr, ch, sr),
          with_x87_nan(static_cast<float>(cp * cr), cp, cr),
          with_x87_nan(static_cast<float>(sh * sr + ch * sp * cr), sh, sr, ch, sp, cr),
          with_x87_nan(static_cast<float>(sh * cp), sh, cp),
          with_x87_nan(-pitch.sine, -pitch.sine),
          with_x87_nan(static_cast<float>(ch * cp), ch, cp)};
}

// clamp(x): the data's lower bound (-1.0) for values below it and for NaN,
// 1.0 above 1.0.
long double clamped(long double x, long double low) {
  if (!(x >= low)) return low;
  return x > 1.0L ? 1.0L : x;
}

// The two estimates of one angle, from its cosine and from its sine, each
// through the clamp and truncated; the sign of the second decides the sign
// of the first.
struct ArcAngles {
  std::int32_t from_cosine;
  std::int32_t from_sine;
};

ArcAngles arc_angles(long double cosine, long double sine, long double low) {
  return {x87_truncate<std::int32_t>(std::acos(clamped(cosine, low)) * kRadiansToAngleUnits),
          x87_truncate<std::int32_t>(std::asin(clamped(sine, low)) * kRadiansToAngleUnits)};
}

}  // namespace

void matrix_from_angles(std::int32_t h, std::int32_t p, std::int32_t r, std::uint32_t out) {
  Matrix3(out).set(rotation_from_angles(h, p, r));
}

void inverse_matrix_from_angles(std::int32_t h, std::int32_t p, std::int32_t r,
                                std::uint32_t out) {
  const Matrix3Value m = rotation_from_angles(h, p, r);
  Matrix3Value transposed;
  for (std::uint32_t i = 0; i < 3; ++i)
    for (std::uint32_t j = 0; j < 3; ++j) transposed[3 * j + i] = m[3 * i + j];
  Matrix3(out).set(transposed);
}

void matrix_to_angles(std::uint32_t m, std::uint32_t out_h, std::uint32_t out_p,
                      std::uint32_t out_r) {
  const Matrix3Value e = Matrix3(m).get();
  const long double low = kMatrixAnglesClampLow.get();
  const long double pitch = std::asin(static_cast<long double>(e[5]));
  wr32(out_p, static_cast<std::uint32_t>(
                  x87_truncate<std::int32_t>(pitch * kMatrixAnglesPitchScale.get())));
  const long double q = 1.0L / std::cos(pitch);
  const ArcAngles heading = arc_angles(e[8] * q, -e[2] * q, low);
  wr32(out_h, static_cast<std::uint32_t>(heading.from_sine < 0
                                             ? heading.from_cosine
                                             : wrapping_neg(heading.from_cosine)));
  const ArcAngles roll = arc_angles(e[4] * q, -e[3] * q, low);
  wr32(out_r, static_cast<std::uint32_t>(roll.from_sine < 0 ? roll.from_cosine
                                                            : wrapping_neg(roll.from_cosine)));
}

void matrix_from_forward_up(std::uint32_t forward, std::uint32_t vertical, std::uint32_t out) {
  const Vec3fValue f = Vec3f(forward).get();
  const Vec3fValue u = Vec3f(vertical).get();
  const long double fx = f[0], fy = f[1], fz = f[2];
  const long double d = std::sqrt(fy * fy + fz * fz);
  const long double c = d != 0.0L ? fz / d : 1.0L;
  const long double s = d != 0.0L ? fy / d : 0.0L;
  // Two unit vectors at right angles to f and to each other.
  const long double x0[3] = {d, -fx * s, -fx * c};
  const long double y0[3] = {0.0L, c, -s};
  long double p = u[0] * x0[0] + u[1] * x0[1] + u[2] * x0[2];
  long double q = u[0] * y0[0] + u[1] * y0[1] + u[2] * y0[2];
  const long double length = std::sqrt(p * p + q * q);
  if (length != 0.0L) {
    p /= length;
    q /= length;
  }
  Matrix3Value m;
  for (std::uint32_t i = 0; i < 3; ++i) {
    m[3 * i + 0] = static_cast<float>(q * x0[i] - p * y0[i]);  // right = vertical x f
    m[3 * i + 1] = static_cast<float>(p * x0[i] + q * y0[i]);  // vertical
    m[3 * i + 2] = f[i];
  }
  Matrix3(out).set(m);
}

void matrix_look_along(std::uint32_t dir, std::uint32_t out) {
  const GuestFrame locals(Vec3f::kBytes + Matrix3::kBytes);
  const Vec3f n(locals.address());
  const Matrix3 turn(locals.address() + Vec3f::kBytes);

  const Vec3fValue d = Vec3f(dir).get();
  const long double inverse = 1.0L / extended_length(d);
  n.set({static_cast<float>(d[0] * inverse), static_cast<float>(d[1] * inverse),
         static_cast<float>(d[2] * inverse)});

  const Vec3fValue unit = n.get();
  const long double pitch_radians = std::asin(-static_cast<long double>(unit[1]));
  const std::int32_t pitch =
      x87_truncate<std::int32_t>(pitch_radians * kLookAlongPitchScale.get());
  const long double c = std::cos(pitch_radians);
  const ArcAngles heading = arc_angles(unit[2] / c, unit[0] / c, kLookAlongClampLow.get());
  const std::int32_t h =
      heading.from_sine < 0 ? wrapping_neg(heading.from_cosine) : heading.from_cosine;

  // The vertical reference is the down axis (row 1) of an object turned by
  // that heading and pitch.
  game_call<GameFn::matrix_from_angles>(h, pitch, 0, turn.address());
  game_call<GameFn::matrix_from_forward_up>(n.address(), turn.row(1).address(), out);
}
