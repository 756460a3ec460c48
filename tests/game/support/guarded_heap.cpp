/*
 * Serves allocations from a range of guest memory by moving `g_next` upward, and lists each block
 * in `g_guarded_heap` on the host side. A release only marks its list entry, so the guards of
 * released blocks can still be checked. `reset_guarded_heap` has to run before the first
 * allocation: until then `g_limit` is 0 and each request gets 0.
 */
#include "tests/game/support/guarded_heap.h"

#include <algorithm>
#include <array>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"

GuardedHeap g_guarded_heap;

namespace {

constexpr std::uint32_t kGuardBytes = 64;
constexpr std::uint8_t kGuard = 0xA5;

std::uint32_t g_next = 0;
std::uint32_t g_limit = 0;

bool guard_intact(std::uint32_t address) {
  for (std::uint32_t i = 0; i < kGuardBytes; ++i)
    if (rd8(address + i) != kGuard) return false;
  return true;
}

void write_guard(std::uint32_t address) {
  for (std::uint32_t i = 0; i < kGuardBytes; ++i) wr8(address + i, kGuard);
}

std::uint32_t fake_mem_alloc(std::uint32_t size, std::uint32_t kind, std::uint32_t file,
                             std::uint32_t line) {
  if (g_guarded_heap.fails && g_guarded_heap.fails(size)) return 0;
  // Worked in 64 bits so that a huge size cannot wrap round and pass the limit check.
  const std::uint64_t address = std::uint64_t{g_next} + kGuardBytes;
  // Rounding up moves only the next block; the rear guard starts at the unrounded end, so that
  // even one byte too far hits it. From 0x01000000, 10 bytes lie at 0x01000040, their rear guard
  // at 0x0100004A, and `g_next` becomes 0x01000090.
  const std::uint64_t end = (address + size + 15) / 16 * 16;
  if (end + kGuardBytes > g_limit) return 0;
  write_guard(g_next);
  guest_zero_range(static_cast<std::uint32_t>(address), size);
  write_guard(static_cast<std::uint32_t>(address + size));
  g_next = static_cast<std::uint32_t>(end + kGuardBytes);
  g_guarded_heap.blocks.push_back({static_cast<std::uint32_t>(address), size, kind, file, line});
  return static_cast<std::uint32_t>(address);
}

std::uint8_t fake_mem_free(std::uint32_t block, std::uint32_t file, std::uint32_t line) {
  g_guarded_heap.releases.push_back({block, file, line});
  auto& blocks = g_guarded_heap.blocks;
  const auto found = std::find_if(blocks.begin(), blocks.end(), [block](const HeapBlock& b) {
    return b.address == block && !b.freed;
  });
  // Address 0 counts as a bad release too, as no block lies there; the caller still gets 1.
  if (found == blocks.end())
    g_guarded_heap.bad_releases.push_back(block);
  else
    found->freed = true;
  return 1;
}

constexpr std::array kFakes = {
    GameBinding{GameFn::mem_alloc, &game_function<&fake_mem_alloc>},
    GameBinding{GameFn::mem_alloc_2, &game_function<&fake_mem_alloc>},
    GameBinding{GameFn::mem_alloc_3, &game_function<&fake_mem_alloc>},
    GameBinding{GameFn::mem_free, &game_function<&fake_mem_free>},
};

}  // namespace

std::vector<HeapBlock> GuardedHeap::live() const {
  std::vector<HeapBlock> found;
  std::copy_if(blocks.begin(), blocks.end(), std::back_inserter(found),
               [](const HeapBlock& b) { return !b.freed; });
  return found;
}

std::vector<HeapBlock> GuardedHeap::overrun() const {
  std::vector<HeapBlock> found;
  std::copy_if(blocks.begin(), blocks.end(), std::back_inserter(found), [](const HeapBlock& b) {
    return !guard_intact(b.address - kGuardBytes) || !guard_intact(b.address + b.size);
  });
  return found;
}

void reset_guarded_heap(std::uint32_t base, std::uint32_t limit) {
  // This drops `fails` as well, so a test sets it after the reset.
  g_guarded_heap = {};
  g_next = base;
  g_limit = limit;
}

std::span<const GameBinding> guarded_heap_bindings() { return kFakes; }
