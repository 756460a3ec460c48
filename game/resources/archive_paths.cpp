/*
 * Writes a path into its guest buffer, or logs and empties it.
 */
#include "game/resources/archive_paths.h"

#include "game/crt/guest_text.h"
#include "runtime/machine/log.h"

bool store_path(std::uint32_t buffer, const std::string& text) {
  // Strictly less leaves a byte for the terminator: 259 characters fit.
  if (text.size() < kPathBufferSize) {
    write_guest_text(buffer, text);
    return true;
  }
  rt_log_printf("resources: path of %zu characters does not fit: %.64s...\n", text.size(),
                text.c_str());
  write_guest_text(buffer, "");
  return false;
}
