// Folder trees: measuring and copying a folder source (a mounted disc or a
// copy of one).
#pragma once

#include <cstdint>
#include <filesystem>

#include "setup/core/progress.h"

// The bytes of all regular files below the folder, 16 levels deep at most;
// 0 when it cannot be listed.
std::uint64_t dir_total(const std::filesystem::path& folder);

// Copies the regular files and folders below `source` into `destination`,
// 16 levels deep at most, adding every byte to the progress when one is given.
// Links and special files are not copied, no folder is entered twice, and the
// destination is never copied into itself.
bool dir_copy(const std::filesystem::path& source, const std::filesystem::path& destination,
              Progress* progress);
