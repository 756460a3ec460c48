/*
 * Checks the routines that build rotation matrices from angles or directions and the one that
 * reads angles back. Angles are integers with 16384 to a full turn. matrix_from_angles is the
 * base: its inverse is compared with it element by element, and matrix_to_angles is then fed that
 * inverse. Results are compared by bits where rounding and the choice of NaN matter, and within a
 * tolerance elsewhere.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/render3d/render3d_test.h"
#include "tests/support/float_samples.h"

namespace {

using Orientation = Render3dTest;

constexpr Matrix3Value kIdentity = {1, 0, 0, 0, 1, 0, 0, 0, 1};

struct Angles {
  std::int32_t h, p, r;
};

// Sines and cosines by angle: NaNs of both signs, quiet and signalling, some
// of equal significands, beside numbers.
constexpr std::uint32_t kNaNSinesAndCosines[][2] = {
    {0x7FC00001u, 0xFFC00002u},
    {0xFF800003u, 0x3F000000u},
    {0x7FC00002u, 0xFFC00001u},
    {0xBF800000u, 0x7F800002u},
};
// Heading, pitch and roll each run over the four table rows, which makes 64 combinations.
constexpr std::int32_t kNaNAngles = 4;

// Takes the place of the sine and cosine routine. The angle is used as a row number, so it must
// lie between 0 and 3.
void nan_sine_cosine(std::uint32_t out_sin, std::uint32_t out_cos, std::int32_t angle) {
  wr32(out_sin, kNaNSinesAndCosines[angle][0]);
  wr32(out_cos, kNaNSinesAndCosines[angle][1]);
}

void expect_matrix_near(const Matrix3Value& actual, const Matrix3Value& expected, float within) {
  for (std::size_t i = 0; i < 9; ++i) EXPECT_NEAR(actual[i], expected[i], within) << "element " << i;
}

}  // namespace

TEST_F(Orientation, RotationsTurnTheAxesAsTheEngineConventionsSay) {
  const Matrix3 m = matrix({});
  game_call<GameFn::matrix_from_angles>(0, 0, 0, m.address());
  EXPECT_EQ(m.get(), kIdentity);
  struct Case {
    Angles angles;
    std::uint32_t row;
    Vec3fValue axis;
  };
  // 4096 is a quarter turn and 2048 an eighth, hence the sqrt(0.5). Row i is where axis i ends up,
  // so row 2 shows the turned forward axis and row 0 the turned x axis.
  const Case cases[] = {
      {{4096, 0, 0}, 2, {1, 0, 0}},   // heading turns forward toward +x
      {{0, 4096, 0}, 2, {0, -1, 0}},  // pitch turns forward up the screen
      {{0, 0, 4096}, 0, {0, 1, 0}},   // roll turns x toward +y
      {{2048, 0, 0}, 2, {std::sqrt(0.5f), 0, std::sqrt(0.5f)}},
  };
  for (const Case& c : cases) {
    game_call<GameFn::matrix_from_angles>(c.angles.h, c.angles.p, c.angles.r, m.address());
    const Vec3fValue row = m.row(c.row).get();
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(row[i], c.axis[i], 1e-6f);
  }
}

TEST_F(Orientation, NaNSinesGiveEveryElementTheNaNTheX87Picks) {
  // The sines are faked: no table scale gives NaNs of different payloads.
  const ScopedGameFunction fake(GameFn::sin_cos_to_float, &game_function<&nan_sine_cosine>);
  const Matrix3 m = matrix({});
  const auto loaded = [](std::int32_t angle, int which) {
    return x87_loaded(std::bit_cast<float>(kNaNSinesAndCosines[angle][which]));
  };
  for (std::int32_t h = 0; h < kNaNAngles; ++h)
    for (std::int32_t p = 0; p < kNaNAngles; ++p)
      for (std::int32_t r = 0; r < kNaNAngles; ++r) {
        game_call<GameFn::matrix_from_angles>(h, p, r, m.address());
        const long double sh = loaded(h, 0), ch = loaded(h, 1);
        const long double sp = loaded(p, 0), cp = loaded(p, 1);
        const long double sr = loaded(r, 0), cr = loaded(r, 1);
        // Each element is worked out in long double and narrowed to float once, in the comparison
        // below. Element 7 only flips a sign: for pitch row 0 the sine 0x7FC00001 must come out as
        // 0xFFC00001.
        const long double expected[] = {ch * cr + sh * sp * sr, cp * sr, ch * sp * sr - sh * cr,
                                        sh * sp * cr - ch * sr, cp * cr, sh * sr + ch * sp * cr,
                                        sh * cp,                -sp,     ch * cp};
        const Matrix3Value actual = m.get();
        for (std::size_t i = 0; i < 9; ++i)
          EXPECT_EQ(std::bit_cast<std::uint32_t>(actual[i]),
                    std::bit_cast<std::uint32_t>(static_cast<float>(expected[i])))
              << "element " << i << " at " << h << ", " << p << ", " << r;
      }
}

// Negating the three angles would not invert the rotation, because the turns would also have to be
// applied in reverse order. The transpose does, and since it only moves elements its bits must
// match exactly.
TEST_F(Orientation, TheInverseIsTheExactTransposeNotTheNegatedAngles) {
  const Matrix3 m = matrix({});
  const Matrix3 inverse = matrix({});
  // Some angles lie outside one turn on purpose: 40000 stands for 40000 - 2 * 16384 = 7232.
  for (const Angles a : {Angles{5000, 300, 100}, Angles{9000, -2000, 3000}, Angles{-77, 12345, 40000}}) {
    game_call<GameFn::matrix_from_angles>(a.h, a.p, a.r, m.address());
    game_call<GameFn::inverse_matrix_from_angles>(a.h, a.p, a.r, inverse.address());
    for (std::uint32_t i = 0; i < 3; ++i) {
      for (std::uint32_t j = 0; j < 3; ++j) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(inverse.element(j, i).get()),
                  std::bit_cast<std::uint32_t>(m.element(i, j).get()));
      }
    }
  }
}

TEST_F(Orientation, AnglesOfAnInverseMatrixComeBackWithThePitchNegatedWithinOneUnit) {
  struct Case {
    Angles given, expected;
  };
  // Angles come back signed, within half a turn of 0, so 9000 is expected as 9000 - 16384 = -7384
  // and 17384 as 1000. The pitch changes sign because the matrix read is the inverse.
  const Case cases[] = {
      {{5000, 300, 100}, {5000, -300, 100}},
      {{9000, 2000, 3000}, {9000 - 16384, -2000, 3000}},
      {{0, 0, 0}, {0, 0, 0}},
      {{-3000, -4000, -6000}, {-3000, 4000, -6000}},
      {{16384 + 1000, 2500, 8000}, {1000, -2500, 8000}},
  };
  const Matrix3 m = matrix({});
  const std::uint32_t out = three_words();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.given.h << ", " << c.given.p << ", " << c.given.r);
    game_call<GameFn::inverse_matrix_from_angles>(c.given.h, c.given.p, c.given.r, m.address());
    game_call<GameFn::matrix_to_angles>(m.address(), out, out + 4, out + 8);
    EXPECT_LE(std::abs(rds32(out) - c.expected.h), 1);
    EXPECT_LE(std::abs(rds32(out + 4) - c.expected.p), 1);
    EXPECT_LE(std::abs(rds32(out + 8) - c.expected.r), 1);
  }
}

TEST_F(Orientation, AMatrixFromForwardAndUpHasTheForwardAsItsThirdColumn) {
  struct Case {
    Vec3fValue forward, up;
    Matrix3Value expected;
  };
  // The second column is up without its part along forward, normalised, and the first is up cross
  // forward. In the last case (0, 3, 5) loses the 5 along z, and the remaining (0, 3, 0) becomes
  // (0, 1, 0).
  const Case cases[] = {
      {{0, 0, 1}, {0, 1, 0}, kIdentity},
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1, 0, 1, 0, -1, 0, 0}},
      // Up parallel to forward leaves no vertical: the first two columns are zero.
      {{0, 0, 1}, {0, 0, 2}, {0, 0, 0, 0, 0, 0, 0, 0, 1}},
      // Only the part of up at right angles to forward counts, normalised.
      {{0, 0, 1}, {0, 3, 5}, kIdentity},
  };
  const Matrix3 out = matrix({});
  for (const Case& c : cases) {
    const Vec3f forward = vector(c.forward);
    const Vec3f up = vector(c.up);
    game_call<GameFn::matrix_from_forward_up>(forward.address(), up.address(), out.address());
    EXPECT_EQ(out.get(), c.expected);
  }
}

TEST_F(Orientation, LookingAlongADirectionKeepsTheRightAxisLevel) {
  struct Case {
    Vec3fValue direction;
    Matrix3Value expected;
  };
  // Looking straight along y, many right axes are level, so the choice is fixed here: both cases
  // expect (0, 0, -1) as the first column. The direction need not have unit length, as (0, 0, 5)
  // gives the identity.
  const Case cases[] = {
      {{0, 1, 0}, {0, -1, 0, 0, 0, 1, -1, 0, 0}},
      {{0, -1, 0}, {0, 1, 0, 0, 0, -1, -1, 0, 0}},
      {{0, 0, 5}, kIdentity},
  };
  const Matrix3 out = matrix({});
  for (const Case& c : cases) {
    const Vec3f direction = vector(c.direction);
    game_call<GameFn::matrix_look_along>(direction.address(), out.address());
    expect_matrix_near(out.get(), c.expected, 1e-6f);
    // The direction must be normalised in a copy; the caller's vector stays as it was.
    EXPECT_EQ(direction.get(), c.direction);
  }

  const Vec3f slanted = vector({1.0f, 0.5f, 2.0f});
  game_call<GameFn::matrix_look_along>(slanted.address(), out.address());
  // 1 + 0.25 + 4 = 5.25 is the squared length of the slanted direction.
  const float length = std::sqrt(5.25f);
  EXPECT_FLOAT_EQ(out.element(0, 2).get(), 1.0f / length);
  EXPECT_FLOAT_EQ(out.element(1, 2).get(), 0.5f / length);
  EXPECT_FLOAT_EQ(out.element(2, 2).get(), 2.0f / length);
  EXPECT_NEAR(out.element(1, 0).get(), 0.0f, 1e-3f);  // no roll: right has no y
  EXPECT_GT(out.element(1, 1).get(), 0.0f);           // down stays down the screen
}
