/*
 * Serves the game's allocation calls from a range of guest memory and keeps all bookkeeping on the
 * host, in g_shell_fakes. Allocation either takes a released place or moves heap_top up; both ways
 * of giving a block back meet in mark_freed, which does nothing on an unguarded heap. The query
 * functions at the end read the block list and the guard bytes as they are at that moment, so a
 * test calls them before the next reset.
 */
#include "tests/game/support/shell_heap_fakes.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/shell_service_fakes.h"

ShellFakes g_shell_fakes;

namespace {

// A multiple of 16, so a guard in front of a block keeps the block's 16-byte alignment.
constexpr std::uint32_t kGuardBytes = 64;
constexpr std::uint8_t kGuard = 0xA5;

bool guard_intact(std::uint32_t address) {
  for (std::uint32_t i = 0; i < kGuardBytes; ++i)
    if (rd8(address + i) != kGuard) return false;
  return true;
}

void write_guard(std::uint32_t address) {
  for (std::uint32_t i = 0; i < kGuardBytes; ++i) wr8(address + i, kGuard);
}

// The bytes between a block's guards: its size rounded up to 16.
std::uint32_t rounded_size(std::uint32_t size) { return (size + 15) / 16 * 16; }

std::uint32_t fake_mem_alloc(std::uint32_t size, std::uint32_t kind, std::uint32_t file,
                             std::uint32_t line) {
  // Recorded before any check, so a request that fails is in allocs too.
  g_shell_fakes.allocs.push_back({size, kind, file, line});
  if (g_shell_fakes.alloc_fails ||
      (g_shell_fakes.alloc_fails_for && g_shell_fakes.alloc_fails_for(size)))
    return 0;
  const std::uint32_t guard = g_shell_fakes.guarded ? kGuardBytes : 0;
  if (g_shell_fakes.reuse_released) {
    // Only a guarded heap fills released_places, so a place found here has room for guards on both
    // sides. The last place released is handed out first.
    auto& places = g_shell_fakes.released_places[rounded_size(size)];
    if (!places.empty()) {
      const std::uint32_t address = places.back();
      places.pop_back();
      guest_zero_range(address, size);
      write_guard(address - kGuardBytes);
      // The rear guard starts at the exact size, so it moves when the size does: a place released
      // by a 20-byte block and reused for 30 bytes needs its guard at +30 instead of +20.
      write_guard(address + size);
      g_shell_fakes.blocks.push_back({address, size});
      return address;
    }
  }
  // Computed in 64 bits so that a huge size cannot wrap past the limit check. Guarded, with
  // heap_top at 0x01000000 and a size of 20, the block is at 0x01000040 and next is 0x01000060 +
  // 64 = 0x010000A0.
  const std::uint64_t block = std::uint64_t{g_shell_fakes.heap_top} + guard;
  const std::uint64_t next = (block + size + 15) / 16 * 16 + guard;
  if (next > kFakeHeapLimit) return 0;
  const auto address = static_cast<std::uint32_t>(block);
  guest_zero_range(address, size);
  if (g_shell_fakes.guarded) {
    write_guard(address - kGuardBytes);
    write_guard(address + size);
    g_shell_fakes.blocks.push_back({address, size});
  }
  g_shell_fakes.heap_top = static_cast<std::uint32_t>(next);
  return address;
}

void mark_freed(std::uint32_t block) {
  if (g_shell_fakes.guarded) {
    auto& blocks = g_shell_fakes.blocks;
    // Blocks already freed are skipped, so a second release of the same block counts as a bad
    // free, as does an address inside a block.
    const auto found = std::find_if(blocks.begin(), blocks.end(), [block](const HeapBlock& b) {
      return b.address == block && !b.freed;
    });
    if (found == blocks.end()) {
      g_shell_fakes.bad_frees.push_back(block);
      return;
    }
    found->freed = true;
    // The fill stops at the block's size and leaves the rear guard as it was, so an overrun still
    // shows after the release.
    if (g_shell_fakes.fill_released)
      for (std::uint32_t i = 0; i < found->size; ++i) wr8(block + i, kReleasedBlockPattern);
    if (g_shell_fakes.reuse_released) {
      // Copied because the erase below ends the life of the entry. The guards have to be checked
      // now: reuse of the place writes them anew.
      const HeapBlock released = *found;
      if (!guard_intact(block - kGuardBytes) || !guard_intact(block + released.size))
        g_shell_fakes.overrun_released.push_back(released);
      g_shell_fakes.released_places[rounded_size(released.size)].push_back(block);
      blocks.erase(found);
    }
  }
}

std::uint8_t fake_mem_free(std::uint32_t block, std::uint32_t file, std::uint32_t line) {
  g_shell_fakes.frees.push_back({block, file, line});
  mark_freed(block);
  return 1;
}

void fake_mem_release(std::uint32_t block) {
  g_shell_fakes.releases.push_back(block);
  mark_freed(block);
}

constexpr std::array kHeapFakes = {
    GameBinding{GameFn::mem_alloc, &game_function<&fake_mem_alloc>},
    GameBinding{GameFn::mem_alloc_2, &game_function<&fake_mem_alloc>},
    GameBinding{GameFn::mem_alloc_3, &game_function<&fake_mem_alloc>},
    GameBinding{GameFn::mem_free, &game_function<&fake_mem_free>},
    GameBinding{GameFn::mem_release, &game_function<&fake_mem_release>},
};

}  // namespace

void reset_shell_heap_fakes(bool guarded) {
  // This also clears the switches, such as alloc_fails and reuse_released, so a test sets them
  // after the reset.
  g_shell_fakes = {};
  g_shell_fakes.heap_top = kFakeHeapBase;
  g_shell_fakes.guarded = guarded;
}

std::span<const GameBinding> shell_heap_fake_bindings() { return kHeapFakes; }

void install_shell_fakes(GameFunctionFakes& fakes) {
  // Starts an unguarded heap; a test that wants guards calls reset_shell_heap_fakes(true) after
  // this, which leaves the installed fakes in place.
  reset_shell_heap_fakes();
  g_service_fakes = {};
  fakes.install(shell_heap_fake_bindings());
  fakes.install(shell_service_fake_bindings());
}

std::vector<HeapBlock> live_heap_blocks() {
  std::vector<HeapBlock> live;
  std::copy_if(g_shell_fakes.blocks.begin(), g_shell_fakes.blocks.end(), std::back_inserter(live),
               [](const HeapBlock& b) { return !b.freed; });
  return live;
}

std::vector<std::uint32_t> live_heap_addresses() {
  std::vector<std::uint32_t> addresses;
  for (const HeapBlock& block : live_heap_blocks()) addresses.push_back(block.address);
  return addresses;
}

std::vector<HeapBlock> overrun_heap_blocks() {
  std::vector<HeapBlock> overrun;
  std::copy_if(g_shell_fakes.blocks.begin(), g_shell_fakes.blocks.end(),
               std::back_inserter(overrun), [](const HeapBlock& b) {
                 return !guard_intact(b.address - kGuardBytes) || !guard_intact(b.address + b.size);
               });
  overrun.insert(overrun.end(), g_shell_fakes.overrun_released.begin(),
                 g_shell_fakes.overrun_released.end());
  return overrun;
}

std::vector<HeapBlock> written_released_heap_blocks() {
  std::vector<HeapBlock> written;
  // Without the fill, a released block has no known content to compare with.
  if (!g_shell_fakes.fill_released) return written;
  std::copy_if(g_shell_fakes.blocks.begin(), g_shell_fakes.blocks.end(),
               std::back_inserter(written), [](const HeapBlock& b) {
                 if (!b.freed) return false;
                 for (std::uint32_t i = 0; i < b.size; ++i)
                   if (rd8(b.address + i) != kReleasedBlockPattern) return true;
                 return false;
               });
  return written;
}
