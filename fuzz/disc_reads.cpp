/*
 * Totals the disc's tree from its root, then tries raw sectors at both ends of each track.
 */
#include "fuzz/disc_reads.h"

#include <vector>

#include "setup/core/iso9660.h"

void read_like_an_installation(const CdSource& source) {
  iso_total(source, source.root_extent, source.root_size);
  std::vector<std::uint8_t> sector(kRawSectorBytes);
  for (std::size_t track = 0; track < source.tracks.size(); ++track) {
    const std::uint64_t length = source.tracks[track].length;
    cd_read_raw(source, track, 0, 1, sector);
    // The length is unsigned: for an empty track, 0 - 1 would wrap to a huge sector number.
    if (length > 0) cd_read_raw(source, track, length - 1, 1, sector);
  }
}
