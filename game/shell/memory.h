// The game's allocation entries over the library's heap: every new block is
// zeroed, and `mem_free` runs the background sound service before it frees.
#pragma once

#include <cstdint>

// The body of `mem_alloc`, `mem_alloc_2` and `mem_alloc_3`: only the size,
// the first argument, is read (the kind, source file and line are not).
std::uint32_t mem_alloc(std::uint32_t size);
// The source file and line that callers pass are not read; the result is 1
// in the low byte of eax.
std::uint8_t mem_free(std::uint32_t block);
void mem_release(std::uint32_t block);
