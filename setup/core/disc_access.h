// What installing asks of a disc source, whatever its form.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "setup/core/cd_source.h"
#include "setup/core/progress.h"

// Whether a file or folder exists on the disc (names compared ignoring case).
bool cd_exists(const CdSource& source, std::string_view path);

// A whole file of the disc; nothing when it is missing, a folder, larger than
// kMaxWholeFileBytes or unreadable. An image is read in chunks, so a size it
// declares costs memory only as far as its sectors can be read.
std::optional<std::vector<std::uint8_t>> cd_read(const CdSource& source, std::string_view path);

// A file of the disc, open for reading at any offset.
struct DiscFile {
  std::uint64_t size = 0;
  // Reads `bytes.size()` bytes from `offset`; false unless all of them lie in
  // the file and were read.
  std::function<bool(std::span<std::uint8_t> bytes, std::uint64_t offset)> read;
};

// Opens a file of the disc (names compared ignoring case); nothing when it is
// missing, a folder or cannot be opened. It reads an image's file only while
// the source is open.
std::optional<DiscFile> cd_open_file(const CdSource& source, std::string_view path);

// The bytes of all files on the disc.
std::uint64_t cd_total_bytes(const CdSource& source);

// True when the disc's folder or image file is the folder or lies inside it
// (by identity, whatever names lead there): copying the disc there would
// write over the disc itself.
bool cd_lies_within(const CdSource& source, const std::filesystem::path& folder);

// Copies the whole disc into the destination folder.
bool cd_copy_all(const CdSource& source, const std::filesystem::path& destination,
                 Progress& progress);
