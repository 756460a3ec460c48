// A truncating 32-bit FIST of an extended value without taking the value's
// 80 bits apart in memory. `x87_truncate` reads the stored significand and
// exponent back, and that load of a 10-byte store that has not yet retired
// stalls the host for longer than the arithmetic around it; the per-vertex
// projection and lighting convert several values each.
#pragma once

#include <cstdint>
#include <limits>

// What `x87_truncate<std::int32_t>` gives: the value truncated toward zero,
// the integer indefinite for NaN and out of range. In range, the value rounds
// to a double lying on the same integer as its truncation or on the next one
// away from zero (rounding to nearest never steps over an integer, and every
// integer of this range is a double); the comparison in extended precision
// steps back from that next one.
inline std::int32_t x87_truncate_int32_in_registers(long double value) {
  if (!(value > -0x1p31L - 1 && value < 0x1p31L)) return std::numeric_limits<std::int32_t>::min();
  auto whole = static_cast<std::int64_t>(static_cast<double>(value));
  if (value >= 0 && static_cast<long double>(whole) > value) --whole;
  if (value < 0 && static_cast<long double>(whole) < value) ++whole;
  return static_cast<std::int32_t>(whole);
}
