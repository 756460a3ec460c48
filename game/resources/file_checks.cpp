#include "game/resources/file_checks.h"

#include "game/binding/game_function.h"
#include "game/resources/archive_paths.h"
#include "game/resources/resource_layout.h"

namespace {

constexpr std::uint32_t kInstallFileFormat = 0x4F172D;
constexpr std::uint32_t kOpenReadOnly = 0;

}  // namespace

std::uint8_t file_exists(std::uint32_t name) {
  GuestFrame path(kPathBufferSize);
  if (!format_path(path.address(), kInstallFileFormat, kInstallDirectoryText, name)) return 0;
  const auto handle =
      static_cast<std::int32_t>(game_call<GameFn::open>(path.address(), kOpenReadOnly));
  if (handle < 0) return 0;
  game_call<GameFn::close>(handle);
  return 1;
}
