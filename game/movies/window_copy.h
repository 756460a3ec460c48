// Copies into the 64 KB VGA window at guest 0xA0000, or into another stretch
// of guest memory that the movie output writes, from positions that the
// output computes: the part of a copy outside the stretch is not written,
// whatever the position.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "runtime/machine/guest_memory.h"

// A stretch of guest memory that the movie output may write.
struct MovieOutputRange {
  std::uint32_t first = 0;
  std::uint32_t size = 0;
};

inline constexpr std::uint32_t kMovieWindow = 0xA0000;
inline constexpr std::uint32_t kMovieWindowBytes = 0x10000;
inline constexpr MovieOutputRange kMovieWindowRange{kMovieWindow, kMovieWindowBytes};

// Writes the part of `count` bytes from `bytes` to guest `at` that lies in
// `range`.
inline void copy_into_range(MovieOutputRange range, std::uint32_t at, const std::uint8_t* bytes,
                            std::uint32_t count) {
  const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{at} + count,
                                                    std::uint64_t{range.first} + range.size);
  const std::uint64_t begin = std::max<std::uint64_t>(at, range.first);
  if (begin >= end) return;
  std::memmove(guest_ptr(static_cast<std::uint32_t>(begin)), bytes + (begin - at), end - begin);
}

inline void copy_into_window(std::uint32_t at, const std::uint8_t* bytes, std::uint32_t count) {
  copy_into_range(kMovieWindowRange, at, bytes, count);
}
