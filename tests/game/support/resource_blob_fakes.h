// Resources served by name from byte blobs: fakes of `load_resource` and
// `release_resource`. A loaded blob is copied into guest memory so that it
// ends at a 64 KB block boundary with an uncommitted block behind it that
// nothing else uses: the block is committed only when something reads past
// the resource, which shows in the runtime's log (the blob's own blocks are
// committed without a log line).
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/machine/function_table.h"
#include "tests/support/bytes.h"

// One call of the fake `load_resource`.
struct BlobLoad {
  std::string name;
  std::uint32_t block;  // 0: no blob of that name
  std::uint32_t size;
};

struct ResourceBlobs {
  // The resources by name, as they are asked for.
  std::map<std::string, Bytes, std::less<>> blobs;
  std::vector<BlobLoad> loads;
  // Blocks handed to `release_resource`, in order.
  std::vector<std::uint32_t> releases;
  // Where the next blob goes; each takes its blocks and a guard block.
  std::uint32_t next_block = 0;
  // Set: each blob is copied into a block of the game's own allocation, as
  // the real loader gives it, which its release (or the caller's `mem_free`)
  // gives back; there is no guard block behind it then.
  bool in_game_heap = false;
};

extern ResourceBlobs g_resource_blobs;

// Forgets every blob, load and release and starts placing blobs afresh.
void reset_resource_blobs();
// Forgets the loads and releases and places the next blob where the first
// went; the blobs stay.
void forget_resource_loads();

// Loaded blocks not released yet, and releases of blocks that were not
// loaded or were released before.
std::vector<std::uint32_t> unreleased_blobs();
std::vector<std::uint32_t> stray_releases();

// True when `address` lies in the guard block behind a loaded blob.
bool behind_a_loaded_blob(std::uint32_t address);
// The guard block behind each loaded blob.
std::vector<std::uint32_t> blob_guard_blocks();

// The two fakes, to install with ScopedGameFunction; installing them does
// not clear g_resource_blobs.
std::span<const GameBinding> resource_blob_fake_bindings();
