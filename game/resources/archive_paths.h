// Paths that the resource layer builds from the settings' directory texts and
// the formats of the game's data: the archive, its directory file, the folders
// it scans and the loose files. Each path goes into a buffer of
// kPathBufferSize bytes; a path that does not fit is left empty, so that
// opening or listing it finds nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/binding/game_function.h"
#include "game/crt/format.h"

inline constexpr std::uint32_t kPathBufferSize = 260;

// Stores `text` in the path buffer when it fits there, else an empty text;
// true when it fitted.
bool store_path(std::uint32_t buffer, const std::string& text);

// What sprintf(buffer, format, words...) of the library makes, kept to the
// path buffer.
template <typename... Words>
bool format_path(std::uint32_t buffer, std::uint32_t format, Words... words) {
  const std::array<std::uint32_t, sizeof...(Words)> list{static_cast<std::uint32_t>(words)...};
  GuestFrame arguments(4 * static_cast<std::uint32_t>(list.size()));
  for (std::size_t i = 0; i < list.size(); ++i)
    wr32(arguments.address() + 4 * static_cast<std::uint32_t>(i), list[i]);
  return store_path(buffer, crt_format(format, arguments.address()));
}
