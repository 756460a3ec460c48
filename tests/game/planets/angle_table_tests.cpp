/*
 * Checks the planet map's angle routines: sine and cosine, rotation matrices, vector transforms,
 * arc tangents and vectors built from angles. A full turn is 16384 units, and one quarter of
 * cosines, 4097 floats, serves all four quadrants. Small helpers call the guest routines and copy
 * the results out of guest memory. Two tests overwrite the cosine table so that each result shows
 * which entries it came from; others compare with known values or a second calculation.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "game/binding/game_function.h"
#include "game/planets/angle_tables.h"
#include "game/records/vector_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/planets/planet_map_test.h"
#include "tests/support/float_samples.h"

namespace {

using AngleTables = PlanetMapTest;

struct SineCosineValue {
  float sine, cosine;
};

// The buffer needs 8 bytes: the sine is written first and the cosine after it.
SineCosineValue sin_cos(std::uint32_t out, std::int32_t angle) {
  game_call<GameFn::angle_sin_cos>(out, out + 4, angle);
  return {rdf32(out), rdf32(out + 4)};
}

// The routine returns the address it was given. The nine floats are copied out, so one 36-byte
// buffer can serve several calls in a row.
Matrix3Value matrix_of(std::uint32_t out, std::int32_t a1, std::int32_t a2, std::int32_t a3) {
  EXPECT_EQ(game_call<GameFn::map_matrix_from_angles>(a1, a2, a3, out), out);
  return Matrix3(out).get();
}

std::int32_t ratio_atan(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(game_call<GameFn::angle_ratio_atan>(a, b));
}

}  // namespace

TEST_F(AngleTables, EachQuadrantReadsTheTableEntryItsRuleNames) {
  // A table whose entry k holds k shows which entry each result came from.
  for (std::uint32_t k = 0; k <= 4096; ++k) wrf32(kQuarterCosineTable + 4 * k, static_cast<float>(k));
  struct Case {
    std::int32_t angle;
    float sine, cosine;
  };
  // Angle 5000 lies in the second quarter: its sine is entry 5000 - 4096 = 904 and its cosine
  // minus entry 8192 - 5000 = 3192. Only the low 14 bits count, so -1 acts as 16383 and 0x7FFF0000
  // + 5000 as 5000.
  const Case cases[] = {
      {0, 4096, 0},           {100, 3996, 100},      {4096, 0, -4096},
      {5000, 904, -3192},     {8192, -4096, -0.0f},  {9000, -3288, -808},
      {12288, -0.0f, 4096},   {13000, -712, 3384},   {16383, -4095, 1},
      {16384 + 100, 3996, 100}, {-1, -4095, 1},      {0x7FFF0000 + 5000, 904, -3192},
  };
  const std::uint32_t out = guest_buffer(8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    const SineCosineValue value = sin_cos(out, c.angle);
    // Float equality treats 0 and -0 as the same, so the sign of a zero is not checked here.
    EXPECT_EQ(value.sine, c.sine);
    EXPECT_EQ(value.cosine, c.cosine);
  }
}

TEST_F(AngleTables, TheMatrixOfZeroAnglesIsTheIdentityWithANegativeZeroBelowTheDiagonal) {
  const Matrix3Value m = matrix_of(guest_buffer(36), 0, 0, 0);
  EXPECT_EQ(m, (Matrix3Value{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  // The comparison above cannot tell -0 from 0, so the sign bits are looked at separately. Element
  // 7 is minus the sine of a2, which for a zero angle is -0.
  for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(std::signbit(m[i]), i == 7) << "element " << i;
}

TEST_F(AngleTables, TheMatrixTurnsAboutZThenXThenYAndUsesTheLow16BitsOfEachAngle) {
  const std::uint32_t out = guest_buffer(36);
  // A quarter turn of a1 alone takes x to -z: a turn about y.
  const Matrix3Value quarter = matrix_of(out, 4096, 0, 0);
  // A row vector along x picks out the first row, so -1 in element 2 is the -z direction.
  EXPECT_NEAR(quarter[2], -1.0f, 1e-7);
  EXPECT_NEAR(quarter[0], 0.0f, 1e-7);

  const std::int32_t a1 = 1500, a2 = -2700, a3 = 5300;
  const Matrix3Value about_z = matrix_of(out, 0, 0, a3);
  const Matrix3Value about_x = matrix_of(out, 0, a2, 0);
  const Matrix3Value about_y = matrix_of(out, a1, 0, 0);
  // The added and subtracted multiples of 0x10000 leave the low 16 bits of a1 and a3 alone, so the
  // result must match the one from the plain angles.
  const Matrix3Value all = matrix_of(out, a1 + 0x10000, a2, a3 - 0x30000);
  const auto product = [](const Matrix3Value& a, const Matrix3Value& b) {
    Matrix3Value p{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k) p[3 * i + j] += a[3 * i + k] * b[3 * k + j];
    return p;
  };
  // A row vector meets the leftmost matrix first, so this order means z, then x, then y. The
  // routine rounds at other points than this product does, hence the small tolerance.
  const Matrix3Value expected = product(product(about_z, about_x), about_y);
  for (std::size_t i = 0; i < 9; ++i) EXPECT_NEAR(all[i], expected[i], 2e-6) << "element " << i;
}

TEST_F(AngleTables, ARowVectorIsMultipliedByTheMatrix) {
  const std::uint32_t matrix = guest_buffer(36);
  Matrix3(matrix).set({1, 2, 3, 4, 5, 6, 7, 8, 9});
  const std::uint32_t in = guest_buffer(12);
  const std::uint32_t out = guest_buffer(12);
  Vec3f(in).set({1, 2, 3});
  game_call<GameFn::map_transform_vector>(out, in, matrix);
  // The first component is 1*1 + 2*4 + 3*7 = 30. Multiplying by a column vector instead would give
  // 1 + 4 + 9 = 14, so the test tells the two conventions apart.
  EXPECT_EQ(Vec3f(out).get(), (Vec3fValue{30, 36, 42}));
}

TEST_F(AngleTables, RatioArcTangentAndVectorAngleHitTheirKnownValues) {
  struct Case {
    std::int32_t a, b, atan;
  };
  // The results are the routine's own approximations: 1/2 gives 1206 where the exact arc tangent
  // is about 1209, and 2/1 gives the complement, 4096 - 1206 = 2890.
  for (const Case& c : {Case{1, 2, 1206}, Case{2, 1, 2890}, Case{5, 5, 2048}, Case{0, 7, 0},
                        Case{7, 0, 4096}}) {
    EXPECT_EQ(ratio_atan(c.a, c.b), c.atan) << c.a << "/" << c.b;
  }
  struct VectorCase {
    std::int32_t a, b, angle;
  };
  // The angle is measured from the positive b axis towards positive a. The ratio result is added
  // to or taken from a quadrant boundary: (2, -1) gives 4096 + 1206 = 5302 and (1, -2) gives 8192
  // - 1206 = 6986. A ratio as small as 1/100000 comes out as 0.
  for (const VectorCase& c :
       {VectorCase{0, -3, 8192}, VectorCase{0, 3, 0}, VectorCase{-3, 0, 12288},
        VectorCase{3, 0, 4096}, VectorCase{3, 3, 2048}, VectorCase{3, -3, 6144},
        VectorCase{-3, -3, 10240}, VectorCase{-3, 3, 14336}, VectorCase{2, -1, 5302},
        VectorCase{1, -2, 6986}, VectorCase{1, -100000, 8192}, VectorCase{1, 100000, 0}}) {
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::angle_of_vector>(c.a, c.b)), c.angle)
        << c.a << ", " << c.b;
  }
}

TEST_F(AngleTables, AZeroDivisorIsTheMachinesDivideErrorAtTheArcTangent) {
  // EXPECT_EXIT runs the call in a child process, so the test goes on after the exit and can look
  // for the message in the log. A zero b alone is not enough to fail: 7/0 gives 4096 above.
  EXPECT_EXIT(ratio_atan(0, 0), ::testing::ExitedWithCode(1), "");
  EXPECT_EXIT(ratio_atan(-1, 0), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(log_text().find("FATAL: divide error at 0045b482"), std::string::npos);
}

TEST_F(AngleTables, AVectorFromAngles) {
  const std::uint32_t out = guest_buffer(12);
  // Length 100 (of 0x10064's low word) at azimuth an eighth of a turn and
  // elevation a twelfth: z rises by 100 sin, x and y share the level part.
  game_call<GameFn::vector_from_angles>(out, 0x10064u, 2048 + 16384, 16384 / 12);
  const Vec3fValue v = Vec3f(out).get();
  // The level part is rounded to float before it is multiplied again, and the cast repeats that
  // step. The sine below is read as the cosine entry at 4096 - 1365.
  const double level = static_cast<float>(100.0L * rdf32(kQuarterCosineTable + 4 * (16384 / 12)));
  EXPECT_FLOAT_EQ(v[2], 100.0f * rdf32(kQuarterCosineTable + 4 * (4096 - 16384 / 12)));
  EXPECT_FLOAT_EQ(v[0], static_cast<float>(level * rdf32(kQuarterCosineTable + 4 * 2048)));
  EXPECT_FLOAT_EQ(v[1], static_cast<float>(level * rdf32(kQuarterCosineTable + 4 * 2048)));
  // A negative length points the other way.
  game_call<GameFn::vector_from_angles>(out, 0xFFFFu, 4096, 0);
  EXPECT_EQ(Vec3f(out).get(), (Vec3fValue{-1, 0, 0}));
}

TEST_F(AngleTables, NaNTableEntriesGiveTheNaNsTheX87Picks) {
  // Entries cycle through quiet and signalling NaNs of both signs with
  // different payloads, two of them of one significand.
  constexpr std::uint32_t kNaNs[] = {0x7FC00001u, 0xFF800100u, 0xFFC00100u, 0x7F800003u,
                                     0x7FC00100u};
  // Neighbouring entries hold different NaNs, so reading the entry next to the right one changes
  // the result's bits.
  for (std::uint32_t k = 0; k <= 4096; ++k)
    wr32(kQuarterCosineTable + 4 * k, kNaNs[k % std::size(kNaNs)]);
  // A NaN compares unequal even to itself, so results are compared by their bits.
  const auto bits = [](float value) { return std::bit_cast<std::uint32_t>(value); };
  // Loading a signalling NaN makes it quiet: 0x7F800003 comes back as 0x7FC00003.
  const auto entry = [](std::uint32_t k) { return x87_loaded(rdf32(kQuarterCosineTable + 4 * k)); };
  const auto stored = [](long double value) { return static_cast<float>(value); };
  const std::uint32_t out = guest_buffer(36);
  // The x87's sine and cosine by quadrant, from the entries as it loads them.
  const auto x87_sin_cos = [&entry, &stored](std::uint32_t t) -> std::array<float, 2> {
    switch (t / 4096) {
      case 0: return {stored(entry(4096 - t)), stored(entry(t))};
      case 1: return {stored(entry(t - 4096)), stored(-entry(8192 - t))};
      case 2: return {stored(-entry(12288 - t)), stored(-entry(t - 8192))};
      default: return {stored(-entry(t - 12288)), stored(entry(16384 - t))};
    }
  };
  // The angles cover all four quadrants at small offsets from their starts, and 16383 adds the
  // last step of the turn.
  const std::int32_t angles[] = {1, 4098, 8195, 12291, 16383};
  for (const std::int32_t angle : angles) {
    const SineCosineValue value = sin_cos(out, angle);
    const std::array<float, 2> x87 = x87_sin_cos(static_cast<std::uint32_t>(angle));
    EXPECT_EQ(bits(value.sine), bits(x87[0])) << "sine of " << angle;
    EXPECT_EQ(bits(value.cosine), bits(x87[1])) << "cosine of " << angle;
  }
  for (const std::int32_t a1 : angles) {
    for (const std::int32_t a2 : {4098, 8195}) {
      const std::int32_t a3 = 12291;
      const Matrix3Value m = matrix_of(out, a1, a2, a3);
      const auto [s1, c1] = x87_sin_cos(static_cast<std::uint32_t>(a1));
      const auto [s2, c2] = x87_sin_cos(static_cast<std::uint32_t>(a2));
      const auto [s3, c3] = x87_sin_cos(static_cast<std::uint32_t>(a3));
      const long double sin1 = x87_loaded(s1), cos1 = x87_loaded(c1), sin2 = x87_loaded(s2);
      const long double cos2 = x87_loaded(c2), sin3 = x87_loaded(s3), cos3 = x87_loaded(c3);
      // The two shared products pass through a float before they are used again. Where two NaNs
      // meet, the x87 keeps the one with the larger significand, so each intermediate step matters
      // for the final bits.
      const long double t1 = x87_loaded(stored(sin1 * sin2));
      const long double t2 = x87_loaded(stored(cos1 * sin2));
      const long double expected[] = {t1 * sin3 + cos1 * cos3, cos2 * sin3, t2 * sin3 - sin1 * cos3,
                                      t1 * cos3 - cos1 * sin3, cos2 * cos3, t2 * cos3 + sin1 * sin3,
                                      sin1 * cos2,             -sin2,       cos1 * cos2};
      for (std::size_t i = 0; i < 9; ++i)
        EXPECT_EQ(bits(m[i]), bits(stored(expected[i])))
            << "element " << i << " at " << a1 << ", " << a2;
    }
    game_call<GameFn::vector_from_angles>(out, 0x10064u, static_cast<std::uint32_t>(a1), 8195u);
    const auto [turn_sine, turn_cosine] = x87_sin_cos(static_cast<std::uint32_t>(a1));
    const auto [rise_sine, rise_cosine] = x87_sin_cos(8195);
    // As in the matrix, the level part goes through a float before x and y are formed from it.
    const long double level = x87_loaded(stored(100.0L * x87_loaded(rise_cosine)));
    const Vec3fValue v = Vec3f(out).get();
    EXPECT_EQ(bits(v[2]), bits(stored(100.0L * x87_loaded(rise_sine)))) << "z at " << a1;
    EXPECT_EQ(bits(v[0]), bits(stored(level * x87_loaded(turn_sine)))) << "x at " << a1;
    EXPECT_EQ(bits(v[1]), bits(stored(level * x87_loaded(turn_cosine)))) << "y at " << a1;
  }
  // A row vector and a matrix of NaNs, each product meeting two.
  const std::uint32_t in = guest_buffer(12);
  const Vec3fValue row = {std::bit_cast<float>(kNaNs[0]), std::bit_cast<float>(kNaNs[1]), 2.0f};
  const Matrix3Value elements = {
      std::bit_cast<float>(kNaNs[2]), 1.0f, std::bit_cast<float>(kNaNs[3]),
      std::bit_cast<float>(kNaNs[4]), std::bit_cast<float>(kNaNs[0]), 0.5f,
      3.0f, std::bit_cast<float>(kNaNs[1]), std::bit_cast<float>(kNaNs[2])};
  Vec3f(in).set(row);
  const std::uint32_t matrix = guest_buffer(36);
  Matrix3(matrix).set(elements);
  game_call<GameFn::map_transform_vector>(out, in, matrix);
  for (std::uint32_t j = 0; j < 3; ++j) {
    // The sum is grouped as the first two products and then the third, and the third row element
    // is an ordinary 2, so a NaN there can come only from the matrix.
    const long double sum = (x87_loaded(row[0]) * x87_loaded(elements[j]) +
                             x87_loaded(row[1]) * x87_loaded(elements[3 + j])) +
                            x87_loaded(row[2]) * x87_loaded(elements[6 + j]);
    EXPECT_EQ(bits(Vec3f(out).component(j).get()), bits(stored(sum))) << "component " << j;
  }
}
