// Arithmetic steps as the game's machine code performs them: 32-bit
// integers that wrap on overflow, and 32-bit float results handed back in
// eax as their bit pattern.
#pragma once

#include <bit>
#include <cstdint>

constexpr std::int32_t wrapping_add(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

constexpr std::int32_t wrapping_sub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

constexpr std::int32_t wrapping_mul(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

constexpr std::int32_t wrapping_neg(std::int32_t a) { return wrapping_sub(0, a); }

// The absolute value as the machine forms it: the most negative value stays.
constexpr std::int32_t wrapping_abs(std::int32_t a) { return a < 0 ? wrapping_neg(a) : a; }

// The low 32 bits of a 64-bit value.
constexpr std::int32_t low_word(std::int64_t value) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

// An extended-precision value stored as a 32-bit float (its one rounding)
// and handed back in eax.
inline std::uint32_t float_result(long double value) {
  return std::bit_cast<std::uint32_t>(static_cast<float>(value));
}

// A 32-bit float that arrived in eax.
inline float float_from_result(std::uint32_t bits) { return std::bit_cast<float>(bits); }
