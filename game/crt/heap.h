// The library's heap: first fit (the free block at the lowest address that
// holds the request) in memory blocks that DPMI function 0501h hands out.
// Every block starts with an 8-byte header in guest memory: the block's size
// including the header (a multiple of 8, bit 0 set while it is in use), then
// a tag while it is in use and 0 while it is free. A block that is freed
// merges with the free blocks right before and after it.
#pragma once

#include <cstdint>

std::uint32_t crt_malloc(std::uint32_t size);  // 0 when the heap cannot hold it
void crt_free(std::uint32_t block);            // 0 is harmless
std::uint32_t crt_calloc(std::uint32_t count, std::uint32_t size);
std::uint32_t crt_realloc(std::uint32_t block, std::uint32_t size);

// Bytes a block can hold: at least what was asked for.
std::uint32_t crt_block_capacity(std::uint32_t block);

// An empty heap holding no DPMI blocks, as before the program starts.
void crt_reset_heap();
