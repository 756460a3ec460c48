/*
 * Checks the guest library's number routines: text to integer and back, absolute values, the
 * random sequence, real functions and truncation. Integer arguments and results pass through
 * game_call, with texts placed in guest memory first. Real results come back through game_call_x87
 * or are read from st0 of the emulated processor. Tests that look at registers set g_cpu
 * beforehand, so a changed value can be told from an untouched one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/x87.h"
#include "tests/game/crt/crt_text_test.h"

namespace {

using NumberRoutines = CrtTextTest;

}  // namespace

TEST_F(NumberRoutines, TextsToIntegers) {
  const std::uint32_t end = guest_buffer(4);
  const struct {
    // atoi reads decimal whatever the row's base, so "0x1F" gives 0 there and 31 from strtol,
    // where base 0 takes the radix from the prefix. On overflow the two differ as well: atoi keeps
    // the low 32 bits (99999999999 - 23 * 2^32 = 1215752191), while strtol stops at the nearest
    // limit.
    const char* text;
    std::int32_t base;
    std::int32_t atoi, strtol;
    std::uint32_t used;  // characters strtol reads; 0 when it finds no number
  } cases[] = {
      {"  42xyz", 10, 42, 42, 4},
      {"\t-17", 10, -17, -17, 4},
      {"+8", 10, 8, 8, 2},
      {"0x1F", 0, 0, 31, 4},
      {"0X1f", 16, 0, 31, 4},
      {"017", 0, 17, 15, 3},
      {"0xg", 0, 0, 0, 1},  // the '0' is the number, the 'x' is not part of it
      {"zz", 36, 0, 1295, 2},
      {"abc", 10, 0, 0, 0},
      {"-", 10, 0, 0, 0},
      {"99999999999", 10, 1215752191, 2147483647, 11},
      {"-2147483648", 10, -2147483647 - 1, -2147483647 - 1, 11},
      {"-99999999999", 10, -1215752191, -2147483647 - 1, 12},
  };
  for (const auto& c : cases) {
    const std::uint32_t text = guest_text(c.text);
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::atoi>(text)), c.atoi) << c.text;
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::strtol>(text, end, c.base)), c.strtol)
        << c.text;
    // When no number is found, the end pointer goes back to the start of the text, before any
    // blanks or sign; "-" therefore expects text + 0.
    EXPECT_EQ(rd32(end), text + c.used) << c.text;
  }
  EXPECT_EQ(game_call<GameFn::strtol>(guest_text("12"), 0u, 10), 12u);  // no end pointer
}

TEST_F(NumberRoutines, ItoaWritesASignOnlyInRadixTen) {
  const struct {
    std::int32_t value, radix;
    const char* expected;
  } cases[] = {
      {0, 10, "0"},         {1234, 10, "1234"},       {-1234, 10, "-1234"},
      {255, 16, "ff"},      {-1, 16, "ffffffff"},     {5, 2, "101"},
      {-2147483647 - 1, 10, "-2147483648"},
  };
  for (const auto& c : cases) {
    // 40 bytes hold the longest possible result, 32 binary digits and the terminator.
    const std::uint32_t buffer = guest_buffer(40);
    EXPECT_EQ(game_call<GameFn::itoa>(c.value, buffer, c.radix), buffer);
    EXPECT_EQ(peek_text(buffer), c.expected) << c.value << " radix " << c.radix;
  }
  EXPECT_EQ(game_call<GameFn::abs>(-5), 5u);
  EXPECT_EQ(game_call<GameFn::abs>(7), 7u);
  // The lowest 32-bit integer has no positive counterpart, so negating it gives the same bits
  // back.
  EXPECT_EQ(game_call<GameFn::abs>(-2147483647 - 1), 0x80000000u);
}

TEST_F(NumberRoutines, RandFollowsTheSeedFromSrand) {
  // seed = seed * 1103515245 + 12345, each draw (seed >> 16) & 0x7FFF.
  std::uint32_t seed = 1212;
  std::vector<std::uint32_t> expected;
  for (int i = 0; i < 5; ++i) {
    // Unsigned arithmetic makes the product wrap modulo 2^32, as the 32-bit seed must.
    seed = seed * 1103515245u + 12345u;
    expected.push_back((seed >> 16) & 0x7FFF);
  }
  game_call<GameFn::srand>(1212u);
  std::vector<std::uint32_t> drawn;
  for (int i = 0; i < 5; ++i) drawn.push_back(game_call<GameFn::rand>());
  EXPECT_EQ(drawn, expected);
  game_call<GameFn::srand>(1u);
  // Seed 1 becomes 1103527590, and shifting that right by 16 gives 16838.
  EXPECT_EQ(game_call<GameFn::rand>(), 16838u);
}

TEST_F(NumberRoutines, RealResultsArriveInSt0AndLeaveEaxAlone) {
  const struct {
    long double (*call)(double);
    double argument;
    long double expected;
  } cases[] = {
      {&game_call_x87<GameFn::sqrt, double>, 2.0, std::sqrt(2.0L)},
      {&game_call_x87<GameFn::sin, double>, 0.5, std::sin(0.5L)},
      {&game_call_x87<GameFn::cos, double>, 0.5, std::cos(0.5L)},
      {&game_call_x87<GameFn::atan, double>, 1.0, std::atan(1.0L)},
  };
  // A top other than zero shows that the call restores the level it found, not merely a fresh
  // stack.
  g_cpu.top = 3;
  for (const auto& c : cases) {
    g_cpu.eax = 0x1234;
    // The comparison is exact, so the result has to keep its long double precision on the way
    // back; rounding it to double would fail here.
    EXPECT_EQ(c.call(c.argument), c.expected) << c.argument;
    EXPECT_EQ(g_cpu.eax, 0x1234u);
    EXPECT_EQ(g_cpu.top, 3u);  // the caller took the result off again
  }
  EXPECT_EQ(game_call_x87<GameFn::atof>(guest_text(" -2.5e2x")), -250.0L);
}

TEST_F(NumberRoutines, FloatChopToIntTruncatesSt0TowardZeroWhateverTheRoundingMode) {
  const struct {
    long double value;
    std::int64_t stored;
  } cases[] = {
      {2.75L, 2}, {-2.75L, -2}, {0.5L, 0}, {-0.5L, 0}, {1e12L, 1000000000000},
  };
  g_cpu.control_word = 0x37F;  // round to nearest
  for (const auto& c : cases) {
    // The routine takes its argument from st0 and leaves the result there, so the test pushes
    // before the call and pops after the check. Rounding to nearest would turn 2.75 into 3; the
    // expected 2 shows the chop.
    x87_push(c.value);
    game_call<GameFn::float_chop_to_int>();
    EXPECT_EQ(rt_x87_store_integer(&x87_st0(), 64), c.stored) << static_cast<double>(c.value);
    x87_pop();
  }
  x87_push(std::nanl(""));
  game_call<GameFn::float_chop_to_int>();
  // A NaN has no integer value; the x87 stores its "integer indefinite" instead, which in 32 bits
  // is INT32_MIN.
  EXPECT_EQ(rt_x87_store_integer(&x87_st0(), 32), INT32_MIN);
}
