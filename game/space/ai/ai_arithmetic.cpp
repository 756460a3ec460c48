/*
 * Applies one assignment-style operator to a current value and an operand, in a floating-point and
 * an integer form. The integer form wraps on overflow and reports impossible divisions; the
 * floating-point form leaves the value unchanged for shifts.
 */
#include "game/space/ai/ai_arithmetic.h"

#include <climits>

#include "runtime/machine/log.h"
#include "runtime/machine/machine_arithmetic.h"

long double ai_float_arithmetic(AiArithmetic operation, long double current, long double value) {
  switch (operation) {
    case AiArithmetic::assign: return value;
    case AiArithmetic::add: return current + value;
    case AiArithmetic::subtract: return current - value;
    case AiArithmetic::multiply: return current * value;
    case AiArithmetic::divide: return current / value;
    case AiArithmetic::shift_right:
    case AiArithmetic::shift_left: break;
  }
  return current;
}

std::int32_t ai_integer_arithmetic(AiArithmetic operation, std::int32_t current, std::int32_t value,
                                   std::uint32_t divide_site) {
  // Only the low five bits count: 33 shifts by 1, and -1 by 31.
  const auto shift = static_cast<std::uint32_t>(value) & 31u;
  switch (operation) {
    case AiArithmetic::assign: return value;
    case AiArithmetic::add: return wrapping_add(current, value);
    case AiArithmetic::subtract: return wrapping_sub(current, value);
    case AiArithmetic::multiply: return wrapping_mul(current, value);
    case AiArithmetic::divide:
      // INT_MIN / -1 would be 2147483648, which does not fit in 32 bits, so it fails like a zero
      // divisor.
      if (value == 0 || (current == INT_MIN && value == -1)) rt_fail_divide_error(divide_site);
      return current / value;
    case AiArithmetic::shift_right: return current >> shift;
    case AiArithmetic::shift_left:
      return static_cast<std::int32_t>(static_cast<std::uint32_t>(current) << shift);
  }
  return current;
}
