// Conversions and comparisons with the results the x87 gives, for every
// routine that turns guest floating-point values into integers or
// orders them.
//
// Values are host long doubles, the x87's own 80-bit format, so float and
// double arguments widen exactly and intermediates keep the guest's
// precision. A conversion never uses a C++ cast on a value that may not fit:
// NaN, the infinities and values outside the target type give the integer
// indefinite (the type's minimum: 0x8000, 0x80000000, 0x8000000000000000),
// as the x87 stores them with the invalid-operation exception masked.
// Divisions need nothing here: host IEEE division by zero already gives the
// x87's infinities and NaNs.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>

#include "runtime/machine/cpu_state.h"

static_assert(std::numeric_limits<long double>::is_iec559 &&
                  std::numeric_limits<long double>::digits == 64,
              "x87 values need the host's 80-bit extended long double");

// Bits 10 and 11 of the x87 control word.
enum class X87Rounding : std::uint16_t { nearest = 0, down = 1, up = 2, toward_zero = 3 };

inline X87Rounding x87_rounding(std::uint16_t control_word) {
  return static_cast<X87Rounding>((control_word >> 10) & 3);
}

// The rounding mode the guest has set in its control word.
inline X87Rounding x87_guest_rounding() { return x87_rounding(g_cpu.control_word); }

// `value` rounded to an integral value as FRNDINT does in `mode`. NaN and the
// infinities come back unchanged, zero keeps its sign.
inline long double x87_round(long double value, X87Rounding mode) {
  switch (mode) {
    // The host always runs in round-to-nearest (ties to even); nothing in
    // the program changes its rounding mode.
    case X87Rounding::nearest: return std::nearbyint(value);
    case X87Rounding::down: return std::floor(value);
    case X87Rounding::up: return std::ceil(value);
    case X87Rounding::toward_zero: break;
  }
  return std::trunc(value);
}

template <typename Int>
concept X87Integer = std::same_as<Int, std::int16_t> || std::same_as<Int, std::int32_t> ||
                     std::same_as<Int, std::int64_t>;

// The integer that FIST stores for `value` rounded in `mode`: in range the
// rounded value, otherwise the integer indefinite of `Int`.
template <X87Integer Int>
Int x87_to_integer(long double value, X87Rounding mode) {
  constexpr auto kIndefinite = std::numeric_limits<Int>::min();
  // -2^(n-1) and 2^(n-1) are exact long doubles; NaN fails both tests.
  constexpr auto kLow = static_cast<long double>(kIndefinite);
  const long double rounded = x87_round(value, mode);
  if (rounded >= kLow && rounded < -kLow) return static_cast<Int>(rounded);
  return kIndefinite;
}

// The conversion of C code: truncation toward zero.
//
// For 16- and 32-bit results it avoids the x87 control-word switches of a
// truncating FRNDINT and FIST, which cost far more than the arithmetic: the
// value is rounded to the nearest double, truncated there, and put right by
// one where that rounding carried it across an integer. Below 2^31 the
// double keeps every bit of the integer part, so the result is the same.
template <X87Integer Int>
Int x87_truncate(long double value) {
  if constexpr (sizeof(Int) <= sizeof(std::int32_t)) {
    constexpr auto kIndefinite = std::numeric_limits<Int>::min();
    constexpr auto kLow = static_cast<long double>(kIndefinite);
    // Its truncation lies in range; NaN fails both tests.
    if (!(value > kLow - 1 && value < -kLow)) return kIndefinite;
    auto whole = static_cast<std::int64_t>(static_cast<double>(value));
    const auto back = static_cast<long double>(whole);
    if (value >= 0 && back > value) --whole;
    if (value < 0 && back < value) ++whole;
    return static_cast<Int>(whole);
  } else {
    return x87_to_integer<Int>(value, X87Rounding::toward_zero);
  }
}

// The conversion of FIST under the guest's current rounding mode.
template <X87Integer Int>
Int x87_to_integer_in_guest_mode(long double value) {
  return x87_to_integer<Int>(value, x87_guest_rounding());
}

// The sum and the difference of two values as the x87 forms them, in
// extended precision, and then stores them into a 32-bit float.
inline float x87_float_sum(long double a, long double b) { return static_cast<float>(a + b); }
inline float x87_float_difference(long double a, long double b) {
  return static_cast<float>(a - b);
}

// How FCOM orders two values. Each result's value is the set of condition
// bits (C3 bit 14, C2 bit 10, C0 bit 8) that FCOM leaves in the status word;
// a NaN on either side is unordered: neither greater, less nor equal.
enum class X87Order : std::uint16_t {
  greater = 0x0000,
  less = 0x0100,
  equal = 0x4000,
  unordered = 0x4500,
};

inline X87Order x87_compare(long double a, long double b) {
  if (a > b) return X87Order::greater;
  if (a < b) return X87Order::less;
  if (a == b) return X87Order::equal;
  return X87Order::unordered;
}
