#include "game/crt/heap.h"

#include <algorithm>
#include <cstring>

#include "game/crt/services.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"

namespace {

constexpr std::uint32_t kHeaderBytes = 8;
constexpr std::uint32_t kGranule = 8;
constexpr std::uint32_t kInUse = 1;
constexpr std::uint32_t kInUseTag = 0x48454150;        // "PAEH"
constexpr std::uint64_t kLargestBlock = 0x0F000000;    // beyond any DPMI heap
constexpr std::uint32_t kSmallestSplit = 2 * kHeaderBytes;
constexpr std::uint32_t kRegionGranule = 0x10000;
constexpr std::uint32_t kPreferredRegion = 0x40000;
constexpr std::uint16_t kAllocateMemoryBlock = 0x0501;

std::uint32_t g_free_head = 0;  // lowest free block, 0 when none

std::uint32_t header_of(std::uint32_t block) { return block - kHeaderBytes; }
std::uint32_t size_of(std::uint32_t header) { return rd32(header) & ~kInUse; }
std::uint32_t next_free(std::uint32_t header) { return rd32(header + 4); }

void make_free(std::uint32_t header, std::uint32_t size, std::uint32_t next) {
  wr32(header, size);
  wr32(header + 4, next);
}

void make_used(std::uint32_t header, std::uint32_t size) {
  wr32(header, size | kInUse);
  wr32(header + 4, kInUseTag);
}

bool is_used_block(std::uint32_t block) {
  if (block < kHeaderBytes || block % kGranule != 0) return false;
  const std::uint32_t header = header_of(block);
  return (rd32(header) & kInUse) != 0 && rd32(header + 4) == kInUseTag;
}

std::uint32_t checked_header(std::uint32_t block, const char* routine) {
  if (!is_used_block(block)) rt_fatal("%s: %08x is not an allocated block", routine, block);
  return header_of(block);
}

// Links the free block at `header` into the list and merges it with the free
// blocks right before and after it.
void insert_free(std::uint32_t header, std::uint32_t size) {
  std::uint32_t previous = 0;
  std::uint32_t next = g_free_head;
  while (next != 0 && next < header) {
    previous = next;
    next = next_free(next);
  }
  if (next != 0 && header + size == next) {
    size += size_of(next);
    next = next_free(next);
  }
  make_free(header, size, next);
  if (previous == 0) {
    g_free_head = header;
  } else if (previous + size_of(previous) == header) {
    make_free(previous, size_of(previous) + size, next);
  } else {
    wr32(previous + 4, header);
  }
}

void unlink_free(std::uint32_t previous, std::uint32_t header) {
  if (previous == 0)
    g_free_head = next_free(header);
  else
    wr32(previous + 4, next_free(header));
}

// Uses `need` bytes of the block at `header` and hands the rest back when it
// is large enough to be a block of its own.
void use_block(std::uint32_t header, std::uint32_t have, std::uint32_t need) {
  if (have - need >= kSmallestSplit) {
    make_used(header, need);
    insert_free(header + need, have - need);
  } else {
    make_used(header, have);
  }
}

std::uint32_t take_first_fit(std::uint32_t need) {
  std::uint32_t previous = 0;
  for (std::uint32_t header = g_free_head; header != 0; header = next_free(header)) {
    const std::uint32_t have = size_of(header);
    if (have >= need) {
      unlink_free(previous, header);
      use_block(header, have, need);
      return header + kHeaderBytes;
    }
    previous = header;
  }
  return 0;
}

bool allocate_region(std::uint32_t bytes) {
  ServiceRegisters registers{.eax = kAllocateMemoryBlock, .ebx = bytes >> 16,
                             .ecx = bytes & 0xFFFF};
  if (!crt_dpmi_service(registers)) return false;
  const std::uint32_t base = (registers.ebx & 0xFFFF) << 16 | (registers.ecx & 0xFFFF);
  insert_free(base, bytes);
  return true;
}

// Adds a DPMI block that holds at least `need` bytes; a smaller one is tried
// when the preferred size is not available.
bool grow_heap(std::uint32_t need) {
  const auto round_up = [](std::uint64_t bytes) {
    return static_cast<std::uint32_t>((bytes + kRegionGranule - 1) / kRegionGranule *
                                      kRegionGranule);
  };
  const std::uint32_t exact = round_up(need);
  const std::uint32_t preferred = std::max(exact, kPreferredRegion);
  return allocate_region(preferred) || (preferred != exact && allocate_region(exact));
}

// Header plus the bytes asked for, in granules; 0 when no block can be so big.
std::uint32_t block_size_for(std::uint32_t size) {
  const std::uint64_t need =
      (std::uint64_t{size} + kHeaderBytes + kGranule - 1) / kGranule * kGranule;
  return need > kLargestBlock ? 0 : static_cast<std::uint32_t>(need);
}

}  // namespace

std::uint32_t crt_malloc(std::uint32_t size) {
  const std::uint32_t need = block_size_for(size);
  if (need == 0) return 0;
  const std::uint32_t block = take_first_fit(need);
  if (block != 0 || !grow_heap(need)) return block;
  return take_first_fit(need);
}

void crt_free(std::uint32_t block) {
  if (block == 0) return;
  const std::uint32_t header = checked_header(block, "free");
  insert_free(header, size_of(header));
}

std::uint32_t crt_calloc(std::uint32_t count, std::uint32_t size) {
  const std::uint64_t bytes = std::uint64_t{count} * size;
  if (bytes > kLargestBlock) return 0;
  const std::uint32_t block = crt_malloc(static_cast<std::uint32_t>(bytes));
  if (block != 0) guest_zero_range(block, bytes);
  return block;
}

std::uint32_t crt_realloc(std::uint32_t block, std::uint32_t size) {
  if (block == 0) return crt_malloc(size);
  const std::uint32_t header = checked_header(block, "realloc");
  if (size == 0) {
    crt_free(block);
    return 0;
  }
  const std::uint32_t need = block_size_for(size);
  if (need == 0) return 0;
  const std::uint32_t have = size_of(header);
  if (have >= need) {
    use_block(header, have, need);
    return block;
  }
  const std::uint32_t moved = crt_malloc(size);
  if (moved == 0) return 0;
  std::memmove(guest_ptr(moved), guest_ptr(block), have - kHeaderBytes);
  crt_free(block);
  return moved;
}

std::uint32_t crt_block_capacity(std::uint32_t block) {
  return size_of(checked_header(block, "block capacity")) - kHeaderBytes;
}

void crt_reset_heap() { g_free_head = 0; }
