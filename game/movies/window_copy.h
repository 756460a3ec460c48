// Copies into the 64 KB VGA window at guest 0xA0000 from positions that the
// movie output computes: the part of a copy outside the window is not
// written, whatever the position.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "runtime/machine/guest_memory.h"

inline constexpr std::uint32_t kMovieWindow = 0xA0000;
inline constexpr std::uint32_t kMovieWindowBytes = 0x10000;

// Writes the part of `count` bytes from `bytes` to guest `at` that lies in
// the window.
inline void copy_into_window(std::uint32_t at, const std::uint8_t* bytes, std::uint32_t count) {
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{at} + count,
                                                    kMovieWindow + kMovieWindowBytes);
  const std::uint64_t begin = std::max<std::uint64_t>(at, kMovieWindow);
  if (begin >= end) return;
  std::memmove(guest_ptr(static_cast<std::uint32_t>(begin)), bytes + (begin - at), end - begin);
}
