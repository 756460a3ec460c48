// A run of bytes, as the tests' builders make files and data, and the ways
// they add to one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// `bytes` added at the end of `out`.
inline void append(Bytes& out, const Bytes& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

// The characters of `text` added at the end of `out`.
inline void append(Bytes& out, std::string_view text) {
  out.insert(out.end(), text.begin(), text.end());
}

// The low `bytes` bytes of `value` added at the end of `out`, lowest first.
inline void put_le(Bytes& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The low `bytes` bytes of `value` written over `out` from `offset` on,
// lowest first.
inline void put_le_at(Bytes& out, std::size_t offset, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
}
