/*
 * Reserves the guest address space once, as the program's statics are set up, and then commits,
 * drops and clears parts of it. Commits work on whole 64 KB blocks, while the copying and zeroing
 * functions accept any byte range and clamp it to the guest space. guest_memory_reserve has to
 * succeed before guest_memory_ready reports true.
 */
#include "runtime/machine/guest_memory.h"

#include "runtime/platform/guest_address_space.h"

std::uint8_t* const g_guest_base = reserve_address_space(kGuestReservationSize);

namespace {
bool g_guest_memory_committed = false;
}  // namespace

bool guest_memory_reserve() {
  if (g_guest_base == nullptr) return false;
  g_guest_memory_committed = commit_pages(g_guest_base, kGuestStartCommit);
  return g_guest_memory_committed;
}

bool guest_memory_ready() { return g_guest_memory_committed; }

bool guest_memory_reset() {
  // Dropping the pages is what clears them; committing a page that is already committed would keep
  // its contents.
  if (!decommit_pages(g_guest_base, kGuestReservationSize)) return false;
  if (!commit_pages(g_guest_base, kGuestStartCommit)) return false;
  // A failure is not reported, since a later touch can still commit the blocks through the fault
  // handler.
  commit_pages(guest_ptr(kLinearFrameBuffer), kLinearFrameBufferSize);  // may fail
  return true;
}

bool guest_commit_range(std::uint32_t address, std::uint64_t length) {
  length = guest_length_within(address, length);
  if (length == 0) return true;
  // The start rounds down and the end up: 2 bytes at 0x1FFFF commit 0x10000 up to 0x30000.
  const std::uint64_t first = address & ~std::uint64_t{kGuestCommitBlock - 1};
  const std::uint64_t end = (address + length + kGuestCommitBlock - 1) &
                            ~std::uint64_t{kGuestCommitBlock - 1};
  return commit_pages(g_guest_base + first, end - first);
}

bool guest_range_ready_for_io(std::uint32_t address, std::uint64_t length) {
  // The sum is made in 64 bits, so a range that runs past 4 GB is refused here rather than wrapped
  // or clamped.
  return std::uint64_t{address} + length <= kGuestSpaceSize && guest_commit_range(address, length);
}

bool guest_zero_range(std::uint32_t address, std::uint64_t length) {
  length = guest_length_within(address, length);
  constexpr std::uint64_t kBlockMask = ~std::uint64_t{kGuestCommitBlock - 1};
  const std::uint64_t end = address + length;
  // Rounded inward, so only blocks wholly inside the range are dropped. For 0x20000 bytes at
  // 0x18000 that is the block at 0x20000, with 0x8000 bytes written on each side of it.
  const std::uint64_t first_block = (std::uint64_t{address} + kGuestCommitBlock - 1) & kBlockMask;
  const std::uint64_t end_block = end & kBlockMask;
  if (first_block >= end_block) {
    std::memset(g_guest_base + address, 0, length);
    return true;
  }
  std::memset(g_guest_base + address, 0, first_block - address);
  std::memset(g_guest_base + end_block, 0, end - end_block);
  return decommit_pages(g_guest_base + first_block, end_block - first_block) &&
         commit_pages(g_guest_base + first_block, end_block - first_block);
}

std::uint64_t guest_copy_in(std::uint32_t address, const void* source, std::uint64_t length) {
  length = guest_length_within(address, length);
  // memcpy must not be given a null pointer, even for a length of 0.
  if (length != 0) std::memcpy(guest_ptr(address), source, length);
  return length;
}

std::uint64_t guest_copy_out(void* destination, std::uint32_t address, std::uint64_t length) {
  length = guest_length_within(address, length);
  if (length != 0) std::memcpy(destination, guest_ptr(address), length);
  return length;
}
