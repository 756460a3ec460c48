/*
 * Keeps a fixed table of memory blocks taken from the guest heap and finds each again by its
 * handle, which is the slot number plus kDpmiFirstHandle. Allocation fills the first free slot,
 * resizing may move a block under the same handle, and release gives its pages back and frees the
 * slot for reuse. Failures come back as DpmiError values, which the int 31h functions turn into CF
 * and AX.
 */
#include "runtime/machine/dpmi_memory_blocks.h"

#include <algorithm>
#include <array>

#include "runtime/machine/guest_heap.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"
#include "runtime/platform/environment.h"

namespace {

struct DpmiBlockEntry {
  std::uint32_t address;
  std::uint32_t size;          // as the program asked for it
  std::uint32_t rounded_size;  // the heap pages it holds
  bool used;
};

std::array<DpmiBlockEntry, kDpmiBlockSlots> g_blocks{};
unsigned g_slot_count = 0;  // one past the highest slot ever used

bool memory_log_enabled() { return env_is_set("MX_MEMLOG"); }

// The number logged is the slot, not the handle that the program sees: handle 258 appears as 2.
void log_allocation(std::uint32_t size, std::uint32_t address, unsigned slot) {
  if (memory_log_enabled())
    rt_log_printf("dpmi: alloc %u -> %08x (handle %u)\n", size, address, slot);
}

DpmiBlockEntry* used_block(std::uint16_t handle) {
  // The cast wraps a handle below 256 to a large slot number, so one comparison rejects both ends:
  // handle 258 gives slot 2, while handle 16 gives 65296, beyond any slot.
  const unsigned slot = static_cast<std::uint16_t>(handle - kDpmiFirstHandle);
  if (slot >= g_slot_count || !g_blocks[slot].used) return nullptr;
  return &g_blocks[slot];
}

}  // namespace

DpmiBlockAnswer dpmi_allocate_block(std::uint32_t size) {
  const auto free_slot = std::find_if(g_blocks.begin(), g_blocks.end(),
                                      [](const DpmiBlockEntry& block) { return !block.used; });
  if (free_slot == g_blocks.end()) {
    log_allocation(size, 0, kDpmiBlockSlots);
    return {DpmiError::no_free_handle, 0, 0};
  }
  const auto slot = static_cast<unsigned>(free_slot - g_blocks.begin());
  const std::uint32_t address = rt_heap_alloc(size);
  log_allocation(size, address, slot);
  // The slot is filled in only after this check, so a failed allocation leaves it free.
  if (address == 0) return {DpmiError::memory_unavailable, 0, 0};

  *free_slot = {address, size, static_cast<std::uint32_t>(heap_rounded_size(size)), true};
  g_slot_count = std::max(g_slot_count, slot + 1);
  return {DpmiError::none, address, static_cast<std::uint16_t>(slot + kDpmiFirstHandle)};
}

DpmiError dpmi_release_block(std::uint16_t handle) {
  // Counted before the handle is checked, so calls with a bad handle count too.
  ++g_memory_free_counts.dpmi;
  if (memory_log_enabled())
    rt_log_printf("dpmi: free handle %u\n",
                  static_cast<unsigned>(static_cast<std::uint16_t>(handle - kDpmiFirstHandle)));
  DpmiBlockEntry* block = used_block(handle);
  if (block == nullptr) return DpmiError::bad_handle;
  rt_heap_free(block->address, block->rounded_size);
  block->used = false;
  return DpmiError::none;
}

DpmiBlockAnswer dpmi_resize_block(std::uint16_t handle, std::uint32_t size) {
  DpmiBlockEntry* block = used_block(handle);
  if (block == nullptr) return {DpmiError::bad_handle, 0, 0};
  // Kept in 64 bits, so that a size just under 4 GB, rounded up to 4 GB, compares as larger
  // instead of wrapping to 0.
  const std::uint64_t rounded = heap_rounded_size(size);
  if (block->rounded_size < rounded) {
    // The new pages are taken while the old ones are still held: the bytes can be copied across,
    // and a failure leaves the old block untouched.
    const std::uint32_t address = rt_heap_alloc(size);
    if (address == 0) return {DpmiError::memory_unavailable, 0, 0};
    guest_copy_in(address, guest_ptr(block->address), std::min(block->size, size));
    rt_heap_free(block->address, block->rounded_size);
    block->address = address;
    block->rounded_size = static_cast<std::uint32_t>(rounded);
  }
  // A block that shrinks keeps its pages and its rounded_size: cut from three pages to one, it can
  // grow back to three in place, and its release returns all three.
  block->size = size;
  return {DpmiError::none, block->address, handle};
}

unsigned dpmi_used_block_count() {
  return static_cast<unsigned>(std::count_if(
      g_blocks.begin(), g_blocks.end(), [](const DpmiBlockEntry& block) { return block.used; }));
}

// Forgets the blocks without returning their pages to the heap.
void reset_dpmi_memory_blocks() {
  g_blocks.fill(DpmiBlockEntry{});
  g_slot_count = 0;
}
