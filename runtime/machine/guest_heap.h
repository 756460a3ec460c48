// Guest memory handed out by the extender: the DPMI heap above 64 MB and the
// DOS memory arena below 640 KB.
#pragma once

#include <cstddef>
#include <cstdint>

// A zeroed block of whole pages, or 0 when the heap is exhausted.
std::uint32_t rt_heap_alloc(std::uint32_t size);
void rt_heap_free(std::uint32_t address, std::uint32_t size);

// Zeroed DOS memory: its guest address, or 0 when the arena is used up. The
// segment is written always; a selector for the block is made when asked.
std::uint32_t rt_dos_alloc(std::uint32_t paragraphs, std::uint16_t& segment,
                           std::uint16_t* selector);

// "heap %uK dos %uK dpmi blocks %u frees dos %u dpmi %u" for the statistics line.
void rt_heap_stats_text(char* buffer, std::size_t size);
