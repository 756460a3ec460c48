// The ISO9660 (ECMA-119) directory tree of an image source's data track: only
// what installing needs, directory records with extent, size, directory flag and
// identifier. Joliet, Rock Ridge, path tables and multi-extent files are not read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "setup/core/cd_source.h"
#include "setup/core/progress.h"

struct IsoEntry {
  std::string name;  // Without ";1" and without a trailing '.'; at most 63 characters.
  std::uint32_t extent = 0;
  std::uint32_t size = 0;
  bool is_dir = false;
};

// Directories are followed this many levels below the root and no further.
inline constexpr int kMaxTreeDepth = 16;

// Larger directories are not read: a game disc's largest holds a few hundred entries.
inline constexpr std::uint64_t kMaxDirectoryBytes = 16u << 20;

// The entries of one directory, without its "." and ".." records. Empty when
// the directory cannot be read; a record that runs past the sectors read ends
// the listing.
std::vector<IsoEntry> iso_dir(const CdSource& source, std::uint32_t extent, std::uint32_t size);

// Finds a path relative to the root ('/' or '\' between components), ignoring
// case. An empty path is found and leaves `found` as it was.
bool iso_find(const CdSource& source, std::string_view path, IsoEntry& found);

// The bytes of all files in the tree below the directory.
std::uint64_t iso_total(const CdSource& source, std::uint32_t extent, std::uint32_t size);

// Copies the tree below the directory into the destination folder, adding every
// byte written to the progress when one is given.
bool iso_copy(const CdSource& source, std::uint32_t extent, std::uint32_t size,
              const std::filesystem::path& destination, Progress* progress);
