// Paths that the resource layer builds from the settings' directory texts and
// the formats of the game's data: the archive, its directory file, the folders
// it scans and the loose files. Each path goes into a buffer of
// kPathBufferSize bytes; a path that does not fit is left empty, so that
// opening or listing it finds nothing.
#pragma once

#include <cstdint>
#include <string>

#include "game/shell/guest_format.h"

inline constexpr std::uint32_t kPathBufferSize = 260;

// Stores `text` in the path buffer when it fits there, else an empty text;
// true when it fitted.
bool store_path(std::uint32_t buffer, const std::string& text);

// What sprintf(buffer, format, words...) of the library makes, kept to the
// path buffer.
template <typename... Words>
bool format_path(std::uint32_t buffer, std::uint32_t format, Words... words) {
  return store_path(buffer, format_guest_words(format, words...));
}
