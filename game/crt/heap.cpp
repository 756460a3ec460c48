/*
 * Serves guest allocations by rounding a request to a block size, then trying the kept blocks, the
 * free list and at last a new DPMI region. The host-side lists know which blocks are available,
 * while the guest headers let a bare pointer be checked and its size recovered, so both must
 * change together. calloc and realloc reach malloc and free through game_call and build on the
 * same headers.
 */
#include "game/crt/heap.h"

#include <algorithm>
#include <cstring>

#include "game/binding/game_function.h"
#include "game/crt/free_block_list.h"
#include "game/crt/kept_blocks.h"
#include "game/crt/services.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"

namespace {

constexpr std::uint32_t kHeaderBytes = 8;
constexpr std::uint32_t kGranule = 8;
constexpr std::uint32_t kInUse = 1;
constexpr std::uint32_t kInUseTag = 0x48454150;        // "PAEH"
constexpr std::uint32_t kKeptTag = 0x5450454B;         // "KEPT"
constexpr std::uint64_t kLargestBlock = 0x0F000000;    // beyond any DPMI heap
// A rest below 16 bytes stays part of the block it would be cut from.
constexpr std::uint32_t kSmallestSplit = 2 * kHeaderBytes;
constexpr std::uint32_t kRegionGranule = 0x10000;
constexpr std::uint32_t kPreferredRegion = 0x40000;
constexpr std::uint16_t kAllocateMemoryBlock = 0x0501;

FreeBlockList g_free_blocks;
KeptBlocks g_kept_blocks;

std::uint32_t header_of(std::uint32_t block) { return block - kHeaderBytes; }
// Sizes are multiples of 8, which leaves bit 0 for the flag: a first word of 0x19 means 0x18 bytes
// in use.
std::uint32_t size_of(std::uint32_t header) { return rd32(header) & ~kInUse; }

void make_used(std::uint32_t header, std::uint32_t size) {
  wr32(header, size | kInUse);
  wr32(header + 4, kInUseTag);
}

void make_free(FreeBlockList::Block block) {
  wr32(block.header, block.size);
  wr32(block.header + 4, 0);
}

// The range test comes first because header_of would wrap for an address below 8. A kept block
// still has its in-use bit, so only the tag tells it apart and makes a second free of it stop in
// checked_header.
bool is_used_block(std::uint32_t block) {
  if (block < kHeaderBytes || block % kGranule != 0) return false;
  const std::uint32_t header = header_of(block);
  return (rd32(header) & kInUse) != 0 && rd32(header + 4) == kInUseTag;
}

std::uint32_t checked_header(std::uint32_t block, const char* routine) {
  if (!is_used_block(block)) rt_fatal("%s: %08x is not an allocated block", routine, block);
  return header_of(block);
}

// Makes the `size` bytes at `header` free, merged with the free blocks right
// before and after them. Their own header reads free too, also when they
// merge into the block before them.
void release(std::uint32_t header, std::uint32_t size) {
  make_free({header, size});
  make_free(g_free_blocks.release(header, size));
}

std::uint32_t take_first_fit(std::uint32_t need) {
  const FreeBlockList::Taken taken = g_free_blocks.take_first_fit(need, kSmallestSplit);
  if (taken.block.size == 0) return 0;
  // The header records the size really taken, which can exceed `need` by 8 when so small a rest
  // was not split off.
  make_used(taken.block.header, taken.block.size);
  if (taken.rest.size != 0) make_free(taken.rest);
  return taken.block.header + kHeaderBytes;
}

// First fit in the free list, and when that fails, first fit again after
// every kept block has merged into the list.
std::uint32_t take_listed_block(std::uint32_t need) {
  const std::uint32_t block = take_first_fit(need);
  if (block != 0) return block;
  g_kept_blocks.release_all(release);
  return take_first_fit(need);
}

bool allocate_region(std::uint32_t bytes) {
  // The service takes the size and returns the linear address as 16-bit halves in BX:CX: 0x40000
  // bytes go in as BX 4, CX 0.
  ServiceRegisters registers{.eax = kAllocateMemoryBlock, .ebx = bytes >> 16,
                             .ecx = bytes & 0xFFFF};
  if (!crt_dpmi_service(registers)) return false;
  const std::uint32_t base = (registers.ebx & 0xFFFF) << 16 | (registers.ecx & 0xFFFF);
  // Release writes the region's header and lists it, merged with any free block that adjoins it.
  release(base, bytes);
  return true;
}

// Adds a DPMI block that holds at least `need` bytes; a smaller one is tried
// when the preferred size is not available.
bool grow_heap(std::uint32_t need) {
  // The sum is 64 bits wide so that rounding cannot wrap; 0x40010 becomes 0x50000.
  const auto round_up = [](std::uint64_t bytes) {
    return static_cast<std::uint32_t>((bytes + kRegionGranule - 1) / kRegionGranule *
                                      kRegionGranule);
  };
  const std::uint32_t exact = round_up(need);
  const std::uint32_t preferred = std::max(exact, kPreferredRegion);
  // The second attempt runs only for needs that round to less than 256 KB; otherwise it would
  // repeat the same request.
  return allocate_region(preferred) || (preferred != exact && allocate_region(exact));
}

// Header plus the bytes asked for, in granules; 0 when no block can be so big.
std::uint32_t block_size_for(std::uint32_t size) {
  // 13 bytes need 13 + 8 = 21, rounded up to 24. A request for 0 bytes still yields 8, a bare
  // header, so 0 can stand for failure.
  const std::uint64_t need =
      (std::uint64_t{size} + kHeaderBytes + kGranule - 1) / kGranule * kGranule;
  return need > kLargestBlock ? 0 : static_cast<std::uint32_t>(need);
}

}  // namespace

std::uint32_t crt_malloc(std::uint32_t size) {
  const std::uint32_t need = block_size_for(size);
  if (need == 0) return 0;
  // The first header word of a kept block still holds its size and in-use bit, so only the tag has
  // to change.
  if (const std::uint32_t kept = g_kept_blocks.take(need); kept != 0) {
    wr32(kept + 4, kInUseTag);
    return kept + kHeaderBytes;
  }
  const std::uint32_t block = take_listed_block(need);
  if (block != 0 || !grow_heap(need)) return block;
  // Growing only adds to the free list, so the block is still to be taken from there.
  return take_first_fit(need);
}

void crt_free(std::uint32_t block) {
  if (block == 0) return;
  const std::uint32_t header = checked_header(block, "free");
  const std::uint32_t size = size_of(header);
  if (g_kept_blocks.keep(header, size)) {
    wr32(header + 4, kKeptTag);  // the size keeps its in-use bit
    return;
  }
  release(header, size);
}

std::uint32_t crt_calloc(std::uint32_t count, std::uint32_t size) {
  const std::uint64_t bytes = std::uint64_t{count} * size;
  // Tested before narrowing: 0x10000 times 0x10000 would become 0 in 32 bits.
  if (bytes > kLargestBlock) return 0;
  const std::uint32_t block = game_call<GameFn::malloc>(static_cast<std::uint32_t>(bytes));
  if (block != 0) guest_zero_range(block, bytes);
  return block;
}

std::uint32_t crt_realloc(std::uint32_t block, std::uint32_t size) {
  if (block == 0) return game_call<GameFn::malloc>(size);
  const std::uint32_t header = checked_header(block, "realloc");
  if (size == 0) {
    game_call<GameFn::free>(block);
    return 0;
  }
  const std::uint32_t need = block_size_for(size);
  // On failure here or in malloc below, the old block stays allocated with its contents.
  if (need == 0) return 0;
  const std::uint32_t have = size_of(header);
  if (have >= need) {
    // Shrinks in place: a block of 64 bytes cut to 24 frees 40, while one of 32 keeps its size
    // because only 8 would be left.
    if (have - need >= kSmallestSplit) {
      make_used(header, need);
      release(header + need, have - need);
    }
    return block;
  }
  const std::uint32_t moved = game_call<GameFn::malloc>(size);
  if (moved == 0) return 0;
  // The new block is larger than the old one, so all the old data bytes fit.
  std::memmove(guest_ptr(moved), guest_ptr(block), have - kHeaderBytes);
  game_call<GameFn::free>(block);
  return moved;
}

std::uint32_t crt_block_capacity(std::uint32_t block) {
  return size_of(checked_header(block, "block capacity")) - kHeaderBytes;
}

// Only the host-side lists are emptied; headers in guest memory are left as they are.
void crt_reset_heap() {
  g_free_blocks.clear();
  g_kept_blocks.clear();
}
