// Where loose resource files lie: the location codes of the CD and the
// installation directory and their subfolders, each with the formats of the
// game's data that make the folder's scan path and a file's path.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

struct LooseFileLocation {
  std::uint8_t code;
  // Guest addresses of the formats: the folder to list from the directory
  // text (0 for a directory itself, which is listed as its text stands), and
  // a file's path from the directory text and the file's name.
  std::uint32_t scan_format;
  std::uint32_t path_format;
};

// Bit of a location code: the CD directory; else the installation directory.
inline constexpr std::uint8_t kCdLocation = 0x20;
inline constexpr std::uint8_t kInstallationLocation = 0x40;

// All 32 locations in the order they are scanned: the CD subfolders, the
// installation subfolders, then the CD directory and the installation
// directory themselves.
std::span<const LooseFileLocation> loose_file_locations();

// The location of a code, or nothing for a code that has no folder.
std::optional<LooseFileLocation> loose_file_location(std::int64_t code);

// The path of a loose file into the buffer (kPathBufferSize bytes): its
// folder from the entry's data offset (the negated location code), the
// installation directory `directory` or the CD directory. A data offset that
// names no folder leaves the buffer as it was.
void loose_file_path(std::uint32_t directory, std::uint32_t buffer, std::uint32_t name,
                     std::int32_t data_offset);
