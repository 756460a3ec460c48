#include "game/render3d/vector_maths.h"

#include <cmath>

#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

long double squared_length(long double x, long double y, long double z) {
  return x * x + y * y + z * z;
}

// The differences, squares and sums of floats neither overflow nor
// underflow in a double, so each of their roundings is within 2^-53 of its
// value: the double sum of squares is within 6 x 2^-53 of the exact one, its
// square root within 3 x 2^-53 before and 4 x 2^-53 after its own rounding,
// under 4 units in the last place. The x87's result, rounded to 64 bits, is
// within a small fraction of a unit of the exact one.
constexpr std::uint64_t kDoubleLengthUnits = 5;

// The float the x87 stores for the length of (x, y, z), each component the
// difference of two floats; a NaN is the one the x87 picks of the six. Out
// of line: the path through doubles keeps its operands in registers.
[[gnu::noinline]] float extended_float_length(float to_x, float from_x, float to_y, float from_y,
                                              float to_z, float from_z) {
  const long double x = static_cast<long double>(to_x) - from_x;
  const long double y = static_cast<long double>(to_y) - from_y;
  const long double z = static_cast<long double>(to_z) - from_z;
  return with_x87_nan(static_cast<float>(std::sqrt(squared_length(x, y, z))), to_x, from_x, to_y,
                      from_y, to_z, from_z);
}

float float_length(float to_x, float from_x, float to_y, float from_y, float to_z,
                   float from_z) {
  const double dx = static_cast<double>(to_x) - from_x;
  const double dy = static_cast<double>(to_y) - from_y;
  const double dz = static_cast<double>(to_z) - from_z;
  if (const auto clear = float_of_all_near(std::sqrt(dx * dx + dy * dy + dz * dz),
                                           kDoubleLengthUnits))
    return *clear;
  return extended_float_length(to_x, from_x, to_y, from_y, to_z, from_z);
}

// The NaN that the x87 picks for element `column` of the row vector at
// `row` times the matrix at `m`, of the six operands read again. Out of
// line, so that the sum loads its operands straight onto the x87 stack.
[[gnu::cold, gnu::noinline]] float nan_of_row_times_column(std::uint32_t row, std::uint32_t m,
                                                           std::uint32_t column) {
  const Vec3f r(row);
  const Matrix3 matrix(m);
  return x87_nan<float>(r.x().get(), matrix.element(0, column).get(), r.y().get(),
                        matrix.element(1, column).get(), r.z().get(),
                        matrix.element(2, column).get());
}

// Element `column` of the row vector at `row` times the matrix at `m`,
// summed in extended precision from guest memory and stored as a float; a
// NaN is the one the x87 picks of the six operands, which nothing writes
// before they are read again.
[[gnu::always_inline]] inline float row_times_column(std::uint32_t row, std::uint32_t m,
                                                     std::uint32_t column) {
  const Vec3f r(row);
  const Matrix3 matrix(m);
  long double sum = 0.0L;
  sum += static_cast<long double>(r.x().get()) * matrix.element(0, column).get();
  sum += static_cast<long double>(r.y().get()) * matrix.element(1, column).get();
  sum += static_cast<long double>(r.z().get()) * matrix.element(2, column).get();
  const auto result = static_cast<float>(sum);
  return result == result ? result : nan_of_row_times_column(row, m, column);
}

}  // namespace

long double extended_length(const Vec3fValue& v) {
  return std::sqrt(squared_length(v[0], v[1], v[2]));
}

std::uint32_t vec3_distance(std::uint32_t p, std::uint32_t q) {
  const Vec3fValue from = Vec3f(p).get();
  const Vec3fValue to = Vec3f(q).get();
  return float_result(float_length(to[0], from[0], to[1], from[1], to[2], from[2]));
}

std::uint32_t vec3_length(std::uint32_t v) {
  const Vec3fValue to = Vec3f(v).get();
  return float_result(float_length(to[0], 0.0f, to[1], 0.0f, to[2], 0.0f));
}

void vec3_normalize(std::uint32_t in, std::uint32_t out) {
  const Vec3fValue v = Vec3f(in).get();
  const long double length = extended_length(v);
  if (length == 0.0L) {
    Vec3f(out).set(v);
    return;
  }
  const long double inverse = 1.0L / length;
  // A NaN component is the one the x87 picks of the three it came from.
  const auto scaled = [&v, inverse](std::uint32_t axis) {
    return with_x87_nan(static_cast<float>(v[axis] * inverse), v[0], v[1], v[2]);
  };
  Vec3f(out).set({scaled(0), scaled(1), scaled(2)});
}

std::int32_t dot_product_sign(std::uint32_t a, std::uint32_t b) {
  const Vec3fValue u = Vec3f(a).get();
  const Vec3fValue v = Vec3f(b).get();
  const auto dot = static_cast<double>(static_cast<long double>(u[0]) * v[0] +
                                       static_cast<long double>(u[1]) * v[1] +
                                       static_cast<long double>(u[2]) * v[2]);
  if (dot > 0.0) return 1;
  if (dot < 0.0) return -1;
  return 0;
}

// Each element is stored before the next one reads its operands, as an
// output that overlaps an input sees.
void transform_vector(std::uint32_t out, std::uint32_t v, std::uint32_t m) {
  for (std::uint32_t j = 0; j < 3; ++j) Vec3f(out).component(j).set(row_times_column(v, m, j));
}

void matrix_product(std::uint32_t out, std::uint32_t a, std::uint32_t b) {
  for (std::uint32_t i = 0; i < 3; ++i) {
    for (std::uint32_t j = 0; j < 3; ++j) {
      Matrix3(out).element(i, j).set(row_times_column(Matrix3(a).row(i).address(), b, j));
    }
  }
}
