// The library's heap, in memory blocks that DPMI function 0501h hands out.
// Every block starts with an 8-byte header in guest memory: the block's size
// including the header (a multiple of 8, bit 0 set while it is in use or
// kept), then a tag that tells a block in use from a kept one, and 0 while
// it is free. A freed block of up to a header and 1 KB is kept aside for the
// next request of its size (see kept_blocks.h); any other freed block merges
// with the free blocks right before and after it. A request that no kept
// block serves takes the free block at the lowest address that holds it;
// when none does, every kept block is freed and merged first, and only then
// does the heap grow.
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
