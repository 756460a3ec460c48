// Deterministic floating-point samples for tests that hold a fast way of
// computing a result against the exact one over the whole range of values.
#pragma once

#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <random>

class FloatSamples {
 public:
  explicit FloatSamples(std::uint32_t seed) : random_(seed) {}

  // Any bit pattern: both signs, every binade, denormals, infinities, NaNs.
  float any_float() { return std::bit_cast<float>(bits()); }
  double any_double() {
    const std::uint64_t high = bits();
    return std::bit_cast<double>(high << 32 | bits());
  }

  // A float of either sign, its significand at random, its binade within
  // `spread` binades of `near`'s: operands close enough to round.
  float float_near(float near, int spread) {
    int exponent = 0;
    std::frexp(near, &exponent);
    const float half_to_one = std::bit_cast<float>((bits() & kSignificandBits) | kOneHalf);
    const auto shift = static_cast<int>(bits() % static_cast<std::uint32_t>(2 * spread + 1));
    const float value = std::ldexp(half_to_one, exponent + shift - spread);
    return (bits() & 1) != 0 ? -value : value;
  }

 private:
  static constexpr std::uint32_t kSignificandBits = 0x007FFFFF;
  static constexpr std::uint32_t kOneHalf = 0x3F000000;

  std::uint32_t bits() { return static_cast<std::uint32_t>(random_()); }

  std::mt19937 random_;
};

// `value` in an x87 register, loaded as FLD loads a float or a double (a
// signalling NaN quietened) and hidden from the compiler: arithmetic on it
// runs on the host's x87 itself, neither folded nor narrowed to float or
// double arithmetic. The reference for the numbers and the NaNs that the
// machine's arithmetic gives.
template <std::floating_point T>
long double x87_loaded(T value) {
  long double loaded;
  if constexpr (std::same_as<T, float>) {
    asm volatile("flds %1" : "=t"(loaded) : "m"(value));
  } else if constexpr (std::same_as<T, double>) {
    asm volatile("fldl %1" : "=t"(loaded) : "m"(value));
  } else {
    loaded = value;
    asm volatile("" : "+m"(loaded));
  }
  return loaded;
}
