#include "game/resources/file_checks.h"

#include <string>

#include "game/binding/game_function.h"
#include "game/crt/format.h"
#include "game/crt/guest_text.h"
#include "game/resources/resource_layout.h"

namespace {

constexpr std::uint32_t kInstallFileFormat = 0x4F172D;
constexpr std::uint32_t kPathBytes = 260;
constexpr std::uint32_t kOpenReadOnly = 0;

}  // namespace

std::uint8_t file_exists(std::uint32_t name) {
  // The path is formatted bounded: one too long for its buffer names no file.
  GuestFrame arguments(8);
  wr32(arguments.address(), kInstallDirectoryText);
  wr32(arguments.address() + 4, name);
  const std::string path_text = crt_format(kInstallFileFormat, arguments.address());
  if (path_text.size() >= kPathBytes) return 0;
  GuestFrame path(kPathBytes);
  write_guest_text(path.address(), path_text);
  const auto handle = static_cast<std::int32_t>(game_call<GameFn::open>(path.address(), kOpenReadOnly));
  if (handle < 0) return 0;
  game_call<GameFn::close>(handle);
  return 1;
}
