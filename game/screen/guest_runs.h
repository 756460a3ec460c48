// Runs of guest bytes that drawing routines copy and fill, each cut at the
// end of the guest space.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "runtime/machine/guest_memory.h"

// Bytes from `address` up to the next multiple of 4; 0 when it is one.
inline std::uint32_t bytes_to_alignment(std::uint32_t address) { return (4 - (address & 3)) & 3; }

// Copies `count` bytes from guest `from` to guest `to`; the two may overlap.
inline void copy_guest_run(std::uint32_t to, std::uint32_t from, std::uint64_t count) {
  const std::uint64_t bytes =
      std::min(guest_length_within(to, count), guest_length_within(from, count));
  std::memmove(guest_ptr(to), guest_ptr(from), bytes);
}

// Sixteen bytes that the compiler keeps in one vector register.
using ByteLanes = std::int8_t __attribute__((vector_size(16)));

// Copies `count` bytes, leaving the destination byte wherever the source byte
// is `key`: sixteen bytes at a time, each taken from the source or kept by a
// mask of the key's places.
inline void copy_keyed(std::uint8_t* to, const std::uint8_t* from, std::uint64_t count,
                       std::uint8_t key) {
  const ByteLanes keys = ByteLanes{} + static_cast<std::int8_t>(key);
  std::uint64_t at = 0;
  for (; at + sizeof(ByteLanes) <= count; at += sizeof(ByteLanes)) {
    ByteLanes source;
    ByteLanes destination;
    std::memcpy(&source, from + at, sizeof source);
    std::memcpy(&destination, to + at, sizeof destination);
    const ByteLanes transparent = source == keys;
    destination = (destination & transparent) | (source & ~transparent);
    std::memcpy(to + at, &destination, sizeof destination);
  }
  for (; at < count; ++at)
    if (from[at] != key) to[at] = from[at];
}

inline void copy_guest_run_keyed(std::uint32_t to, std::uint32_t from, std::uint64_t count,
                                 std::uint8_t key) {
  const std::uint64_t bytes =
      std::min(guest_length_within(to, count), guest_length_within(from, count));
  copy_keyed(guest_ptr(to), guest_ptr(from), bytes, key);
}

// Writes `count` bytes of `value` from guest `to` on.
inline void fill_guest_run(std::uint32_t to, std::uint8_t value, std::uint64_t count) {
  std::memset(guest_ptr(to), value, guest_length_within(to, count));
}

// Stores `words` copies of the 32-bit `pattern` (little-endian, as a word
// store does) from guest `to` on.
inline void store_pattern_words(std::uint32_t to, std::uint32_t pattern, std::uint64_t words) {
  const std::uint64_t bytes = guest_length_within(to, 4 * words);
  std::uint8_t* out = guest_ptr(to);
  if (pattern == (pattern & 0xFF) * 0x01010101u) {
    std::memset(out, static_cast<std::uint8_t>(pattern), bytes);
    return;
  }
  std::uint64_t at = 0;
  for (; at + 4 <= bytes; at += 4) std::memcpy(out + at, &pattern, 4);
  std::memcpy(out + at, &pattern, bytes - at);
}
