/*
 * Checks the game's angle routines, in which a full turn is 16384 units. Each routine is run
 * through `game_call` and compared with fixed cases, with the C++ maths library within a
 * tolerance, or with a long double model that it must match exactly. Outputs go through guest
 * memory, which the helpers read back into host values. The exact tests also overwrite the scale
 * constants, and one of them the sine table, in guest memory; the expected values are formed from
 * the same settings, so routine and model change together.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <numbers>

#include "game/binding/game_function.h"
#include "game/render3d/maths_data.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"
#include "tests/game/render3d/render3d_test.h"
#include "tests/support/float_samples.h"

namespace {

using AngleMaths = Render3dTest;

struct FloatSineCosine {
  float sine, cosine;
};

// `out` must have room for two words: the sine is written at `out` and the cosine at `out + 4`.
// Both are copied out before returning, so one buffer can serve many calls in turn.
FloatSineCosine sin_cos(std::int32_t angle, std::uint32_t out) {
  game_call<GameFn::sin_cos_to_float>(out, out + 4, angle);
  return {rdf32(out), rdf32(out + 4)};
}

// The cast to a signed value matters for the NaN cases, whose expected answers lie far below zero:
// 16384 - 268439552 is -268423168.
std::int32_t atan2_of(float a, float b) {
  return static_cast<std::int32_t>(game_call<GameFn::angle_atan2>(a, b));
}

// Comparing bit patterns tells 0.0 from -0.0 and lets a NaN equal an identical NaN; a float
// comparison does neither.
std::uint32_t bits_of(float value) { return std::bit_cast<std::uint32_t>(value); }

// The octant arc tangent as the x87 forms it: the scaled quotient in
// extended precision, truncated, then bent by the parabola.
std::int32_t extended_octant(float a, float b) {
  // The scale is read afresh on each call, so a test that sets `kOctantArcTangentScale` changes
  // this model along with the routine.
  const long double k = kOctantArcTangentScale.get();
  // Written as a negation so that equal sides, and a NaN on either side, take the steep branch,
  // which divides by `a`.
  const bool steep = !(a < b);
  const auto ratio = x87_truncate<std::int32_t>(steep ? k * b / a : k * a / b);
  // With the scale 16384, a = 0.5 and b = 1, the ratio is 8192, the bend 8192 * 8192 / 46080 =
  // 1456, u = 9648 and the answer 9648 >> 3 = 1206. The arithmetic must wrap because a NaN makes
  // the ratio -2^31: the product then wraps to 0, u stays -2^31, and the steep answer is 4096 +
  // 2^28 = 268439552.
  const std::int32_t u = wrapping_add(ratio, wrapping_mul(ratio, wrapping_sub(kFullTurn, ratio)) / 46080);
  // The steep branch has the ratio upside down, so its angle counts back from a quarter turn.
  // Equal sides give u = 16384 and 4096 - 2048 = 2048, the same as the other formula would.
  return steep ? wrapping_sub(kQuarterTurn, u >> 3) : u >> 3;
}

}  // namespace

TEST_F(AngleMaths, QuarterTurnsGiveExactSinesAndCosinesWithPositiveZeros) {
  struct Case {
    std::int32_t angle;
    float sine, cosine;
    std::int32_t fixed_sine, fixed_cosine;
  };
  // The fixed-point results carry 24 fraction bits, so 0x1000000 stands for 1.0.
  const Case cases[] = {
      {0, 0.0f, 1.0f, 0, 0x1000000},
      {4096, 1.0f, 0.0f, 0x1000000, 0},
      {8192, 0.0f, -1.0f, 0, -0x1000000},
      {12288, -1.0f, 0.0f, -0x1000000, 0},
  };
  const std::uint32_t out = three_words();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    const FloatSineCosine value = sin_cos(c.angle, out);
    EXPECT_EQ(value.sine, c.sine);
    EXPECT_EQ(value.cosine, c.cosine);
    // `EXPECT_EQ` takes -0.0 and 0.0 as equal, so the sign bit is checked separately: it may be
    // set only where the expected value is below zero.
    EXPECT_EQ(std::signbit(value.sine), c.sine < 0.0f);
    EXPECT_EQ(std::signbit(value.cosine), c.cosine < 0.0f);
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::fixed_sin>(c.angle)), c.fixed_sine);
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::fixed_cos>(c.angle)), c.fixed_cosine);
  }
}

TEST_F(AngleMaths, EveryQuadrantFollowsTheTrueSineAndCosineAndAnglesWrapTo14Bits) {
  const std::uint32_t out = three_words();
  // The stride of 37 is odd, so the samples do not settle on round angles; it gives 443 angles
  // spread over the four quadrants.
  for (std::int32_t angle = 0; angle < 16384; angle += 37) {
    SCOPED_TRACE(angle);
    const long double radians = angle * std::numbers::pi_v<long double> / 8192.0L;
    const FloatSineCosine value = sin_cos(angle, out);
    EXPECT_NEAR(value.sine, std::sin(radians), 1e-7);
    EXPECT_NEAR(value.cosine, std::cos(radians), 1e-7);
    // Angles whole turns apart must give identical floats, not merely close ones, because only the
    // low 14 bits of the angle count.
    for (const std::int32_t alias : {angle + 16384, angle - 16384, angle + 5 * 16384}) {
      const FloatSineCosine wrapped = sin_cos(alias, out);
      EXPECT_EQ(wrapped.sine, value.sine);
      EXPECT_EQ(wrapped.cosine, value.cosine);
    }
  }
  // -100 and 16284 share their low 14 bits, so the fixed-point routines must wrap negative angles
  // too.
  EXPECT_EQ(game_call<GameFn::fixed_sin>(-100), game_call<GameFn::fixed_sin>(16284));
  EXPECT_EQ(game_call<GameFn::fixed_cos>(-100), game_call<GameFn::fixed_cos>(16284));
}

TEST_F(AngleMaths, OctantArcTangentHitsItsFixedPointsAndStaysWithin12UnitsOfTheTruth) {
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::atan_octant>(1.0f, 1.0f)), 2048);
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::atan_octant>(1.0f, 0.0f)), 4096);
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::atan_octant>(0.0f, 1.0f)), 0);
  // With b = 1 the steps take a from 0.01 to 3.99, crossing from the shallow to the steep branch
  // at a = 1. The limit of 12.5 units is about 0.27 degrees.
  for (int step = 1; step < 400; ++step) {
    const float a = static_cast<float>(step) / 100.0f;
    const auto units = static_cast<std::int32_t>(game_call<GameFn::atan_octant>(a, 1.0f));
    const double exact = std::atan(static_cast<double>(a)) * 8192.0 / std::numbers::pi;
    EXPECT_LE(std::abs(units - exact), 12.5) << a;
  }
}

TEST_F(AngleMaths, Atan2MeasuresFromTheCosineSideTowardTheSineSide) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float a, b;
    std::int32_t angle;
  };
  // The signs choose the quadrant and the octant result gives the angle within it: (0.5, 1) is
  // 1206 and (-0.5, 1) is a full turn less 1206. A zero counts the same with either sign. A tiny
  // negative a beside a positive b must give 0, not 16384.
  const Case cases[] = {
      {0.0f, 0.0f, 0},          {-0.0f, -1.0f, 8192},  {0.0f, -1.0f, 8192},
      {1.0f, 0.0f, 4096},       {-1.0f, -0.0f, 12288}, {-1e-10f, 1.0f, 0},
      {1e-10f, -1.0f, 8192},    {0.5f, 1.0f, 1206},    {1.0f, 1.0f, 2048},
      {1.0f, -1.0f, 6144},      {-1.0f, -1.0f, 10240}, {-1.0f, 1.0f, 14336},
      {-0.5f, 1.0f, 16384 - 1206},
      // A NaN side is neither positive nor negative; its octant is the
      // integer indefinite bent by the parabola, a quarter turn less its
      // eighth.
      {kNaN, 1.0f, 16384 - 268439552},
      {1.0f, kNaN, 8192 - 268439552},
      {-1.0f, kNaN, 16384 - 268439552},
  };
  for (const Case& c : cases) EXPECT_EQ(atan2_of(c.a, c.b), c.angle) << c.a << ", " << c.b;
}

TEST_F(AngleMaths, FixedDirectionIsTheShiftedProductsRoundedTowardMinusInfinity) {
  const std::uint32_t out = three_words();
  struct Case {
    std::int32_t length, a, b;
    std::int32_t x, y, z;
  };
  // The first case has x = 1000 * sin(45 degrees) * cos(1000 units), about 655.7, which becomes
  // 655. Half a turn further the same product is -655.7 and becomes -656, which tells rounding
  // down from truncation.
  const Case cases[] = {
      {1000, 2048, 1000, 655, 655, 374},
      {1000, 2048 + 8192, 1000, -656, -656, 374},
      {-1000, 0, 4096, 0, 0, -1000},
  };
  for (const Case& c : cases) {
    game_call<GameFn::angles_to_direction_fixed>(out, c.length, c.a, c.b);
    EXPECT_EQ(rds32(out), c.x);
    EXPECT_EQ(rds32(out + 4), c.y);
    EXPECT_EQ(rds32(out + 8), c.z);
  }
}

TEST_F(AngleMaths, DirectionFromAnglesIsInWorldAxes) {
  const Vec3f out = vector({});
  struct Case {
    float length;
    std::int32_t a, b;
    Vec3fValue direction;
  };
  // `a` turns from the y axis towards the x axis and `b` lifts the direction towards z. At b =
  // 4096 the cosine of `b` is exactly 0, so the 1234 given for `a` has no effect.
  const Case cases[] = {
      {2.0f, 0, 0, {0.0f, 2.0f, 0.0f}},
      {2.0f, 4096, 0, {2.0f, 0.0f, 0.0f}},
      {3.0f, 1234, 4096, {0.0f, 0.0f, 3.0f}},
  };
  for (const Case& c : cases) {
    game_call<GameFn::angles_to_direction>(out.address(), c.length, c.a, c.b);
    EXPECT_EQ(out.get(), c.direction);
  }
  game_call<GameFn::angles_to_direction>(out.address(), 10.0f, 1000, 2000);
  const double a = 1000 * std::numbers::pi / 8192, b = 2000 * std::numbers::pi / 8192;
  EXPECT_NEAR(out.x().get(), 10 * std::sin(a) * std::cos(b), 1e-5);
  EXPECT_NEAR(out.y().get(), 10 * std::cos(a) * std::cos(b), 1e-5);
  EXPECT_NEAR(out.z().get(), 10 * std::sin(b), 1e-5);
}

TEST_F(AngleMaths, ScaledAnglesArriveInEaxAsFloatsAndLeaveTheX87StackAlone) {
  // A marker goes on the x87 stack first. The unchanged top and the value popped at the end show
  // that the calls neither leave an entry behind nor consume the caller's.
  x87_push(12.5L);
  const std::uint32_t top = g_cpu.top;
  game_call<GameFn::angle_to_radians>(4096);
  // The result is read before the next call, which puts its own in the same register.
  EXPECT_EQ(float_in_eax(), static_cast<float>(std::numbers::pi / 2));
  game_call<GameFn::angle_to_radians>(-8192);
  EXPECT_EQ(float_in_eax(), static_cast<float>(-std::numbers::pi));
  game_call<GameFn::scale_int_to_float>(1000);
  EXPECT_EQ(float_in_eax(), static_cast<float>(1000 * kTestIntToFloatScale));
  EXPECT_EQ(g_cpu.top, top);
  EXPECT_EQ(x87_pop(), 12.5L);
}

// The paths through doubles must store exactly what the x87 stores, for the
// game's scale and for scales that push quotients to the 32-bit limits.
TEST_F(AngleMaths, OctantArcTangentIsTheExtendedQuotientsOverTheWholeRange) {
  FloatSamples samples(30);
  const float quotient_limits[] = {0x1p29f, 0x1p31f, 0x1p32f};
  for (const float scale : {16384.0f, 1.1f, -16384.0f, 0x1.8p30f, 0x1p31f, 3e9f}) {
    kOctantArcTangentScale.set(scale);
    const auto expect_extended = [](float a, float b) {
      EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::atan_octant>(a, b)),
                extended_octant(a, b))
          << a << ", " << b;
    };
    for (const float a : {0.0f, -0.0f, 1.0f, std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN()})
      for (const float b : {0.0f, 1.0f, 3.0f, std::numeric_limits<float>::infinity()})
        expect_extended(a, b);
    for (int i = 0; i < 20000; ++i) {
      const float a = samples.any_float();
      expect_extended(a, samples.any_float());
      expect_extended(a, samples.float_near(a, 2));
      // A divisor that puts the quotient near a limit, on either side.
      const float limit = quotient_limits[i % 3];
      // The first argument is the divisor only in the steep branch. With scale 16384, limit 2^29
      // and b = -1, it is -2^-15, which is not below b, so the quotient is 16384 * -1 / -2^-15 =
      // 2^29. Stepping the divisor towards zero then pushes the quotient just past the limit.
      const float b = samples.float_near(a, 0);
      expect_extended(b * scale / limit, b);
      expect_extended(std::nextafter(b * scale / limit, 0.0f), b);
    }
  }
}

TEST_F(AngleMaths, SinesAndCosinesAreTheExtendedScaledEntriesForAnyTable) {
  const std::uint32_t out = three_words();
  // The entries come from the fixed-point routines, so this tests the scaling alone and holds
  // whatever the table contains. An entry of up to 32 bits times a 24-bit float fits the x87's
  // 64-bit significand, so the cast to float is the only rounding.
  const auto expect_scaled = [out](std::int32_t angle, float scale) {
    const FloatSineCosine value = sin_cos(angle, out);
    const auto sine = static_cast<std::int32_t>(game_call<GameFn::fixed_sin>(angle));
    const auto cosine = static_cast<std::int32_t>(game_call<GameFn::fixed_cos>(angle));
    EXPECT_EQ(bits_of(value.sine), bits_of(static_cast<float>(static_cast<long double>(sine) * scale)))
        << angle;
    EXPECT_EQ(bits_of(value.cosine),
              bits_of(static_cast<float>(static_cast<long double>(cosine) * scale)))
        << angle;
  };
  // The game's table under its own scale and under scales that round, give
  // results below the normal floats, overflow or are no number; then entries
  // of every size.
  const float scales[] = {0x1p-24f,
                          0x1.555556p-25f,
                          -3.3f,
                          0x1.000002p0f,
                          0x1.8p-148f,
                          0x1.fffffep103f,
                          std::numeric_limits<float>::infinity(),
                          std::bit_cast<float>(0x7FA00001u),
                          std::numeric_limits<float>::quiet_NaN()};
  for (const float scale : scales) {
    kTableEntryScale.set(scale);
    for (std::int32_t angle = 0; angle < kFullTurn; ++angle) expect_scaled(angle, scale);
  }
  FloatSamples samples(31);
  for (std::uint32_t i = 0; i < kSineTableEntries; ++i)
    wr32(kSineTable + 4 * i, std::bit_cast<std::uint32_t>(samples.any_float()));
  // These eight writes replace the first random entries, so they must follow the fill. The first
  // three are the lowest int32, 2^29 and the value just below 2^29.
  wr32(kSineTable, 0x80000000u);
  wr32(kSineTable + 4, 0x20000000u);
  wr32(kSineTable + 8, 0x1FFFFFFFu);
  // Times 1 + 2^-23 this entry lies 2^-23 below a midpoint between two
  // floats: rounded to a double first, it would tie to the upper float.
  wr32(kSineTable + 12, 0x607FFFFFu);
  // The largest entries that are floats themselves, and the next ones.
  wr32(kSineTable + 16, 0x01000000u);
  wr32(kSineTable + 20, 0x01000001u);
  wr32(kSineTable + 24, 0xFF000000u);
  wr32(kSineTable + 28, 0xFEFFFFFFu);
  // The same scales now meet entries beyond the game's range. 0x1.fffffep103 times 2^24 is exactly
  // the largest float, so the entry 0x01000001 already overflows to infinity.
  for (const float scale : scales) {
    kTableEntryScale.set(scale);
    for (std::int32_t angle = 0; angle < kFullTurn; ++angle) expect_scaled(angle, scale);
  }
}

TEST_F(AngleMaths, DirectionFromAnglesIsTheExtendedProductsOverTheWholeRange) {
  const Vec3f out = vector({});
  const std::uint32_t sa = three_words();
  const std::uint32_t sb = three_words();
  // The expected components are built from the floats `sin_cos` gives, so they follow the current
  // table scale. Three 24-bit factors can need 72 bits, more than the extended format holds, so
  // the order of multiplication, length first, is part of what is checked.
  const auto expect_extended = [&](float length, std::int32_t a, std::int32_t b) {
    game_call<GameFn::angles_to_direction>(out.address(), length, a, b);
    const FloatSineCosine first = sin_cos(a, sa);
    const FloatSineCosine second = sin_cos(b, sb);
    const long double l = x87_loaded(length);
    const Vec3fValue extended = {
        static_cast<float>(l * x87_loaded(first.sine) * x87_loaded(second.cosine)),
        static_cast<float>(l * x87_loaded(first.cosine) * x87_loaded(second.cosine)),
        static_cast<float>(l * x87_loaded(second.sine))};
    for (std::uint32_t axis = 0; axis < 3; ++axis)
      EXPECT_EQ(bits_of(out.component(axis).get()), bits_of(extended[axis]))
          << length << " at " << a << ", " << b << " on axis " << axis;
  };
  // The strides 331 and 313 give 50 by 53 angle pairs for each length, in place of the 2^28 pairs
  // of a full sweep.
  for (const float length : {250.0f, -3.7f, 1e-30f, 6e37f, 0.0f,
                             std::numeric_limits<float>::denorm_min(),
                             std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN()})
    for (std::int32_t a = 0; a < kFullTurn; a += 331)
      for (std::int32_t b = 0; b < kFullTurn; b += 313) expect_extended(length, a, b);
  FloatSamples samples(32);
  for (int i = 0; i < 20000; ++i) {
    // Sampled bit patterns serve as angles, so these cover the whole int32 range. Drawing them
    // into locals fixes the order of the draws, which C++ would leave open among call arguments.
    const auto a = static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(samples.any_float()));
    const auto b = static_cast<std::int32_t>(std::bit_cast<std::uint32_t>(samples.any_float()));
    expect_extended(samples.any_float(), a, b);
  }
  // A NaN scale makes every sine and cosine its NaN, to meet a NaN length.
  kTableEntryScale.set(std::bit_cast<float>(0xFFC00100u));
  // The lengths' NaN payloads lie below, at and above the scale's 0x100, and the last has its
  // quiet bit clear. The bitwise comparison shows which NaN survives the products.
  for (const std::uint32_t length : {0x7FC00001u, 0x7FC00100u, 0xFFC00200u, 0x7F800300u})
    expect_extended(std::bit_cast<float>(length), 100, 3000);
}
