#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "game/binding/game_function.h"
#include "tests/game/render3d/render3d_test.h"

namespace {

using VectorMaths = Render3dTest;

}  // namespace

TEST_F(VectorMaths, LengthsAndDistancesAreEuclidean) {
  const Vec3f v = vector({3.0f, -4.0f, 12.0f});
  game_call<GameFn::vec3_length>(v.address());
  EXPECT_EQ(float_in_eax(), 13.0f);
  const Vec3f p = vector({1.0f, 1.0f, 1.0f});
  const Vec3f q = vector({4.0f, -3.0f, 13.0f});
  game_call<GameFn::vec3_distance>(p.address(), q.address());
  EXPECT_EQ(float_in_eax(), 13.0f);
  // Squares far below the smallest float still add up.
  const Vec3f tiny = vector({3e-30f, 4e-30f, 0.0f});
  game_call<GameFn::vec3_length>(tiny.address());
  EXPECT_FLOAT_EQ(float_in_eax(), 5e-30f);
}

TEST_F(VectorMaths, NormalizingScalesToUnitLengthAndCopiesAZeroVectorUnchanged) {
  const Vec3f v = vector({3.0f, 0.0f, -4.0f});
  const Vec3f out = vector({9.0f, 9.0f, 9.0f});
  game_call<GameFn::vec3_normalize>(v.address(), out.address());
  EXPECT_FLOAT_EQ(out.x().get(), 0.6f);
  EXPECT_EQ(out.y().get(), 0.0f);
  EXPECT_FLOAT_EQ(out.z().get(), -0.8f);

  game_call<GameFn::vec3_normalize>(v.address(), v.address());
  EXPECT_EQ(v.get(), out.get());

  const Vec3f zero = vector({0.0f, -0.0f, 0.0f});
  game_call<GameFn::vec3_normalize>(zero.address(), out.address());
  EXPECT_EQ(out.get(), (Vec3fValue{0.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(std::signbit(out.y().get()));
  EXPECT_FALSE(std::signbit(out.x().get()));
}

TEST_F(VectorMaths, DotProductSignComesFromTheExtendedSum) {
  struct Case {
    Vec3fValue a, b;
    std::int32_t sign;
  };
  const Case cases[] = {
      {{1e-30f, 0.0f, 0.0f}, {1e-30f, 0.0f, 0.0f}, 1},
      {{1e-30f, 0.0f, 0.0f}, {-1e-30f, 0.0f, 0.0f}, -1},
      {{1.0f, 2.0f, 3.0f}, {3.0f, 0.0f, -1.0f}, 0},
      {{1.0f, 1.0f, 0.0f}, {-1.0f, 1.0f, 1e-20f}, 0},
      {{0.0f, 1.0f, 0.0f}, {0.0f, -2.0f, 5.0f}, -1},
  };
  for (const Case& c : cases) {
    const Vec3f a = vector(c.a);
    const Vec3f b = vector(c.b);
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::dot_product_sign>(a.address(), b.address())),
              c.sign);
  }
}

TEST_F(VectorMaths, VectorsAndMatricesMultiplyAsRowsAtAnyAlignment) {
  const Matrix3Value m = {1, 2, 3, 4, 5, 6, 7, 8, 10};
  const Matrix3Value n = {0, 1, 0, -1, 0, 0, 0, 0, 2};
  // Records one byte past an aligned address, as records inside the game's
  // own structures often lie.
  const auto unaligned_matrix = [&](const Matrix3Value& value) {
    const Matrix3 record(guest_buffer(Matrix3::kBytes + 1) + 1);
    record.set(value);
    return record;
  };
  const Matrix3 a = unaligned_matrix(m);
  const Matrix3 b = unaligned_matrix(n);
  const Matrix3 product = unaligned_matrix({});
  const Vec3f v(guest_buffer(Vec3f::kBytes + 3) + 3);
  v.set({1.0f, -1.0f, 2.0f});
  const Vec3f out(guest_buffer(Vec3f::kBytes + 1) + 1);

  game_call<GameFn::transform_vector>(out.address(), v.address(), a.address());
  EXPECT_EQ(out.get(), (Vec3fValue{11.0f, 13.0f, 17.0f}));

  game_call<GameFn::matrix_product>(product.address(), a.address(), b.address());
  EXPECT_EQ(product.get(), (Matrix3Value{-2, 1, 6, -5, 4, 12, -8, 7, 20}));
}
