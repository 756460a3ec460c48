/*
 * Checks each entry of an open driver file against the file's length before anything is done with
 * its image. read_entry records the image's size and end, and skip_image relies on both, so it
 * must follow a successful read_entry.
 */
#include "game/sosdriver/driver_file_walk.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/crt/files.h"

SosDriverFileWalk::SosDriverFileWalk(std::uint32_t file)
    : file_(file),
      length_(static_cast<std::uint64_t>(
          std::max(static_cast<std::int32_t>(game_call<GameFn::filelength>(file)), 0))) {}

bool SosDriverFileWalk::read_entry(std::uint32_t position, std::uint32_t buffer,
                                   const SosDriverFileEntry& entry) {
  if (game_call<GameFn::read>(file_, buffer, kSosDriverEntryBytes) != kSosDriverEntryBytes)
    return false;
  // Summed in 64 bits, with the size compared against the remaining length, so a size near
  // 0xFFFFFFFF cannot wrap past the check.
  const std::uint64_t image_start = std::uint64_t{position} + kSosDriverEntryBytes;
  image_size_ = entry.image_size().get();
  if (image_start > length_ || image_size_ > length_ - image_start) return false;
  image_end_ = static_cast<std::uint32_t>(image_start + image_size_);
  return true;
}

bool SosDriverFileWalk::skip_image() const {
  return game_call<GameFn::lseek>(file_, image_size_, kSeekCurrent) == image_end_;
}
