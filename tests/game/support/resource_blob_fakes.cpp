/*
 * Stands in for the game's resource loader and keeps a log of what was loaded and released. A load
 * looks its name up in `g_resource_blobs`, copies the bytes into guest memory and records the
 * block; the release fake records the block it is handed. The leak and stray checks then compare
 * the two logs, so they cover what happened since the last reset or `forget_resource_loads`.
 */
#include "tests/game/support/resource_blob_fakes.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "game/binding/game_function.h"
#include "game/crt/guest_text.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/platform/guest_address_space.h"

ResourceBlobs g_resource_blobs;

namespace {

// Above the memory committed at start and apart from everything tests place.
constexpr std::uint32_t kBlobArea = 0x20000000;
constexpr std::uint32_t kBlobAreaEnd = 0x30000000;
constexpr std::uint32_t kBlock = kGuestCommitBlock;

std::uint32_t fake_load_resource(std::uint32_t name, std::uint32_t size_address) {
  const std::string asked = read_guest_text(name);
  const auto found = g_resource_blobs.blobs.find(asked);
  if (found == g_resource_blobs.blobs.end()) {
    // A missing name is logged too, with block 0, which the checks below leave out. The caller's
    // size word is not written.
    g_resource_blobs.loads.push_back({asked, 0, 0});
    return 0;
  }
  const Bytes& bytes = found->second;
  const auto size = static_cast<std::uint32_t>(bytes.size());
  if (g_resource_blobs.in_game_heap) {
    const std::uint32_t block = game_call<GameFn::mem_alloc>(size, 0u, 0u, 0u);
    guest_copy_in(block, bytes.data(), bytes.size());
    if (size_address != 0) wr32(size_address, size);
    g_resource_blobs.loads.push_back({asked, block, size});
    return block;
  }
  // Rounds up to whole blocks, with at least one for an empty blob. With 64 KB blocks, 0x12000
  // bytes take two: a first blob has its end at 0x20020000, starts at 0x2000E000, and the next
  // area begins at 0x20030000 behind the guard.
  const std::uint32_t blocks = std::max<std::uint32_t>(1, (size + kBlock - 1) / kBlock);
  if (g_resource_blobs.next_block == 0) g_resource_blobs.next_block = kBlobArea;
  const std::uint32_t end = g_resource_blobs.next_block + blocks * kBlock;
  // The guard block has to fit inside the area as well.
  if (end + kBlock > kBlobAreaEnd) {
    std::fprintf(stderr, "resource blob fakes: the blobs do not fit their area\n");
    std::abort();
  }
  g_resource_blobs.next_block = end + kBlock;
  // Placed against the end, so that the first byte past the blob is the first of the guard block.
  // An empty blob gets the guard's own address, which is still not 0 and so differs from a missing
  // resource.
  const std::uint32_t block = end - size;
  guest_commit_range(end - blocks * kBlock, blocks * kBlock);
  // After `forget_resource_loads` the same addresses are used again, so an earlier blob or a stray
  // read may have left this block committed.
  decommit_pages(guest_ptr(end), kBlock);
  guest_copy_in(block, bytes.data(), bytes.size());
  if (size_address != 0) wr32(size_address, size);
  g_resource_blobs.loads.push_back({asked, block, size});
  return block;
}

void fake_release_resource(std::uint32_t block) {
  g_resource_blobs.releases.push_back(block);
  if (g_resource_blobs.in_game_heap) game_call<GameFn::mem_free>(block, 0u, 0u);
}

constexpr std::array kResourceBlobFakes = {
    GameBinding{GameFn::load_resource, &game_function<&fake_load_resource>},
    GameBinding{GameFn::release_resource, &game_function<&fake_release_resource>},
};

}  // namespace

void reset_resource_blobs() { g_resource_blobs = {}; }

void forget_resource_loads() {
  g_resource_blobs.loads.clear();
  g_resource_blobs.releases.clear();
  g_resource_blobs.next_block = 0;
}

// Each release cancels one load of the same address, so a block loaded twice and released once is
// still listed once.
std::vector<std::uint32_t> unreleased_blobs() {
  std::vector<std::uint32_t> blocks;
  for (const BlobLoad& load : g_resource_blobs.loads)
    if (load.block != 0) blocks.push_back(load.block);
  for (const std::uint32_t released : g_resource_blobs.releases)
    if (const auto at = std::find(blocks.begin(), blocks.end(), released); at != blocks.end())
      blocks.erase(at);
  return blocks;
}

// Compares totals, not order: a release logged before the load of the same address still counts as
// matched.
std::vector<std::uint32_t> stray_releases() {
  std::vector<std::uint32_t> loaded;
  for (const BlobLoad& load : g_resource_blobs.loads)
    if (load.block != 0) loaded.push_back(load.block);
  std::vector<std::uint32_t> stray;
  for (const std::uint32_t released : g_resource_blobs.releases) {
    if (const auto at = std::find(loaded.begin(), loaded.end(), released); at != loaded.end())
      loaded.erase(at);
    else
      stray.push_back(released);
  }
  return stray;
}

std::vector<std::uint32_t> blob_guard_blocks() {
  std::vector<std::uint32_t> guards;
  for (const BlobLoad& load : g_resource_blobs.loads)
    if (load.block != 0) guards.push_back(load.block + load.size);
  return guards;
}

bool behind_a_loaded_blob(std::uint32_t address) {
  const std::vector<std::uint32_t> guards = blob_guard_blocks();
  return std::any_of(guards.begin(), guards.end(), [address](std::uint32_t guard) {
    // The first test keeps the unsigned subtraction from wrapping for addresses below the guard.
    return address >= guard && address - guard < kBlock;
  });
}

std::span<const GameBinding> resource_blob_fake_bindings() { return kResourceBlobFakes; }
