// The installer's file operations. Those that write report their failures in
// the setup log.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "setup/core/progress.h"
#include "setup/platform/posix_file.h"

// The largest file read whole into memory: no file of a game disc comes near it.
inline constexpr std::uint64_t kMaxWholeFileBytes = 1ull << 30;

// True when the path names anything (a file, a folder, a device).
bool path_exists(const std::filesystem::path& path);

bool is_dir(const std::filesystem::path& path);

// Creates the folder and its missing parents; true when it is a folder
// afterwards (false, for example, when a parent is a file).
bool make_dirs(const std::filesystem::path& path);

// Removes a file or a link (never what the link names); a folder stays. True
// when nothing is left at the path.
bool remove_file(const std::filesystem::path& path);

// Removes the folder when it is empty; a link to a folder stays. True when it
// was removed.
bool remove_empty_folder(const std::filesystem::path& folder);

// Writes a whole file, creating its folder first and replacing an older file.
bool write_file(const std::filesystem::path& path, std::span<const std::uint8_t> data,
                FileMode mode = FileMode::regular);

// Reads a whole file; nothing when it is missing, unreadable or larger than
// kMaxWholeFileBytes. Logs nothing.
std::optional<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path);

// Copies a file in 1 MiB chunks, adding each chunk to the progress when one is
// given. A failed copy leaves the partial destination in place.
bool copy_file(const std::filesystem::path& source, const std::filesystem::path& destination,
               Progress* progress);
