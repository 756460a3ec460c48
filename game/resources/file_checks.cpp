/*
 * Tests for a file by formatting its path into a guest-stack buffer and opening it for reading; a
 * path that cannot be formatted counts as a missing file.
 */
#include "game/resources/file_checks.h"

#include "game/binding/game_function.h"
#include "game/crt/files.h"
#include "game/resources/archive_paths.h"
#include "game/records/resource_layout.h"

namespace {

constexpr std::uint32_t kInstallFileFormat = 0x4F172D;

}  // namespace

std::uint8_t file_exists(std::uint32_t name) {
  GuestFrame path(kPathBufferSize);
  if (!format_path(path.address(), kInstallFileFormat, kInstallDirectoryText, name)) return 0;
  const auto handle =
      static_cast<std::int32_t>(game_call<GameFn::open>(path.address(), kOpenRead));
  if (handle < 0) return 0;
  game_call<GameFn::close>(handle);
  return 1;
}
