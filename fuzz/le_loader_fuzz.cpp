// The loader of the game's executable: MZ stubs, bound-extender headers, the
// LE header, its object table, page map and fixups, placed in guest memory.
// Input: the executable file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/support/guest_machine.h"
#include "fuzz/fuzz_target.h"
#include "fuzz/scratch_files.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/le_loader.h"

FUZZ_TARGET(le_loader_fuzz)(const std::uint8_t* data, std::size_t size) {
  [[maybe_unused]] static const bool prepared = (prepare_guest_machine(), true);
  static const std::string path = (scratch_folder() / "MERIX.OVL").string();
  write_scratch_file(path, data, size);
  // A refused file leaves the result as it was: every byte of it set first.
  LeLoadResult result;
  std::memset(static_cast<void*>(&result), 0xA5, sizeof result);
  const LeLoadResult before = result;
  if (rt_load_le_image(path, result) == LeLoadStatus::ok) {
    guest_memory_reset();
  } else if (std::memcmp(&result, &before, sizeof result) != 0) {
    std::fprintf(stderr, "a refused executable changed the load result\n");
    std::abort();
  }
  return 0;
}
