// A walk over the entries of a driver file that trusts none of its numbers:
// an entry is read only where the file holds it whole, its image included,
// and passing over an image must land the file position right after it. Each
// entry so moves the walk forward by at least its 48 bytes and never past
// the file's end, so a damaged file ends the walk after at most as many
// entries as its length can hold, whatever its last entry index or image
// sizes say.
#pragma once

#include <cstdint>

#include "game/sosdriver/driver_files.h"

class SosDriverFileWalk {
 public:
  // The walk over the open `file`; a file whose length the runtime cannot
  // tell holds no entry.
  explicit SosDriverFileWalk(std::uint32_t file);

  // Reads the entry at `position`, the file's position, into `buffer` (an
  // offset in the data segment; `entry` is its record). False when the file
  // does not hold the whole entry and the image it announces.
  bool read_entry(std::uint32_t position, std::uint32_t buffer, const SosDriverFileEntry& entry);
  // Moves the file position over the image of the entry just read; false
  // when it does not land right after the image.
  bool skip_image() const;
  // Where the image of the entry just read ends: the next entry's position.
  std::uint32_t image_end() const { return image_end_; }

 private:
  std::uint32_t file_;
  std::uint64_t length_;
  std::uint32_t image_size_ = 0;
  std::uint32_t image_end_ = 0;
};
