#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "game/render3d/register_truncation.h"
#include "runtime/machine/x87_convert.h"
#include "tests/support/float_samples.h"

namespace {

void expect_as_x87_truncate(long double value) {
  EXPECT_EQ(x87_truncate_int32_in_registers(value), x87_truncate<std::int32_t>(value)) << value;
}

// Every integer edge of the 32-bit range and of rounding to a double: the
// integer itself and values a little more than a double can tell from it on
// either side, down to one unit of the extended significand.
TEST(RegisterTruncation, AgreesWithTheStoredConversionAtEveryEdge) {
  constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();
  constexpr long double kInf = std::numeric_limits<long double>::infinity();
  for (const long double special : {0.0L, -0.0L, 0x1p-16400L, -0x1p-16400L, kNaN, -kNaN, kInf,
                                    -kInf, 1e19L, -1e19L, 0x1p31L, -0x1p31L - 1}) {
    expect_as_x87_truncate(special);
  }
  for (const long double whole : {0.0L, 1.0L, -1.0L, 3.0L, -3.0L, 12345.0L, -12345.0L, 0x1p24L,
                                  0x1p30L, 0x1p31L - 1, 0x1p31L, 0x1p31L + 1, -0x1p31L + 1,
                                  -0x1p31L, -0x1p31L - 1, -0x1p31L - 2}) {
    expect_as_x87_truncate(whole);
    for (int below = 1; below <= 64; ++below) {
      const long double step = std::ldexp(1.0L, -below);
      expect_as_x87_truncate(whole - step);
      expect_as_x87_truncate(whole + step);
      expect_as_x87_truncate(std::nextafter(whole, kInf));
      expect_as_x87_truncate(std::nextafter(whole, -kInf));
    }
  }
}

// Values of every size and of the sizes the projection gives, with all 64
// bits of their significands at random.
TEST(RegisterTruncation, AgreesWithTheStoredConversionOverTheWholeRange) {
  FloatSamples samples(148);
  std::mt19937_64 bits(148);
  for (int i = 0; i < 200000; ++i) {
    const long double near = samples.float_near(0x1p16f, 18);
    const long double unit = std::ldexp(1.0L, std::ilogb(near) - 63);
    const long double value = near + unit * static_cast<long double>(bits() >> 1);
    expect_as_x87_truncate(value);
    expect_as_x87_truncate(samples.any_double());
    expect_as_x87_truncate(static_cast<long double>(samples.any_float()) / 3);
  }
}

// The lighting's products of a float with a float, or with a small integer,
// are exact in a double, so their truncations are those of the extended ones.
TEST(RegisterTruncation, FloatProductsTruncateAlikeInADouble) {
  FloatSamples samples(1480);
  const auto expect_alike = [](float a, float b) {
    EXPECT_EQ(x87_truncate<std::int32_t>(static_cast<double>(a) * b),
              x87_truncate<std::int32_t>(static_cast<long double>(a) * b))
        << a << " * " << b;
  };
  for (int i = 0; i < 100000; ++i) {
    expect_alike(samples.any_float(), samples.any_float());
    expect_alike(samples.float_near(2.0f, 4), samples.float_near(0x1p14f, 8));
    expect_alike(static_cast<float>(i % 32), samples.float_near(1.0f, 6));
  }
  expect_alike(0x1p16f, 0x1p15f);
  expect_alike(-0x1p16f, 0x1p15f);
  expect_alike(std::nextafter(0x1p16f, 0.0f), std::nextafter(0x1p15f, 0.0f));
}

}  // namespace
