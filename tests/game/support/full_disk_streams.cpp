/*
 * Reports failure from every routine.
 */
#include "tests/game/support/full_disk_streams.h"

#include "game/crt/streams.h"

std::uint32_t full_disk_fwrite(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {
  return 0;
}

std::int32_t full_disk_fputs(std::uint32_t, std::uint32_t) { return -1; }

std::int32_t full_disk_fclose(std::uint32_t stream) {
  // Really closes the stream first, so it does not stay open; its own result is dropped.
  crt_fclose(stream);
  return -1;
}
