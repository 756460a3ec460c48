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

#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <type_traits>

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

// The conversion of C code: truncation toward zero, the integer indefinite
// of `Int` out of range. Conversions run all through the game's per-frame
// arithmetic, so neither takes a call into the maths library or the host
// rounding-mode switch that a C++ cast of a long double costs.
//
// Into 16 and 32 bits the value stays in registers: in range it rounds to a
// double lying on the integer of its truncation or on the next one away from
// zero (rounding to nearest never steps over an integer, and every integer
// of the range is a double), and one extended comparison steps back from
// that next one. Into 64 bits, which a double cannot hold, it reads the
// extended value's fields: the 64-bit significand shifted down by the
// exponent is the magnitude of the integral part.
template <X87Integer Int>
Int x87_truncate(long double value) {
  constexpr auto kIndefinite = std::numeric_limits<Int>::min();
  // 2^(n-1): the magnitude of the most negative value, one past the most
  // positive one.
  constexpr auto kLimit = std::uint64_t{1} << (std::numeric_limits<Int>::digits);
  if constexpr (std::numeric_limits<Int>::digits < 32) {
    constexpr auto kExtendedLimit = static_cast<long double>(kLimit);
    if (!(value > -kExtendedLimit - 1 && value < kExtendedLimit)) return kIndefinite;
    auto whole = static_cast<std::int64_t>(static_cast<double>(value));
    if (value >= 0 && static_cast<long double>(whole) > value) --whole;
    if (value < 0 && static_cast<long double>(whole) < value) ++whole;
    return static_cast<Int>(whole);
  } else {
    std::uint64_t significand;
    std::uint16_t sign_and_exponent;
    std::memcpy(&significand, &value, sizeof significand);
    std::memcpy(&sign_and_exponent, reinterpret_cast<const unsigned char*>(&value) + 8,
                sizeof sign_and_exponent);
    const int exponent = (sign_and_exponent & 0x7FFF) - 16383;
    // Magnitudes below 1, zeros and denormals among them, truncate to 0.
    if (exponent < 0) return 0;
    // From 2^63 on nothing fits, and the infinities and NaN are there too;
    // -2^63 itself is the indefinite of the 64-bit type.
    if (exponent > 62) return kIndefinite;
    const std::uint64_t magnitude = significand >> (63 - exponent);
    const bool negative = (sign_and_exponent & 0x8000) != 0;
    if (negative) {
      if (magnitude > kLimit) return kIndefinite;
      return static_cast<Int>(std::uint64_t{0} - magnitude);
    }
    if (magnitude >= kLimit) return kIndefinite;
    return static_cast<Int>(magnitude);
  }
}

// The same conversion of a float or a double, which widen to the extended
// format exactly: a value strictly between -2^(n-1) - 1 and 2^(n-1)
// truncates into range, as the host's own conversion does it; every other
// value, NaN among them, gives the indefinite. No extended value passes
// through memory, which the per-frame arithmetic feels.
template <X87Integer Int, typename Narrow>
  requires std::same_as<Narrow, float> || std::same_as<Narrow, double>
Int x87_truncate(Narrow value) {
  constexpr auto kLimit = static_cast<Narrow>(std::uint64_t{1} << std::numeric_limits<Int>::digits);
  if (value > -kLimit - 1 && value < kLimit) return static_cast<Int>(value);
  return std::numeric_limits<Int>::min();
}

// The integer that FIST stores for `value` rounded in `mode`: in range the
// rounded value, otherwise the integer indefinite of `Int`.
template <X87Integer Int>
Int x87_to_integer(long double value, X87Rounding mode) {
  // The rounded value is integral (or not finite), so truncating it is exact.
  if (mode == X87Rounding::toward_zero) return x87_truncate<Int>(value);
  return x87_truncate<Int>(x87_round(value, mode));
}

// The conversion of FIST under the guest's current rounding mode.
template <X87Integer Int>
Int x87_to_integer_in_guest_mode(long double value) {
  return x87_to_integer<Int>(value, x87_guest_rounding());
}

// The NaN that x87 arithmetic gives. A NaN operand is quietened (its top
// fraction bit set) as it is loaded; of two NaN operands an operation keeps
// the one with the larger significand, of two with equal significands the
// positive one; an invalid operation on numbers (infinity minus infinity,
// zero times infinity, the square root of a negative number) makes the
// indefinite, the negative quiet NaN with the smallest significand, which
// every other NaN beats. Whatever the order of its additions, subtractions,
// products, quotients and square roots, a computation whose result is a NaN
// thus gives the winner among the NaNs it started from, or the indefinite
// when it started from none. The host picks otherwise (SSE arithmetic keeps
// its first NaN operand, and the compiler computes an extended expression of
// floats in floats where the numbers come out the same), so the NaN is
// picked here from the operands' bits.
namespace x87_nan_detail {

// A quiet NaN as the x87 holds it: the 64-bit significand with its integer
// bit, and the sign.
struct QuietNaN {
  std::uint64_t significand;
  bool negative;

  bool beats(const QuietNaN& other) const {
    if (significand != other.significand) return significand > other.significand;
    return !negative && other.negative;
  }
};

constexpr std::uint64_t kIntegerBit = std::uint64_t{1} << 63;
constexpr std::uint64_t kQuietBit = std::uint64_t{1} << 62;
constexpr QuietNaN kIndefinite{kIntegerBit | kQuietBit, true};

// The fields of a float or a double.
template <std::floating_point T>
struct NarrowLayout {
  using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
  static constexpr int kFractionBits = std::numeric_limits<T>::digits - 1;
  static constexpr int kSignBit = 8 * sizeof(T) - 1;
  static constexpr Bits kFraction = (Bits{1} << kFractionBits) - 1;
  static constexpr Bits kExponent = ~kFraction & ~(Bits{1} << kSignBit);
};

// The quietened NaN that `value` is, if it is one.
template <std::floating_point T>
std::optional<QuietNaN> quiet_nan(T value) {
  if constexpr (std::same_as<T, long double>) {
    std::uint64_t significand;
    std::uint16_t sign_and_exponent;
    std::memcpy(&significand, &value, sizeof significand);
    std::memcpy(&sign_and_exponent, reinterpret_cast<const unsigned char*>(&value) + 8,
                sizeof sign_and_exponent);
    if ((sign_and_exponent & 0x7FFF) != 0x7FFF || (significand << 1) == 0) return std::nullopt;
    return QuietNaN{significand | kIntegerBit | kQuietBit, (sign_and_exponent & 0x8000) != 0};
  } else {
    using L = NarrowLayout<T>;
    const auto bits = std::bit_cast<typename L::Bits>(value);
    if ((bits & L::kExponent) != L::kExponent || (bits & L::kFraction) == 0) return std::nullopt;
    return QuietNaN{
        kIntegerBit | kQuietBit | std::uint64_t{bits & L::kFraction} << (63 - L::kFractionBits),
        (bits >> L::kSignBit) != 0};
  }
}

// `nan` stored in the format of T, its significand cut to T's (the x87
// stores a NaN without rounding it).
template <std::floating_point T>
T stored_as(const QuietNaN& nan) {
  if constexpr (std::same_as<T, long double>) {
    const auto sign_and_exponent = static_cast<std::uint16_t>(nan.negative ? 0xFFFF : 0x7FFF);
    T value{};
    std::memcpy(&value, &nan.significand, sizeof nan.significand);
    std::memcpy(reinterpret_cast<unsigned char*>(&value) + 8, &sign_and_exponent,
                sizeof sign_and_exponent);
    return value;
  } else {
    using L = NarrowLayout<T>;
    using Bits = typename L::Bits;
    const auto fraction = static_cast<Bits>(nan.significand >> (63 - L::kFractionBits)) & L::kFraction;
    return std::bit_cast<T>(static_cast<Bits>(Bits{nan.negative} << L::kSignBit | L::kExponent | fraction));
  }
}

}  // namespace x87_nan_detail

// The NaN, stored as a T, that x87 arithmetic on `operands` gives when its
// result is a NaN. Kept out of line: the arithmetic that checks for a NaN
// stays as small as without the check.
template <std::floating_point T, std::floating_point... Operands>
[[gnu::cold, gnu::noinline]] T x87_nan(Operands... operands) {
  using x87_nan_detail::QuietNaN;
  QuietNaN winner = x87_nan_detail::kIndefinite;
  const auto take = [&winner](const std::optional<QuietNaN>& nan) {
    if (nan && nan->beats(winner)) winner = *nan;
  };
  (take(x87_nan_detail::quiet_nan(operands)), ...);
  return x87_nan_detail::stored_as<T>(winner);
}

// `result`, which the host computed from `operands` by additions,
// subtractions, products, quotients and square roots, with the x87's NaN in
// place of the host's.
template <std::floating_point T, std::floating_point... Operands>
T with_x87_nan(T result, Operands... operands) {
  return result == result ? result : x87_nan<T>(operands...);
}

// The sum, difference, product and quotient of two values (floats,
// doubles, extended values or integers, as FIADD and FIMUL take them) as the
// x87 forms them, in extended precision, and then stores them into a 32-bit
// float, with the NaN the x87 picks. Of two floats the host's float
// arithmetic gives the same numbers: a result rounded to 64 bits and then to
// 24 is the correctly rounded float result, as 64 >= 2 x 24 + 2 makes the
// double rounding innocuous.
template <typename T>
concept X87Operand = std::floating_point<T> || std::integral<T>;

namespace x87_nan_detail {

template <X87Operand A, X87Operand B, typename Operation>
float float_result_of(A a, B b, Operation operation) {
  if constexpr (std::same_as<A, float> && std::same_as<B, float>) {
    return with_x87_nan(operation(a, b), a, b);
  } else {
    const auto x = static_cast<long double>(a), y = static_cast<long double>(b);
    return with_x87_nan(static_cast<float>(operation(x, y)), x, y);
  }
}

}  // namespace x87_nan_detail

template <X87Operand A, X87Operand B>
float x87_float_sum(A a, B b) {
  return x87_nan_detail::float_result_of(a, b, std::plus<>{});
}
template <X87Operand A, X87Operand B>
float x87_float_difference(A a, B b) {
  return x87_nan_detail::float_result_of(a, b, std::minus<>{});
}
template <X87Operand A, X87Operand B>
float x87_float_product(A a, B b) {
  return x87_nan_detail::float_result_of(a, b, std::multiplies<>{});
}
template <X87Operand A, X87Operand B>
float x87_float_quotient(A a, B b) {
  return x87_nan_detail::float_result_of(a, b, std::divides<>{});
}

// The float that every value within `units` units in the last place of the
// double `near` rounds to, when one float takes them all: no rounding
// boundary of the floats (a midpoint between two of them, where the 29 bits
// of a double below the float's significand are 2^28) lies that close and
// `near` is of a normal float's size (below it the floats' grid is coarser).
// Empty for NaN and near a boundary. A result computed through doubles
// within `units` of the one the x87 rounds to 64 bits thus gives the float
// that the x87 stores, without the x87.
inline std::optional<float> float_of_all_near(double near, std::uint64_t units) {
  constexpr double kSmallestNormalFloat = 0x1p-126;
  constexpr std::uint64_t kBitsBelowFloat = (std::uint64_t{1} << 29) - 1;
  constexpr std::uint64_t kMidpoint = std::uint64_t{1} << 28;
  if (!(std::fabs(near) >= kSmallestNormalFloat)) return std::nullopt;
  std::uint64_t bits;
  std::memcpy(&bits, &near, sizeof bits);
  if ((bits & kBitsBelowFloat) + units - kMidpoint <= 2 * units) return std::nullopt;
  return static_cast<float>(near);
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
