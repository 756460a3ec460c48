// The game's allocation entries over the library's heap: every new block is
// zeroed, and `mem_free` runs the background sound service before it frees.
#pragma once

#include <cstdint>

// What a caller passes as the kind, source file and line of an allocation or
// a release where the game's data holds no text for them; none is read.
inline constexpr std::uint32_t kNoAllocationKind = 0;
inline constexpr std::uint32_t kNoSourceFile = 0;
inline constexpr std::uint32_t kNoSourceLine = 0;

// The body of `mem_alloc`, `mem_alloc_2` and `mem_alloc_3`: only the size,
// the first argument, is read (the kind, source file and line are not).
std::uint32_t mem_alloc(std::uint32_t size);
// The source file and line that callers pass are not read; the result is 1
// in the low byte of eax.
std::uint8_t mem_free(std::uint32_t block);
void mem_release(std::uint32_t block);
