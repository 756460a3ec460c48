/*
 * Checks the emulated x87 unit against known results and against extended-precision arithmetic on
 * the host. The store, rounding, save and restore tests work through g_cpu, whose control word
 * selects the rounding mode and whose top turns stack positions into physical slots. The
 * X87Convert tests call stateless helpers and mostly compare two routes to one answer, a faster
 * one in a narrow type and a reference in long double, at the edges of each range and over many
 * generated samples. Where NaNs or signed zeros matter, results are compared by their bits, as
 * ordinary equality cannot tell them apart.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/x87.h"
#include "runtime/machine/x87_convert.h"
#include "tests/support/float_samples.h"
#include "tests/support/guest_machine_test.h"

namespace {

constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();
constexpr long double kInf = std::numeric_limits<long double>::infinity();
// The indefinite is the most negative value of each type, so it is also a legal result: -32768
// stored in 16 bits looks the same as an overflow.
constexpr std::int16_t kIndefinite16 = std::numeric_limits<std::int16_t>::min();
constexpr std::int32_t kIndefinite32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kIndefinite64 = std::numeric_limits<std::int64_t>::min();

template <typename T>
constexpr T infinity_of() {
  return std::numeric_limits<T>::infinity();
}

std::uint16_t control_word_with_mode(unsigned mode) {
  // The rounding mode occupies bits 10 and 11: 0 is nearest with ties to even, 1 down, 2 up, 3
  // toward zero. An OR is enough because both bits are clear in the reset word; mode 3 turns 0x37F
  // into 0xF7F.
  return static_cast<std::uint16_t>(kX87ControlWordAtReset | mode << 10);
}

// The 80 bits of an extended value, which is all the save image holds.
std::vector<std::uint8_t> value_bytes(const long double& value) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
  // A long double takes more room than its ten value bytes. The rest is padding with no defined
  // content, and comparing it could fail for equal values.
  return {bytes, bytes + 10};
}

// Registers are compared by their bytes, since NaN never equals itself.
void expect_x87_state(std::uint32_t top, std::uint16_t status_word, std::uint16_t control_word,
                      const std::array<long double, 8>& physical_registers) {
  EXPECT_EQ(g_cpu.top, top);
  EXPECT_EQ(g_cpu.status_word, status_word);
  EXPECT_EQ(g_cpu.control_word, control_word);
  // Slots are physical and not counted from the top of the stack: stack register i lives in slot
  // (top + i) % 8.
  for (unsigned slot = 0; slot < 8; ++slot) {
    EXPECT_EQ(value_bytes(g_cpu.st[slot]), value_bytes(physical_registers[slot]))
        << "slot " << slot;
  }
}

using X87StoreInteger = GuestMachineTest;
using X87RoundToIntegral = GuestMachineTest;
using X87SaveState = GuestMachineTest;
using X87RestoreState = GuestMachineTest;

}  // namespace

TEST_F(X87StoreInteger, RoundsByTheGuestModeAndGivesTheIndefiniteOutOfRange) {
  struct Case {
    long double value;
    unsigned mode;
    unsigned width;
    std::int64_t expected;
  };
  // Rounding comes before the range check. 32767.5 rounded to nearest becomes 32768 and no longer
  // fits 16 bits, while mode 3 cuts it to 32767, which does. The ties 2.5 and 3.5 go to 2 and 4,
  // the even neighbours.
  const Case cases[] = {
      {2.5L, 0, 32, 2},
      {2.5L, 1, 32, 2},
      {2.5L, 2, 32, 3},
      {2.5L, 3, 32, 2},
      {-2.5L, 0, 32, -2},
      {-2.5L, 1, 32, -3},
      {-2.5L, 2, 32, -2},
      {-2.5L, 3, 32, -2},
      {3.5L, 0, 32, 4},
      {40000.0L, 0, 16, kIndefinite16},
      {-32768.0L, 0, 16, -32768},
      {32767.5L, 0, 16, kIndefinite16},  // rounds up to 32768
      {32767.5L, 3, 16, 32767},
      {70000.0L, 0, 32, 70000},
      {-kInf, 0, 16, kIndefinite16},
      {2147483647.6L, 0, 32, kIndefinite32},
      {2147483647.6L, 3, 32, 2147483647},
      {kNaN, 0, 32, kIndefinite32},
      {3e9L, 0, 64, 3000000000},
      {9223372036854775807.0L, 0, 64, std::numeric_limits<std::int64_t>::max()},
      {9223372036854775808.0L, 0, 64, kIndefinite64},
      {kInf, 0, 64, kIndefinite64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.value << " mode " << c.mode << " width " << c.width);
    g_cpu.control_word = control_word_with_mode(c.mode);
    // The result comes back as a 64-bit value whatever the width, so a narrow indefinite is
    // expected sign-extended, such as -32768 for 16 bits.
    EXPECT_EQ(rt_x87_store_integer(&c.value, c.width), c.expected);
  }
}

TEST_F(X87RoundToIntegral, RoundsByTheGuestModeInFullPrecision) {
  struct Case {
    long double value;
    unsigned mode;
    long double expected;
  };
  const Case cases[] = {
      {2.5L, 0, 2.0L},
      {2.5L, 1, 2.0L},
      {2.5L, 2, 3.0L},
      {2.5L, 3, 2.0L},
      {-2.5L, 0, -2.0L},
      {-2.5L, 1, -3.0L},
      {-2.5L, 2, -2.0L},
      {-2.5L, 3, -2.0L},
      {1.5L, 0, 2.0L},
      {-0.3L, 2, -0.0L},
      {-0.3L, 3, -0.0L},
      // 2^53 + 1.5 and its floor need more bits than a double has.
      {9007199254740993.5L, 1, 9007199254740993.0L},
      {1e30L, 1, 1e30L},
      {-kInf, 2, -kInf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.value << " mode " << c.mode);
    g_cpu.control_word = control_word_with_mode(c.mode);
    long double result = 0.0L;
    rt_x87_round_to_integral(&result, &c.value);
    EXPECT_EQ(result, c.expected);
    // Equality treats -0.0 and 0.0 as the same, so the sign is checked separately: -0.3 rounded up
    // must give negative zero.
    EXPECT_EQ(std::signbit(result), std::signbit(c.expected));
  }

  long double result = 0.0L;
  rt_x87_round_to_integral(&result, &kNaN);
  EXPECT_TRUE(std::isnan(result));
  // The last row left the guest in mode 2, so this shows that the host's own rounding mode is back
  // at nearest after the call. A leak would change later host arithmetic.
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

TEST_F(X87SaveState, WritesTheImageInStackOrderThenReinitialises) {
  constexpr std::uint32_t kImage = 0x20000;
  // The filler is longer than the 108-byte image, 28 bytes of environment and eight registers of
  // 10 bytes, so a write past the end shows at byte 108.
  std::vector<std::uint8_t> filler(128, 0xAA);
  poke_bytes(kImage, filler);

  // 1e4000 and -1e-4000 lie outside the range of a double and 1/3 fills all 64 significand bits,
  // so a save that passed through a double would alter them.
  const std::array<long double, 8> registers = {1.0L / 3, -2.5L, kInf, -0.0L, kNaN,
                                                1e4000L, 7.0L, -1e-4000L};
  g_cpu.st = registers;
  g_cpu.top = 5;
  g_cpu.status_word = 0x8081;
  g_cpu.control_word = 0x0B7F;

  rt_x87_save_state(kImage);

  EXPECT_EQ(rd32(kImage), 0x0B7Fu);
  // TOP is kept apart from status_word and merged into bits 11 to 13 when saved: 0x8081 with top 5
  // becomes 0xA881.
  EXPECT_EQ(rd32(kImage + 4), 0x8081u | 5u << 11);
  // The tag and pointer fields are written as zeros, not skipped; the 0xAA filler would show
  // otherwise.
  EXPECT_EQ(peek_bytes(kImage + 8, 20), std::vector<std::uint8_t>(20, 0));
  for (unsigned i = 0; i < 8; ++i) {
    SCOPED_TRACE(::testing::Message() << "stack register " << i);
    // With top 5 the image begins at slot 5 and wraps, so its fourth register comes from slot 0
    // and its last from slot 4.
    EXPECT_EQ(peek_bytes(kImage + 28 + 10 * i, 10), value_bytes(registers[(5 + i) % 8]));
  }
  EXPECT_EQ(rd8(kImage + 108), 0xAAu);

  // Reinitialised; the registers keep their contents.
  expect_x87_state(0, 0, 0x37F, registers);
}

TEST_F(X87SaveState, RestoreGivesBackWhatTheSaveTook) {
  constexpr std::uint32_t kImage = 0x20000;
  // 1e-4940 is a denormal even in extended precision, so it checks that the register bytes are
  // carried over without being normalised or flushed.
  const std::array<long double, 8> registers = {-7.25L, 1.0L / 3, 1e-4940L, -kInf,
                                                kNaN,   2.0L,     -0.0L,    123456789.0L};
  g_cpu.st = registers;
  g_cpu.top = 3;
  g_cpu.status_word = 0x4723;
  g_cpu.control_word = 0x0F7F;

  rt_x87_save_state(kImage);
  // The registers, top and status word are changed so that the final check cannot pass on values
  // left over from before the save. The save itself has already reset the control word.
  g_cpu.st.fill(0.0L);
  g_cpu.top = 6;
  g_cpu.status_word = 0x0001;
  rt_x87_restore_state(kImage);

  expect_x87_state(3, 0x4723, 0x0F7F, registers);
}

TEST_F(X87RestoreState, TakesTopFromTheStatusWordAndIgnoresTagsAndPointers) {
  constexpr std::uint32_t kImage = 0x30000;
  std::vector<std::uint8_t> image(108, 0xFF);  // every tag and pointer bit set
  // The control word becomes 0x0C7F in the low half of its field; the upper half stays 0xFFFF and
  // must be ignored.
  image[0] = 0x7F;
  image[1] = 0x0C;
  const std::vector<std::uint8_t> first = value_bytes(1.5L);
  const std::vector<std::uint8_t> second = value_bytes(-3.0L);
  std::copy(first.begin(), first.end(), image.begin() + 28);
  std::copy(second.begin(), second.end(), image.begin() + 38);
  poke_bytes(kImage, image);

  rt_x87_restore_state(kImage);

  EXPECT_EQ(g_cpu.control_word, 0x0C7Fu);
  // The image's status word is 0xFFFF: TOP is taken out as 7, and clearing bits 11 to 13 leaves
  // 0xC7FF.
  EXPECT_EQ(g_cpu.status_word, 0xC7FFu);  // 0xFFFF without the TOP bits
  EXPECT_EQ(g_cpu.top, 7u);
  EXPECT_EQ(g_cpu.st[7], 1.5L);  // stack register 0
  // Stack register 1 lands in slot (7 + 1) % 8 = 0, so loading has to wrap around the register
  // array.
  EXPECT_EQ(g_cpu.st[0], -3.0L);  // stack register 1
}

TEST(X87Convert, TruncatesTowardZeroAndGivesTheIndefiniteOutOfRange) {
  struct Case {
    long double value;
    std::int16_t as16;
    std::int32_t as32;
    std::int64_t as64;
  };
  // The range check applies to the truncated value: -32768.9 still fits 16 bits and -2147483648.5
  // still fits 32. The rows just below 3 and 2^31 would round up to the integer if they passed
  // through a double and give a result one too high or out of range.
  const Case cases[] = {
      {2.7L, 2, 2, 2},
      {-2.7L, -2, -2, -2},
      {-0.9L, 0, 0, 0},
      {32767.9L, 32767, 32767, 32767},
      {-32768.9L, -32768, -32768, -32768},
      {40000.0L, kIndefinite16, 40000, 40000},
      {2147483647.9L, kIndefinite16, 2147483647, 2147483647},
      // Just below an integer, closer than a double can tell.
      {3.0L - 0x1p-62L, 2, 2, 2},
      {-3.0L + 0x1p-62L, -2, -2, -2},
      {2147483648.0L - 0x1p-32L, kIndefinite16, 2147483647, 2147483647},
      {-2147483649.0L, kIndefinite16, kIndefinite32, -2147483649},
      {1e19L, kIndefinite16, kIndefinite32, kIndefinite64},
      {kNaN, kIndefinite16, kIndefinite32, kIndefinite64},
      {kInf, kIndefinite16, kIndefinite32, kIndefinite64},
      {-kInf, kIndefinite16, kIndefinite32, kIndefinite64},
      // The edges of each type, and values the significand alone holds.
      {-0.0L, 0, 0, 0},
      {0x1p-16400L, 0, 0, 0},
      {0.999999999999999999L, 0, 0, 0},
      {-32768.0L, -32768, -32768, -32768},
      {32768.0L, kIndefinite16, 32768, 32768},
      {-32769.0L, kIndefinite16, -32769, -32769},
      {-2147483648.5L, kIndefinite16, -2147483648, -2147483648},
      {2147483648.0L, kIndefinite16, kIndefinite32, 2147483648},
      {0x1p63L - 1, kIndefinite16, kIndefinite32, 0x7FFFFFFFFFFFFFFF},
      {-0x1p63L, kIndefinite16, kIndefinite32, kIndefinite64},
      {0x1p63L, kIndefinite16, kIndefinite32, kIndefinite64},
      {-0x1p63L - 2, kIndefinite16, kIndefinite32, kIndefinite64},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.value);
    EXPECT_EQ(x87_truncate<std::int16_t>(c.value), c.as16);
    EXPECT_EQ(x87_truncate<std::int32_t>(c.value), c.as32);
    EXPECT_EQ(x87_truncate<std::int64_t>(c.value), c.as64);
  }

  // Floats and doubles widen exactly.
  EXPECT_EQ(x87_truncate<std::int32_t>(-2.7f), -2);
  // 3e9 is a whole number but exceeds 2147483647, so a double operand also yields the indefinite
  // for a 32-bit target.
  EXPECT_EQ(x87_truncate<std::int32_t>(3e9), kIndefinite32);
  EXPECT_EQ(x87_truncate<std::int16_t>(std::numeric_limits<float>::quiet_NaN()), kIndefinite16);
  EXPECT_EQ(x87_truncate<std::int64_t>(-std::numeric_limits<double>::infinity()), kIndefinite64);
}

// Into 16 and 32 bits a value converts in registers, into 64 bits from its
// stored fields; the narrow results must be the 64-bit one wherever it fits
// the narrow type, else the narrow indefinite: at every integer edge of both
// ranges and of rounding to a double, and over the whole range with all 64
// significand bits at random.
TEST(X87Convert, NarrowIntegersAgreeWithTheSixtyFourBitConversion) {
  const auto expect_as_wide = [](long double value) {
    const std::int64_t wide = x87_truncate<std::int64_t>(value);
    // The type of the argument selects the narrow type, and its value is what a misfit yields:
    // 40000 gives 40000 in 32 bits and the indefinite in 16.
    const auto narrowed = [&](auto indefinite) {
      using Narrow = decltype(indefinite);
      // Excluding the 64-bit indefinite first loses nothing, because -2^63 as a true result fits
      // neither narrow type.
      const bool fits = wide != kIndefinite64 && wide >= std::numeric_limits<Narrow>::min() &&
                        wide <= std::numeric_limits<Narrow>::max();
      return fits ? static_cast<Narrow>(wide) : indefinite;
    };
    EXPECT_EQ(x87_truncate<std::int32_t>(value), narrowed(kIndefinite32)) << value;
    EXPECT_EQ(x87_truncate<std::int16_t>(value), narrowed(kIndefinite16)) << value;
  };
  for (const long double special : {0.0L, -0.0L, 0x1p-16400L, -0x1p-16400L, kNaN, -kNaN, kInf,
                                    -kInf, 1e19L, -1e19L})
    expect_as_wide(special);
  for (const long double limit : {0x1p15L, 0x1p31L}) {
    for (const long double whole : {0.0L, 1.0L, -1.0L, 3.0L, -3.0L, 12345.0L, -12345.0L, limit - 1,
                                    limit, limit + 1, -limit + 1, -limit, -limit - 1, -limit - 2}) {
      expect_as_wide(whole);
      expect_as_wide(std::nextafter(whole, kInf));
      expect_as_wide(std::nextafter(whole, -kInf));
      // The steps run from one half down to 2^-64. Near a large integer the smallest ones round
      // away and merely test the integer again, which does no harm.
      for (int below = 1; below <= 64; ++below) {
        const long double step = std::ldexp(1.0L, -below);
        expect_as_wide(whole - step);
        expect_as_wide(whole + step);
      }
    }
  }
  FloatSamples samples(148);
  std::mt19937_64 bits(148);
  for (int i = 0; i < 200000; ++i) {
    const long double near = samples.float_near(0x1p16f, 18);
    // This is the weight of the lowest of 64 significand bits at the sample's exponent. For a
    // sample of 1.5 it is 2^-63, and the 63 random bits scaled by it add less than 1, filling the
    // bits that a float leaves zero.
    const long double unit = std::ldexp(1.0L, std::ilogb(near) - 63);
    expect_as_wide(near + unit * static_cast<long double>(bits() >> 1));
    expect_as_wide(samples.any_double());
    // Dividing by 3 in extended precision gives significands that generally do not end within the
    // bits of a double.
    expect_as_wide(static_cast<long double>(samples.any_float()) / 3);
  }
}

// The lighting multiplies floats by floats or by small integers: such a
// product is exact in a double, so it truncates as the extended product.
TEST(X87Convert, FloatProductsTruncateAlikeInADouble) {
  FloatSamples samples(1480);
  const auto expect_alike = [](float a, float b) {
    // The cast makes the multiplication happen in double. Two 24-bit significands need at most 48
    // of its 53 bits, so nothing is rounded; a product taken in float could round up across an
    // integer.
    EXPECT_EQ(x87_truncate<std::int32_t>(static_cast<double>(a) * b),
              x87_truncate<std::int32_t>(static_cast<long double>(a) * b))
        << a << " * " << b;
  };
  for (int i = 0; i < 100000; ++i) {
    expect_alike(samples.any_float(), samples.any_float());
    expect_alike(samples.float_near(2.0f, 4), samples.float_near(0x1p14f, 8));
    expect_alike(static_cast<float>(i % 32), samples.float_near(1.0f, 6));
  }
  // These products reach exactly 2^31, which is out of range, and -2^31, which fits. The last pair
  // stays just inside: its product is 2^31 - 256 + 2^-17, truncated to 2147483392.
  expect_alike(0x1p16f, 0x1p15f);
  expect_alike(-0x1p16f, 0x1p15f);
  expect_alike(std::nextafter(0x1p16f, 0.0f), std::nextafter(0x1p15f, 0.0f));
}

// Floats and doubles convert without widening; each must give what its
// extended value gives, at the edges of every type and over the whole range.
TEST(X87Convert, NarrowValuesTruncateAsTheirExtendedValues) {
  // The parameter keeps its own type, so float and double arguments each reach their own
  // conversion; widening before the call would compare the extended one with itself.
  const auto expect_as_extended = [](auto value) {
    const auto extended = static_cast<long double>(value);
    EXPECT_EQ(x87_truncate<std::int16_t>(value), x87_truncate<std::int16_t>(extended)) << value;
    EXPECT_EQ(x87_truncate<std::int32_t>(value), x87_truncate<std::int32_t>(extended)) << value;
    EXPECT_EQ(x87_truncate<std::int64_t>(value), x87_truncate<std::int64_t>(extended)) << value;
  };
  for (const double limit : {0x1p15, 0x1p31, 0x1p63}) {
    for (const double edge : {limit - 1, limit, limit + 1, -limit + 1, -limit, -limit - 1}) {
      for (const double toward : {-infinity_of<double>(), infinity_of<double>()}) {
        // The float is stepped separately because it is coarser: 2^31 - 1 rounds to 2^31 as a
        // float, and the next float below that is 2147483520.
        const auto as_float = static_cast<float>(edge);
        expect_as_extended(edge);
        expect_as_extended(std::nextafter(edge, toward));
        expect_as_extended(as_float);
        expect_as_extended(std::nextafter(as_float, static_cast<float>(toward)));
      }
    }
  }
  // The smallest double denormal becomes zero when cast to float, while as a double it still has
  // to truncate to 0.
  for (const double special : {0.0, -0.0, 0x1p-1074, -0.5, 0.999, static_cast<double>(kInf),
                               static_cast<double>(-kInf), static_cast<double>(kNaN)}) {
    expect_as_extended(special);
    expect_as_extended(static_cast<float>(special));
  }
  FloatSamples samples(87);
  for (int i = 0; i < 30000; ++i) {
    expect_as_extended(samples.any_float());
    expect_as_extended(samples.any_double());
    expect_as_extended(samples.float_near(0x1p31f, 2));
    expect_as_extended(samples.float_near(0x1p15f, 2));
  }
}

TEST(X87Convert, FloatArithmeticIsTheExtendedOneStored) {
  const auto bits = [](float value) { return std::bit_cast<std::uint32_t>(value); };
  // Each row pairs the helper, instantiated for plain and for wider operands, with the same
  // operation in extended precision, which serves as the reference.
  const struct {
    const char* name;
    float (*helper)(float, float);
    float (*wide_helper)(double, long double);
    long double (*x87)(long double, long double);
  } operations[] = {
      {"+", &x87_float_sum<float, float>, &x87_float_sum<double, long double>,
       [](long double a, long double b) { return a + b; }},
      {"-", &x87_float_difference<float, float>, &x87_float_difference<double, long double>,
       [](long double a, long double b) { return a - b; }},
      {"*", &x87_float_product<float, float>, &x87_float_product<double, long double>,
       [](long double a, long double b) { return a * b; }},
      {"/", &x87_float_quotient<float, float>, &x87_float_quotient<double, long double>,
       [](long double a, long double b) { return a / b; }},
  };
  const auto expect_as_extended = [&](float a, float b) {
    for (const auto& operation : operations) {
      // The reference loads both operands, computes once in extended precision and rounds to float
      // at the end. Comparing bits makes the NaN payload and the sign of zero count as well.
      const float x87 = static_cast<float>(operation.x87(x87_loaded(a), x87_loaded(b)));
      EXPECT_EQ(bits(operation.helper(a, b)), bits(x87)) << a << operation.name << b;
      // Wider operands take the same path as the values they hold.
      EXPECT_EQ(bits(operation.wide_helper(a, b)), bits(x87)) << a << operation.name << b;
    }
  };
  // Two NaNs with different payloads and signs, quiet and signalling: the
  // x87 chooses by the larger significand, not by the order of the operands.
  constexpr std::uint32_t kNaNs[] = {0x7FC00001u, 0xFFC00100u, 0x7F800200u, 0xFF800003u};
  for (const std::uint32_t a : kNaNs) {
    for (const std::uint32_t b : kNaNs) expect_as_extended(std::bit_cast<float>(a), std::bit_cast<float>(b));
    // With a single NaN the result must carry its payload, whichever side it is on.
    expect_as_extended(std::bit_cast<float>(a), 2.5f);
    expect_as_extended(-0.0f, std::bit_cast<float>(a));
  }
  // These pairs cover the invalid cases such as infinity minus infinity and 0 / 0, overflow past
  // the largest float, and a denormal divided by negative zero.
  expect_as_extended(infinity_of<float>(), infinity_of<float>());
  expect_as_extended(0.0f, 0.0f);
  expect_as_extended(std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
  expect_as_extended(std::numeric_limits<float>::denorm_min(), -0.0f);
  FloatSamples samples(88);
  for (int i = 0; i < 50000; ++i) {
    const float a = samples.any_float();
    expect_as_extended(a, samples.float_near(a, 30));
    expect_as_extended(a, samples.any_float());
  }
}

TEST(X87Convert, NaNResultsAreTheOnesTheX87Picks) {
  const auto nan = [](std::uint32_t bits) { return std::bit_cast<float>(bits); };
  const auto bits = [](float value) { return std::bit_cast<std::uint32_t>(value); };
  const struct {
    float a, b;
    std::uint32_t result;
  } cases[] = {
      // The larger significand, whatever the order and the signs.
      {nan(0x7FC00001u), nan(0xFFC00100u), 0xFFC00100u},
      {nan(0xFFC00100u), nan(0x7FC00001u), 0xFFC00100u},
      // Equal significands: the positive one.
      {nan(0xFFC12345u), nan(0x7FC12345u), 0x7FC12345u},
      {nan(0x7FC12345u), nan(0xFFC12345u), 0x7FC12345u},
      // A signalling NaN is quietened as it is loaded, then compared.
      {nan(0x7F800002u), nan(0x7FC00001u), 0x7FC00002u},
      {nan(0xFFC00000u), nan(0x7F800001u), 0x7FC00001u},
      // One NaN, quietened; no NaN at all: the indefinite.
      {1.0f, nan(0xFF812345u), 0xFFC12345u},
      {infinity_of<float>(), -infinity_of<float>(), 0xFFC00000u},
      // The indefinite loses even to the positive NaN of equal significand.
      {nan(0xFFC00000u), nan(0x7FC00000u), 0x7FC00000u},
  };
  for (const auto& c : cases) {
    // Three routes must agree: choosing from the operands alone, repairing a sum the host computed
    // in float, and performing the sum in extended precision. The host may pick another NaN, which
    // is why the helper needs the operands as well as the result.
    EXPECT_EQ(bits(x87_nan<float>(c.a, c.b)), c.result) << std::hex << bits(c.a) << " " << bits(c.b);
    EXPECT_EQ(bits(with_x87_nan(c.a + c.b, c.a, c.b)), c.result);
    EXPECT_EQ(bits(static_cast<float>(x87_loaded(c.a) + x87_loaded(c.b))), c.result);
  }
  // Stored wider, the significand keeps the bits it had; stored narrower,
  // it loses the ones below.
  const double wide_nan = std::bit_cast<double>(0x7FF8000000000123ull);
  // Widening to double moves the float's significand up 29 bits, so payload 1 becomes 0x20000000.
  // In the other direction the payload 0x123 lies wholly in the bits a float lacks and vanishes,
  // although it decided the comparison.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(x87_nan<double>(nan(0x7FC00001u))), 0x7FF8000020000000ull);
  EXPECT_EQ(bits(x87_nan<float>(wide_nan, nan(0x7FC00000u))), 0x7FC00000u);
  EXPECT_EQ(std::bit_cast<std::uint64_t>(x87_nan<double>(wide_nan, nan(0x7FC00000u))),
            0x7FF8000000000123ull);
  EXPECT_EQ(value_bytes(x87_nan<long double>(-kNaN)), value_bytes(-kNaN));

  // Whatever the host computes a NaN in, floats, doubles or extended values,
  // it becomes the one the x87 gives for the same computation.
  FloatSamples samples(89);
  const auto often_nan = [&samples] {
    const float value = samples.any_float();
    // Where the low two bits are not both zero, setting the whole exponent yields a NaN and never
    // an infinity, because the significand is non-zero: 0x3F800001 becomes the signalling NaN
    // 0x7F800001. The other samples stay as drawn, so NaN and ordinary operands mix.
    return std::bit_cast<std::uint32_t>(value) % 4 == 0
               ? value
               : std::bit_cast<float>(std::bit_cast<std::uint32_t>(value) | 0x7F800000u);
  };
  for (int i = 0; i < 50000; ++i) {
    const float a = often_nan(), b = often_nan(), c = often_nan();
    const double d = static_cast<double>(often_nan());
    const auto x87_float = static_cast<float>(x87_loaded(a) * x87_loaded(b) - x87_loaded(c));
    // Ordinary results are skipped, since float arithmetic rounds after each step and may differ
    // from the extended result. The helper's promise concerns the NaN alone.
    if (std::isnan(x87_float)) {
      EXPECT_EQ(bits(with_x87_nan(a * b - c, a, b, c)), bits(x87_float))
          << a << " * " << b << " - " << c;
    }
    const auto x87_double =
        static_cast<double>(std::sqrt(x87_loaded(a) / x87_loaded(d) + x87_loaded(c)));
    if (std::isnan(x87_double)) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(with_x87_nan(std::sqrt(a / d + c), a, d, c)),
                std::bit_cast<std::uint64_t>(x87_double))
          << "sqrt(" << a << " / " << d << " + " << c << ")";
    }
    const long double x87_extended = x87_loaded(d) - x87_loaded(a);
    if (std::isnan(x87_extended)) {
      EXPECT_EQ(value_bytes(with_x87_nan(static_cast<long double>(d) - a, d, a)),
                value_bytes(x87_extended))
          << d << " - " << a;
    }
  }
}

TEST(X87Convert, FloatOfAllNearIsEmptyOnlyCloseToAFloatsRoundingBoundary) {
  for (const std::uint64_t units : {std::uint64_t{1}, std::uint64_t{8}}) {
    for (const float low : {1.0f, -3.5f, 1e-30f, 7e30f, 0x1.fffffap127f, 0x1p-126f}) {
      SCOPED_TRACE(::testing::Message() << low << " within " << units);
      // The neighbour is taken away from zero for either sign, so low is always the one of smaller
      // magnitude.
      const float high = std::nextafter(low, low < 0 ? -infinity_of<float>() : infinity_of<float>());
      // The midpoint of two adjacent floats needs one more significand bit and is exact in a
      // double. For 1 and 1 + 2^-23 it is 1 + 2^-24, the point where rounding to float changes its
      // answer.
      const double midpoint = (static_cast<double>(low) + high) / 2;
      double below = midpoint, above = midpoint;
      // The loop covers the midpoint and the nearest doubles on both sides up to units steps away,
      // where the neighbourhood still touches the boundary. After it, below and above are units +
      // 1 steps out and must give a float.
      for (std::uint64_t step = 0; step <= units; ++step) {
        EXPECT_FALSE(float_of_all_near(below, units).has_value());
        EXPECT_FALSE(float_of_all_near(above, units).has_value());
        below = std::nextafter(below, 0.0);
        // Twice the midpoint lies further from zero whatever the sign, so above moves away from
        // zero while below moves toward it.
        above = std::nextafter(above, midpoint * 2);
      }
      EXPECT_EQ(float_of_all_near(below, units), low);
      EXPECT_EQ(float_of_all_near(above, units), high);
      EXPECT_EQ(float_of_all_near(static_cast<double>(low), units), low);
    }
    EXPECT_FALSE(float_of_all_near(static_cast<double>(kNaN), units).has_value());
    // This value lies under the smallest normal float, 2^-126, and the helper declines it, as it
    // does zero. Infinity is still answered.
    EXPECT_FALSE(float_of_all_near(0x1.8p-127, units).has_value());
    EXPECT_FALSE(float_of_all_near(0.0, units).has_value());
    EXPECT_EQ(float_of_all_near(-infinity_of<double>(), units), -infinity_of<float>());
  }
}

TEST(X87Convert, ComparesWithNaNAsUnordered) {
  struct Case {
    long double a;
    long double b;
    X87Order expected;
  };
  // 1e4000 is finite in extended precision but would become infinity in a double and compare equal
  // to kInf, so the row shows that no narrowing takes place. A NaN on either side makes the pair
  // unordered, even against infinity.
  const Case cases[] = {
      {1.0L, 2.0L, X87Order::less},         {2.0L, 1.0L, X87Order::greater},
      {1.0L, 1.0L, X87Order::equal},        {-0.0L, 0.0L, X87Order::equal},
      {kInf, 1e4000L, X87Order::greater},   {kInf, kInf, X87Order::equal},
      {kNaN, 1.0L, X87Order::unordered},    {1.0L, kNaN, X87Order::unordered},
      {kNaN, kNaN, X87Order::unordered},    {-kInf, kNaN, X87Order::unordered},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " against " << c.b);
    EXPECT_EQ(x87_compare(c.a, c.b), c.expected);
  }
}
