// The track list of the CD audio: each track's first sector and length in
// sectors of 2352 bytes, as the text file toc.txt gives them.
//
// The file is read line by line (the first 199 characters of each):
//   # comment
//   leadout <sector>
//   <track> <first sector> <length>
// Other lines are ignored, and so is a track number above 99.
#pragma once

#include <array>
#include <cstdint>
#include <istream>

inline constexpr unsigned kCdTrackCount = 100;

struct CdTrackEntry {
  std::uint32_t first_sector = 0;
  std::uint32_t length = 0;  // in sectors
};

struct CdTrackTable {
  std::array<CdTrackEntry, kCdTrackCount> tracks{};
  unsigned lowest = 1;
  unsigned highest = 1;
  std::uint32_t lead_out = 0;

  // The highest track from `highest` down to `lowest` whose first sector is
  // at or before `sector` (an unlisted track, which begins at 0, counts);
  // `lowest` when there is none.
  unsigned track_holding(std::uint32_t sector) const;

  // The first sector after `sector` at which a track from `lowest` to
  // `highest` begins, or 2^32 - 1: up to there every sector has the track
  // that holds `sector`.
  std::uint32_t next_track_start(std::uint32_t sector) const;

  // Whether a sector that `track` holds lies within the disc's data track:
  // track 1, when it is the lowest track and begins at sector 0.
  bool in_data_track(unsigned track, std::uint32_t sector) const;
};

// The list a toc.txt gives. Without a leadout line the lead-out is the end of
// the highest track.
CdTrackTable parse_cd_toc(std::istream& text);

// The list of a disc without toc.txt: one data track of 1000 sectors.
CdTrackTable cd_toc_without_file();
