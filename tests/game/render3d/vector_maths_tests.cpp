/*
 * Runs the game's vector and matrix routines on records in guest memory and compares the results
 * with hand-worked values or with the same sums done in long double. The reference sums stand for
 * the x87's extended arithmetic, so they need a long double of that precision and are rounded to
 * float once, at the end. Where NaNs, signed zeros or the last bit matter, the comparison is made
 * on bit patterns, since a NaN compares unequal even to itself. Inputs and outputs are also placed
 * at odd addresses and on top of each other.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "game/binding/game_function.h"
#include "tests/game/render3d/render3d_test.h"
#include "tests/support/float_samples.h"

namespace {

using VectorMaths = Render3dTest;

}  // namespace

// The differences from p to q are (3, -4, 12), the components of v, so both calls must give the
// root of 9 + 16 + 144 = 169.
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
  // The squares are near 1e-59, while the smallest positive float is about 1.4e-45; a sum held in
  // floats would come out as zero.
  game_call<GameFn::vec3_length>(tiny.address());
  EXPECT_FLOAT_EQ(float_in_eax(), 5e-30f);
}

TEST_F(VectorMaths, LengthsAndDistancesAreTheExtendedOnesOverTheWholeRange) {
  const Vec3f p = vector({});
  const Vec3f q = vector({});
  // Checks the distance between the two points and then the length of the second. The same two
  // guest records are refilled for each pair of points, so the long random loops allocate nothing
  // more.
  const auto expect_extended = [&](const Vec3fValue& from, const Vec3fValue& to) {
    p.set(from);
    q.set(to);
    const auto extended_distance = [&](const Vec3fValue& a) {
      long double sum = 0.0L;
      for (std::uint32_t axis = 0; axis < 3; ++axis) {
        const long double d = x87_loaded(to[axis]) - x87_loaded(a[axis]);
        sum += d * d;
      }
      // The single rounding to float happens here; rounding the squares or the sum earlier would
      // change the last bit of some results.
      return std::bit_cast<std::uint32_t>(static_cast<float>(std::sqrt(sum)));
    };
    game_call<GameFn::vec3_distance>(p.address(), q.address());
    EXPECT_EQ(std::bit_cast<std::uint32_t>(float_in_eax()), extended_distance(from))
        << from[0] << " " << from[1] << " " << from[2] << " to " << to[0] << " " << to[1] << " "
        << to[2];
    game_call<GameFn::vec3_length>(q.address());
    // A length is the distance from the origin, so the reference is reused with a zero vector as
    // its starting point.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(float_in_eax()), extended_distance({}))
        << to[0] << " " << to[1] << " " << to[2];
  };
  constexpr float kMax = std::numeric_limits<float>::max();
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The NaNs differ in sign and payload, so the result's bits show which operand was kept. The
  // signalling one below has its top significand bit clear, and quietening sets that bit.
  const float other_nan = std::bit_cast<float>(0xFFC12345u);
  const float signalling_nan = std::bit_cast<float>(0x7F812346u);
  const float tiny = std::numeric_limits<float>::denorm_min();
  // Floats above 2^24 = 16777216 are two apart, so an exact root of 16779425 is a tie and rounds
  // to the even neighbour 16779424. The third case adds 2^-10 to a sum near 2^48, where doubles
  // are 2^-4 apart, and the tiny excess tips the result up to 16779426.
  const struct {
    Vec3fValue from, to;
  } edges[] = {
      // 5793^2 + 16779424^2 = 16779425^2: midway between two floats.
      {{0.0f, 0.0f, 0.0f}, {5793.0f, 16779424.0f, 0.0f}},
      {{0.0f, 0.0f, 0.0f}, {-5793.0f, 0.0f, 16779424.0f}},
      // ... and just beyond it, by a square that a double's sum drops and
      // the x87's keeps.
      {{0.0f, 0.0f, 0.0f}, {5793.0f, 16779424.0f, 0.03125f}},
      // Overflow of the float result, and just short of it.
      {{-kMax, 0.0f, 0.0f}, {kMax, 0.0f, 0.0f}},
      {{0.0f, 0.0f, 0.0f}, {kMax, kMax, kMax}},
      {{0.0f, 0.0f, 0.0f}, {kMax, 0.0f, 0.0f}},
      // Below the smallest normal float.
      {{tiny, 0.0f, 0.0f}, {0.0f, tiny, tiny}},
      {{0.0f, 0.0f, 0.0f}, {1e-39f, 2e-39f, 0.0f}},
      {{-0.0f, -0.0f, -0.0f}, {0.0f, -0.0f, 0.0f}},
      // Infinities and the NaN the x87 picks of two, a signalling one
      // quietened first.
      {{kInfinity, 0.0f, 0.0f}, {kInfinity, 1.0f, 1.0f}},
      {{0.0f, -kInfinity, 0.0f}, {1.0f, 1.0f, 1.0f}},
      {{nan, 0.0f, 0.0f}, {1.0f, other_nan, 1.0f}},
      {{0.0f, 0.0f, 0.0f}, {other_nan, nan, 1.0f}},
      {{signalling_nan, 0.0f, other_nan}, {1.0f, nan, 0.0f}},
      {{nan, 0.0f, 0.0f}, {signalling_nan, 0.0f, 0.0f}},
  };
  for (const auto& edge : edges) expect_extended(edge.from, edge.to);
  FloatSamples samples(41);
  for (int i = 0; i < 100000; ++i)
    expect_extended({samples.any_float(), samples.any_float(), samples.any_float()},
                    {samples.any_float(), samples.any_float(), samples.any_float()});
  // Ships' positions: near points, differences that cancel, results of every
  // size.
  for (int i = 0; i < 300000; ++i) {
    // One scale serves both points of a pair, which keeps their coordinates of like size, so that
    // their differences cancel.
    const float scale = samples.float_near(250.0f, 40);
    expect_extended({samples.float_near(scale, 2), samples.float_near(scale, 2),
                     samples.float_near(scale, 2)},
                    {samples.float_near(scale, 2), samples.float_near(scale, 2),
                     samples.float_near(scale, 2)});
  }
}

TEST_F(VectorMaths, NormalizingScalesToUnitLengthAndCopiesAZeroVectorUnchanged) {
  const Vec3f v = vector({3.0f, 0.0f, -4.0f});
  // Starting values of 9 make a component that the routine fails to write stand out.
  const Vec3f out = vector({9.0f, 9.0f, 9.0f});
  game_call<GameFn::vec3_normalize>(v.address(), out.address());
  EXPECT_FLOAT_EQ(out.x().get(), 0.6f);
  EXPECT_EQ(out.y().get(), 0.0f);
  EXPECT_FLOAT_EQ(out.z().get(), -0.8f);

  // Normalizing in place must give the same vector as writing to a separate record, so the length
  // has to be taken before the first component is stored.
  game_call<GameFn::vec3_normalize>(v.address(), v.address());
  EXPECT_EQ(v.get(), out.get());

  // A zero length has no usable inverse: infinity times zero would give NaN. The components are
  // copied instead, sign included. The equality below treats -0 and 0 alike, hence the separate
  // sign checks.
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
  // The first two products are about 1e-60 in size and would vanish in a float, turning a sign of
  // 1 or -1 into 0. In the third case 3 + 0 - 3 cancels exactly.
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
    // The cast reads the result as signed, so that a negative sign compares equal to -1.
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
    // The extra byte in the buffer makes room for the shift by one.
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

  // The vector is a row on the left: the first element is 1 * 1 - 1 * 4 + 2 * 7 = 11, taken down
  // the matrix's first column.
  game_call<GameFn::transform_vector>(out.address(), v.address(), a.address());
  EXPECT_EQ(out.get(), (Vec3fValue{11.0f, 13.0f, 17.0f}));

  // Row by column with a on the left: the first element is 1 * 0 + 2 * -1 + 3 * 0 = -2. Swapping
  // the factors would give -4 there.
  game_call<GameFn::matrix_product>(product.address(), a.address(), b.address());
  EXPECT_EQ(product.get(), (Matrix3Value{-2, 1, 6, -5, 4, 12, -8, 7, 20}));
}

// An output that overlaps an input is written element by element, each
// element summed from memory as the elements before it left it: transforms
// and products in place, and outputs lying across a row of the matrix.
TEST_F(VectorMaths, OutputsOverlappingTheirInputsAreStoredElementByElement) {
  // The matrix takes bytes 0 to 35, the vector 36 to 47 and one more word 48 to 51. The bytes
  // after that are not set here but are compared, so both buffers must start out alike there.
  constexpr std::uint32_t kBytes = 64;
  const Matrix3Value elements = {1.5f, -2.0f, 0.25f, 3.0f, 0.5f, -1.0f, 2.0f, 4.0f, -0.75f};
  // Two copies of one layout: the game function runs on the first, the
  // step-by-step sums on the second.
  const std::uint32_t game = guest_buffer(kBytes);
  const std::uint32_t stepwise = guest_buffer(kBytes);
  const auto reset = [&] {
    for (const std::uint32_t base : {game, stepwise}) {
      Matrix3(base).set(elements);
      Matrix3(base + 36).row(0).set({0.5f, -3.0f, 2.0f});
      // An output placed one word past the vector ends on this word, so it too needs a known value
      // before each run.
      wrf32(base + 48, 7.0f);
    }
  };
  // Reads its operands from guest memory at the time of the call, so it sees what earlier elements
  // stored. For the in-place transform the first element is 0.75 - 9 + 4 = -4.25, which replaces
  // 0.5; the second is then 8.5 - 1.5 + 8 = 15, where the untouched vector would have given 5.5.
  const auto element = [](std::uint32_t row, std::uint32_t m, std::uint32_t column) {
    long double sum = 0.0L;
    for (std::uint32_t k = 0; k < 3; ++k)
      sum += static_cast<long double>(rdf32(row + 4 * k)) * rdf32(m + 12 * k + 4 * column);
    return static_cast<float>(sum);
  };
  const auto expect_same_bytes = [&](const char* what) {
    for (std::uint32_t offset = 0; offset < kBytes; offset += 4)
      EXPECT_EQ(rd32(game + offset), rd32(stepwise + offset)) << what << " at " << offset;
  };
  // (out, v, m) as offsets into the layout: in place, across the matrix's
  // first and last rows, one word past the vector.
  const std::uint32_t transforms[][3] = {{36, 36, 0}, {0, 36, 0}, {24, 36, 0}, {40, 36, 0}};
  for (const auto& t : transforms) {
    // A run overwrites its own inputs, so both copies are laid out afresh.
    reset();
    game_call<GameFn::transform_vector>(game + t[0], game + t[1], game + t[2]);
    for (std::uint32_t j = 0; j < 3; ++j)
      wrf32(stepwise + t[0] + 4 * j, element(stepwise + t[1], stepwise + t[2], j));
    expect_same_bytes("transform");
  }
  // (out, a, b): the product into its left, its right and both factors.
  const std::uint32_t products[][3] = {{0, 0, 12}, {12, 0, 12}, {0, 0, 0}};
  // With factors at 0 and 12 the matrices share 24 bytes: the second row of the left is the first
  // row of the right, and the vector serves as the right one's last row. Writing into either
  // factor therefore changes the other as well.
  for (const auto& p : products) {
    reset();
    game_call<GameFn::matrix_product>(game + p[0], game + p[1], game + p[2]);
    for (std::uint32_t i = 0; i < 3; ++i)
      for (std::uint32_t j = 0; j < 3; ++j)
        wrf32(stepwise + p[0] + 12 * i + 4 * j,
              element(stepwise + p[1] + 12 * i, stepwise + p[2], j));
    expect_same_bytes("product");
  }
}

TEST_F(VectorMaths, NaNProductsAndUnitVectorsAreTheOnesTheX87Picks) {
  const auto nan = [](std::uint32_t bits) { return std::bit_cast<float>(bits); };
  const auto bits = [](float value) { return std::bit_cast<std::uint32_t>(value); };
  // Quiet and signalling NaNs of both signs, some of equal significands.
  const Vec3fValue value = {nan(0xFFC00002u), 2.0f, nan(0x7F800003u)};
  // In the first column the products carry the significands of 0xFFC00002, 0x7FC00005 and the
  // quietened 0x7FC00003. The x87 keeps the NaN with the larger significand, so the sum ends as
  // 0x7FC00005.
  const Matrix3Value elements = {1.0f,           nan(0x7FC00002u), nan(0xFFC00004u),
                                 nan(0x7FC00005u), -1.0f,          0.5f,
                                 nan(0xFF800001u), nan(0x7FC00003u), 3.0f};
  const Vec3f v = vector(value);
  const Matrix3 m = matrix(elements);
  const Vec3f out = vector({});
  game_call<GameFn::transform_vector>(out.address(), v.address(), m.address());
  for (std::uint32_t j = 0; j < 3; ++j) {
    long double sum = 0.0L;
    for (std::uint32_t k = 0; k < 3; ++k)
      sum += x87_loaded(value[k]) * x87_loaded(elements[3 * k + j]);
    EXPECT_EQ(bits(out.component(j).get()), bits(static_cast<float>(sum))) << "column " << j;
  }
  game_call<GameFn::vec3_normalize>(v.address(), out.address());
  // The NaN components make this inverse a NaN, so even the finite component 2.0 comes out as one,
  // and the payload is what the comparison below checks.
  const long double inverse =
      1.0L / std::sqrt(x87_loaded(value[0]) * x87_loaded(value[0]) +
                       x87_loaded(value[1]) * x87_loaded(value[1]) +
                       x87_loaded(value[2]) * x87_loaded(value[2]));
  for (std::uint32_t axis = 0; axis < 3; ++axis)
    EXPECT_EQ(bits(out.component(axis).get()),
              bits(static_cast<float>(x87_loaded(value[axis]) * inverse)))
        << "axis " << axis;
}
