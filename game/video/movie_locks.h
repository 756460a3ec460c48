// The movie code and tables kept locked against paging while a movie plays:
// nine linear regions locked once with DPMI 0600h and unlocked with 0601h.
#pragma once

#include <cstdint>

// 0 = not locked, 1 = all nine regions locked (u16).
inline constexpr std::uint32_t kMovieCodeLocked = 0x568A50;

// DPMI 0600h (0601h) for `size` bytes at linear `address`: 1 when the carry
// came back clear, else 0.
std::uint32_t lock_linear_region(std::uint32_t address, std::uint32_t size);
std::uint32_t unlock_linear_region(std::uint32_t address, std::uint32_t size);

// 1 when locked (at once when already locked), 0 when a region failed: the
// earlier ones stay locked and the flag stays 0.
std::uint32_t lock_movie_code();
// 0 without a lock; else the flag goes to 0 first and the regions are
// unlocked in order until one fails (0) or all are (1).
std::uint32_t unlock_movie_code();
