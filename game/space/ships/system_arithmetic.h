// The arithmetic of the ship-system code: integer fields turned into ratios
// and scaled in extended precision, then truncated toward zero as the x87
// stores them (the integer indefinite, 0x80000000, for the infinities, NaN
// and values out of range, so a zero divisor never is undefined behaviour).
#pragma once

#include <cstdint>

#include "runtime/machine/x87_convert.h"

// numerator / denominator x scale: divided first, then scaled.
inline std::int32_t scaled_ratio(long double numerator, long double denominator,
                                 long double scale) {
  return x87_truncate<std::int32_t>(numerator / denominator * scale);
}

// value x factor.
inline std::int32_t scaled_value(long double value, long double factor) {
  return x87_truncate<std::int32_t>(value * factor);
}
