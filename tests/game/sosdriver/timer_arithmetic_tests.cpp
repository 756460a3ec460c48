/*
 * Checks with tables of worked values the integer arithmetic behind the timer service: a rate in
 * calls a second becomes a PIT divisor, rate and divisor together give a 16.16 accumulator step,
 * and a faster divisor rescales accumulators.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "game/sosdriver/timer_arithmetic.h"

namespace {

// Rate 0xFF00 is not a count of hertz but stands for the BIOS rate, so its divisor is 0xFFFF and
// its step at 120 interrupts a second is 1192755 / 120 = 9939.
TEST(SosTimerArithmetic, DivisorsAndIncrementsOfRatesAtADivisor) {
  struct Case {
    std::uint32_t rate, divisor_of_rate, divisor, increment;
  };
  const Case cases[] = {
      {120, 9943, 9943, 65536},       // one call on every interrupt
      {60, 19886, 9943, 32768},       // on every second one
      {0xFF00, 0xFFFF, 9943, 9939},   // 18.2 a second at 120 interrupts a second
      {0xFF00, 0xFFFF, 0xFFFF, 65536},
      {18, 66287, 0xFFFF, 65536},     // a divisor above 0xFFFF
      {70000, 17, 9943, 0x253333},    // the product keeps its low 32 bits
      {120, 9943, 0, 0},              // no interrupts: never called
      {120, 9943, 1193181, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.rate << " at " << c.divisor);
    EXPECT_EQ(sos_timer_divisor_of(c.rate), c.divisor_of_rate);
    EXPECT_EQ(sos_timer_increment(c.rate, c.divisor), c.increment);
  }
}

// The upper bound follows from integer division: 1193180 / 1193180 is 1, but 1193180 / 1193181 is
// 0, and that 0 would be the next divisor.
TEST(SosTimerArithmetic, RatesAndDivisorsThatWouldDivideByZeroAreInvalid) {
  for (const std::uint32_t value : {0u, 1193181u, 0xFFFFFFFFu}) {
    EXPECT_FALSE(sos_timer_rate_is_valid(value)) << value;
    EXPECT_FALSE(sos_timer_divisor_is_valid(value)) << value;
  }
  for (const std::uint32_t value : {1u, 0xFF00u, 1193180u}) {
    EXPECT_TRUE(sos_timer_rate_is_valid(value)) << value;
    EXPECT_TRUE(sos_timer_divisor_is_valid(value)) << value;
  }
}

TEST(SosTimerArithmetic, RescalingKeepsTheWholePartUpToDivisor0xFFFFAndWrapsAboveIt) {
  struct Case {
    std::uint32_t divisor, factor, accumulator, rescaled;
  };
  // With factor 29540, 0x18000 (1.5 wholes) becomes 1.5 x 29540 = 44310, while 0x2C000 (2.75)
  // would be 81235 and comes out 65536 lower.
  const Case cases[] = {
      {9943, 65536, 0x18000, 1},
      {0xFFFF, 65536, 0xFFFF, 0},
      {119318, 29540, 0x18000, 44310},
      {119318, 29540, 0x2C000, 15699},  // the low half's product wraps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.divisor << " " << c.accumulator);
    EXPECT_EQ(sos_timer_rescale_factor(c.divisor), c.factor);
    EXPECT_EQ(sos_timer_rescaled(c.accumulator, c.factor), c.rescaled);
  }
}

}  // namespace
