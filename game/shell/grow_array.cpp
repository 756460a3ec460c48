/*
 * Enlarges a caller's array by working out the new capacity, allocating a block for it, copying
 * the old elements and only then changing the caller's count and pointer. Sizes wrap as the
 * guest's do, but a division that cannot be done or a capacity that stops rising ends in the
 * runtime.
 */
#include "game/shell/grow_array.h"

#include <climits>

#include "game/binding/game_function.h"
#include "game/shell/fatal_end.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"

namespace {

// Texts of the game's data.
constexpr std::uint32_t kSourceFile = 0x4F0C15;
constexpr std::uint32_t kAllocLine = 238;
constexpr std::uint32_t kFreeSourceFile = 0x4F0C35;
constexpr std::uint32_t kFreeLine = 249;
constexpr std::uint32_t kOutOfMemoryMessage = 0x4F0C29;
constexpr std::uint32_t kGrowFailedExitCode = 1;

std::uint32_t own_address() { return game_function_info(GameFn::grow_array).guest_address; }

// The guest's signed 32-bit product and sum, which wrap.
std::int32_t wrapping_bytes(std::int32_t count, std::int32_t size) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(count) *
                                   static_cast<std::uint32_t>(size));
}

// (capacity x size + 511) / size, truncating; a division the processor
// refuses is the guest's divide error.
std::int32_t next_capacity(std::int32_t capacity, std::int32_t size) {
  // With 20-byte elements, capacity 0 gives 511 / 20 = 25, and 25 gives (500 + 511) / 20 = 50.
  const auto bytes = static_cast<std::int32_t>(
      static_cast<std::uint32_t>(wrapping_bytes(capacity, size)) + kArrayGrowthBytes);
  // Both cases are undefined in C++, so they are caught before the division.
  if (size == 0 || (bytes == INT_MIN && size == -1)) rt_fail_divide_error(own_address());
  return bytes / size;
}

}  // namespace

std::uint32_t grow_array(std::uint32_t block_address, std::uint32_t capacity_address,
                         std::int32_t needed, std::int32_t size, std::uint32_t kind) {
  const std::int32_t old_capacity = rds32(capacity_address);
  // `needed` acts like an index that has to be valid: capacity 25 with 25 needed still grows, to
  // 50 for 20-byte elements.
  if (needed < old_capacity) return 1;

  std::int32_t capacity = old_capacity;
  while (capacity <= needed) {
    const std::int32_t grown = next_capacity(capacity, size);
    // An element size above 511 bytes, or a count past the 32-bit range,
    // would never get there.
    if (grown <= capacity)
      rt_fatal("grow_array: %d-byte elements cannot grow past %d", size, needed);
    capacity = grown;
  }

  const std::uint32_t new_block =
      game_call<GameFn::mem_alloc>(static_cast<std::uint32_t>(wrapping_bytes(capacity, size)),
                                   kind, kSourceFile, kAllocLine);
  if (new_block == 0)
    call_fatal_error(GameFn::grow_array, kGrowFailedExitCode, kOutOfMemoryMessage);

  const std::uint32_t old_block = rd32(block_address);
  const std::int32_t old_bytes = wrapping_bytes(old_capacity, size);
  // An empty array has nothing to copy, and a product that wrapped to a negative number would
  // become a huge unsigned length.
  if (old_bytes >= 1)
    game_call<GameFn::memcpy>(new_block, old_block, static_cast<std::uint32_t>(old_bytes));
  wr32(capacity_address, static_cast<std::uint32_t>(capacity));
  // The first growth of an empty array has no block to free; after any later one, addresses kept
  // into the old block are stale.
  if (old_block != 0) game_call<GameFn::mem_free>(old_block, kFreeSourceFile, kFreeLine);
  wr32(block_address, new_block);
  return 1;
}
