// How the picture and model library's loaders find their files: a directory
// prefix of the game's data in front of the name, else the bare name.
#pragma once

#include <cstdint>

// The read-mode text with which the loaders open their files.
inline constexpr std::uint32_t kLoaderReadMode = 0x501D38;

// Opens `prefix` followed by `name` on the picture stream and, when that
// fails, the bare name. `path` (kLibraryNameBytes) holds the path tried
// last, cut to fit. True when one of them opened.
bool open_library_file(std::uint32_t prefix, std::uint32_t name, std::uint32_t path);
