// Guest memory handed out by the extender: the DPMI heap above 64 MB and the
// DOS memory arena below 640 KB. Their pointers live with the descriptors.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::uint32_t kDosMemoryEnd = 0x9F000;
inline constexpr std::uint32_t kDpmiHeapCeiling = 0xF000000;
inline constexpr std::uint32_t kHeapPageSize = 4096;

// Frees that the statistics line counts.
struct MemoryFreeCounts {
  unsigned dos = 0;
  unsigned dpmi = 0;
};
extern MemoryFreeCounts g_memory_free_counts;

// The free list, the DPMI memory blocks and the counters as the extender
// starts them.
void reset_guest_heap();

// The size a heap block of `size` bytes takes: whole pages, at least one.
// Kept in 64 bits, so that a huge request cannot wrap around to a small one.
std::uint64_t heap_rounded_size(std::uint64_t size);

// A zeroed block of whole pages, or 0 when the heap cannot hold it.
std::uint32_t rt_heap_alloc(std::uint32_t size);
void rt_heap_free(std::uint32_t address, std::uint32_t size);

// Zeroed DOS memory: its guest address, or 0 when the arena is used up. The
// segment is written always; a selector for the block is made when asked.
std::uint32_t rt_dos_alloc(std::uint32_t paragraphs, std::uint16_t& segment,
                           std::uint16_t* selector);

// "heap %uK dos %uK dpmi blocks %u frees dos %u dpmi %u" for the statistics line.
void rt_heap_stats_text(char* buffer, std::size_t size);
