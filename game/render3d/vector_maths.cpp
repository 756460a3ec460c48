#include "game/render3d/vector_maths.h"

#include <array>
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

// Element `column` of the row vector `row` times the matrix whose column it
// is, summed in extended precision and stored as a float. Inlined into each
// use, where the operands stay in registers.
[[gnu::always_inline]] inline float row_times_column(const Vec3fValue& row,
                                                     const Vec3fValue& column) {
  long double sum = 0.0L;
  for (std::uint32_t k = 0; k < 3; ++k) sum += static_cast<long double>(row[k]) * column[k];
  return with_x87_nan(static_cast<float>(sum), row[0], column[0], row[1], column[1], row[2],
                      column[2]);
}

Vec3fValue column_of(Matrix3 m, std::uint32_t column) {
  return {m.element(0, column).get(), m.element(1, column).get(), m.element(2, column).get()};
}

// Whether the `bytes` at `a` and the `other_bytes` at `b` share a guest
// byte, addresses wrapping at 4 GB.
bool overlapping(std::uint32_t a, std::uint32_t bytes, std::uint32_t b,
                 std::uint32_t other_bytes) {
  return a - b < other_bytes || b - a < bytes;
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

void transform_vector(std::uint32_t out, std::uint32_t v, std::uint32_t m) {
  if (overlapping(out, Vec3f::kBytes, v, Vec3f::kBytes) ||
      overlapping(out, Vec3f::kBytes, m, Matrix3::kBytes)) {
    // Each element is stored before the next one reads its inputs.
    for (std::uint32_t j = 0; j < 3; ++j)
      Vec3f(out).component(j).set(row_times_column(Vec3f(v).get(), column_of(Matrix3(m), j)));
    return;
  }
  const Vec3fValue row = Vec3f(v).get();
  Vec3fValue result;
  for (std::uint32_t j = 0; j < 3; ++j) result[j] = row_times_column(row, column_of(Matrix3(m), j));
  Vec3f(out).set(result);
}

void matrix_product(std::uint32_t out, std::uint32_t a, std::uint32_t b) {
  const Matrix3 left(a), right(b), product(out);
  if (overlapping(out, Matrix3::kBytes, a, Matrix3::kBytes) ||
      overlapping(out, Matrix3::kBytes, b, Matrix3::kBytes)) {
    for (std::uint32_t i = 0; i < 3; ++i)
      for (std::uint32_t j = 0; j < 3; ++j)
        product.element(i, j).set(row_times_column(left.row(i).get(), column_of(right, j)));
    return;
  }
  const std::array<Vec3fValue, 3> columns = {column_of(right, 0), column_of(right, 1),
                                             column_of(right, 2)};
  for (std::uint32_t i = 0; i < 3; ++i) {
    const Vec3fValue row = left.row(i).get();
    for (std::uint32_t j = 0; j < 3; ++j)
      product.element(i, j).set(row_times_column(row, columns[j]));
  }
}
