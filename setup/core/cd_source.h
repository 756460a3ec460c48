// A game disc as the installer reads it: a folder (a mounted disc or a copy of
// its files) or an image file whose ISO9660 data track is read sector by sector.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "setup/platform/posix_file.h"

inline constexpr std::uint32_t kSectorBytes = 2048;     // User data of a data sector.
inline constexpr std::uint32_t kRawSectorBytes = 2352;  // A whole sector as the disc holds it.
inline constexpr std::size_t kMaxTracks = 99;

// One track of a CUE sheet or a Nero image.
struct CdTrack {
  int number = 0;
  bool audio = false;
  std::int64_t start_sector = 0;    // On the disc; Nero's first track may lie before 0.
  std::uint64_t length = 0;         // In sectors.
  std::filesystem::path file;       // The file that holds the track.
  std::uint64_t byte_position = 0;  // Of the track's first sector in that file.
  std::uint32_t sector_size = 0;
};

struct CdSource {
  bool is_image = false;
  std::filesystem::path path;  // The folder, or the image file that holds the data track.
  UniqueFd image;              // Open for an image source.
  // Sector n of the data track is the 2048 bytes at
  // n * sector_size + base_offset + header_offset of the image file.
  std::uint32_t sector_size = 0;
  std::uint32_t header_offset = 0;
  std::uint64_t base_offset = 0;
  std::uint32_t root_extent = 0;  // The ISO9660 root directory.
  std::uint32_t root_size = 0;
  std::string description;
  std::vector<CdTrack> tracks;
};

// Opens a folder, a plain image (cooked 2048-byte sectors, raw Mode 1 or raw
// Mode 2 Form 1 sectors, or a CD device), a CUE sheet (.cue) or a Nero image
// (.nrg). Nothing when the text names nothing readable in one of those forms.
std::unique_ptr<CdSource> cd_open(std::string_view text);

// "folder %s", "image %s" or "Nero image %s (%d tracks)", for the log.
const std::string& cd_describe(const CdSource& source);

// Tries one sector layout: true when sector 16 of the data track is then an
// ISO9660 primary volume descriptor, whose root directory is then recorded.
bool probe(CdSource& source, std::uint32_t sector_size, std::uint32_t header_offset);

// Reads `count` data sectors from `first` into `buffer` (count * 2048 bytes);
// true when every sector was read whole.
bool read_sectors(const CdSource& source, std::uint64_t first, std::uint32_t count,
                  std::span<std::uint8_t> buffer);

// The track table of a CUE sheet or Nero image; empty for other sources.
std::span<const CdTrack> cd_tracks(const CdSource& source);

// Reads `count` raw 2352-byte sectors of a track, from `sector` within it, out
// of the track's file into `buffer`; false for a track index outside the
// table, a track whose sectors are not 2352 bytes, or a short read.
bool cd_read_raw(const CdSource& source, std::size_t track_index, std::uint64_t sector,
                 std::uint32_t count, std::span<std::uint8_t> buffer);
