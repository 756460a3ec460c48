/*
 * Hands out guest memory from two regions, each with a pointer that moves up as blocks are taken.
 * The DPMI heap looks through its list of freed ranges before it raises its top, and freeing
 * merges neighbours back into that list. DOS memory is only taken here, never given back. Blocks
 * that may have been used before are zeroed before they are returned.
 */
#include "runtime/machine/guest_heap.h"

#include <cstdio>
#include <vector>

#include "runtime/machine/descriptors.h"
#include "runtime/machine/dpmi_memory_blocks.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"

MemoryFreeCounts g_memory_free_counts;

namespace {

struct HeapFreeEntry {
  std::uint32_t address;
  std::uint32_t size;
};

// Freed heap ranges in no particular order; a range freed while the list is
// full is lost to the heap.
constexpr std::size_t kFreeListCapacity = 1024;
std::vector<HeapFreeEntry> g_free_list;

// The last entry fills the gap, so indexes and references to either entry no longer hold
// afterwards.
void remove_free_entry(std::size_t index) {
  g_free_list[index] = g_free_list.back();
  g_free_list.pop_back();
}

void zero_guest_block(std::uint32_t address, std::uint64_t size) {
  if (!guest_zero_range(address, size)) rt_fatal("cannot commit guest memory");
}

}  // namespace

void reset_guest_heap() {
  g_free_list.clear();
  // The list is never longer than this, so adding to it does not reallocate.
  g_free_list.reserve(kFreeListCapacity);
  g_memory_free_counts = {};
  reset_dpmi_memory_blocks();
}

// 1 and 4096 both give 4096, 5000 gives 8192, and 0 takes a page as well.
std::uint64_t heap_rounded_size(std::uint64_t size) {
  if (size == 0) return kHeapPageSize;
  return (size + kHeapPageSize - 1) / kHeapPageSize * kHeapPageSize;
}

std::uint32_t rt_heap_alloc(std::uint32_t size) {
  const std::uint64_t rounded = heap_rounded_size(size);
  // The first range that is large enough is used and its rest stays listed: 5000 bytes from a
  // range of 12288 leave 4096.
  for (std::size_t i = 0; i < g_free_list.size(); ++i) {
    HeapFreeEntry& entry = g_free_list[i];
    if (entry.size < rounded) continue;
    // Copied before the entry is advanced or removed.
    const std::uint32_t address = entry.address;
    entry.address += static_cast<std::uint32_t>(rounded);
    entry.size -= static_cast<std::uint32_t>(rounded);
    if (entry.size == 0) remove_free_entry(i);
    zero_guest_block(address, rounded);
    return address;
  }
  // Memory above the top has never been handed out and is still zero.
  if (g_dpmi_heap_top + rounded > kDpmiHeapCeiling) return 0;
  const std::uint32_t address = g_dpmi_heap_top;
  g_dpmi_heap_top += static_cast<std::uint32_t>(rounded);
  return address;
}

// The size is taken as given, without rounding, so it has to be the size that the block really
// takes.
void rt_heap_free(std::uint32_t address, std::uint32_t size) {
  std::uint64_t start = address;
  std::uint64_t length = size;
  for (std::size_t i = 0; i < g_free_list.size();) {
    const HeapFreeEntry entry = g_free_list[i];
    if (std::uint64_t{entry.address} + entry.size == start) {
      start = entry.address;
    } else if (entry.address != start + length) {
      ++i;
      continue;
    }
    length += entry.size;
    remove_free_entry(i);
    // The grown range may now touch an entry passed over before. With 0x6000 and 0x5000 listed,
    // one page each, freeing 0x4000 skips 0x6000, joins 0x5000, and meets 0x6000 only on the
    // second pass.
    i = 0;
  }
  if (g_free_list.size() < kFreeListCapacity)
    g_free_list.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(length)});
}

// A request that does not fit returns 0 and leaves the arena pointer as it was.
std::uint32_t rt_dos_alloc(std::uint32_t paragraphs, std::uint16_t& segment,
                           std::uint16_t* selector) {
  const std::uint64_t size = std::uint64_t{paragraphs} * 16;
  if (g_dos_memory_pointer + size > kDosMemoryEnd) return 0;
  const std::uint32_t address = g_dos_memory_pointer;
  g_dos_memory_pointer += static_cast<std::uint32_t>(size);  // whole paragraphs
  zero_guest_block(address, size);
  // The arena ends at 0x9F000, so the paragraph number fits 16 bits.
  segment = static_cast<std::uint16_t>(address / 16);
  // A descriptor's limit is the last valid offset, hence one less than the size: 16 paragraphs
  // give 255.
  if (selector != nullptr)
    *selector = allocate_descriptor(address, static_cast<std::uint32_t>(size) - 1);
  return address;
}

// The first two figures show how far the pointers have moved; rt_heap_free does not lower the
// heap's.
void rt_heap_stats_text(char* buffer, std::size_t size) {
  std::snprintf(buffer, size, "heap %uK dos %uK dpmi blocks %u frees dos %u dpmi %u",
                (g_dpmi_heap_top - kDpmiHeapStart) / 1024,
                (g_dos_memory_pointer - kDosMemoryStart) / 1024, dpmi_used_block_count(),
                g_memory_free_counts.dos, g_memory_free_counts.dpmi);
}
