/*
 * Serves named byte blobs to the game through replaced functions, and finds reads past their end
 * afterwards from page residency, not at the moment of the read. A target resets, serves, lets the
 * game load, then checks.
 */
#include "fuzz/world_resources.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "runtime/machine/function_table.h"
#include "game/shell/node_pool.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/resource_blob_fakes.h"

void reset_world_resources() {
  // Static, so the replacements outlive this call and are installed once for all inputs.
  static const auto fakes = [] {
    std::vector<std::unique_ptr<ScopedGameFunction>> installed;
    for (const GameBinding& fake : resource_blob_fake_bindings())
      installed.push_back(std::make_unique<ScopedGameFunction>(fake.function, fake.host));
    return installed;
  }();
  reset_resource_blobs();
  wr32(kCurrentNodeChunk, 0);
  wr32(kLoadedObjects, 0);
}

void serve_resource(const std::string& name, std::span<const std::uint8_t> bytes) {
  // Copies the bytes; serving a name again replaces its earlier ones.
  g_resource_blobs.blobs[name] = Bytes(bytes.begin(), bytes.end());
}

void check_nothing_read_behind_resources() {
  // The guard blocks start uncommitted; a read commits one and maps its
  // pages, which the kernel then reports as resident.
  const auto page_size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> resident(kGuestCommitBlock / page_size);
  for (const std::uint32_t guard : blob_guard_blocks()) {
    // mincore fails on unmapped pages, which counts as no read.
    if (mincore(guest_ptr(guard), kGuestCommitBlock, resident.data()) != 0) continue;
    for (const unsigned char page : resident) {
      // Only the lowest bit tells residency; the others are reserved.
      if ((page & 1) == 0) continue;
      std::fprintf(stderr, "merix fuzz: a read behind the resource that ends at %08x\n", guard);
      std::abort();
    }
  }
}
