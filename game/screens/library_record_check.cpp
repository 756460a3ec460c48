/*
 * Tests a library record against its own length in steps that build on each other: the header, the
 * child offsets, then the pointer fields. No field is read until the length covers the header, and
 * the first misfit ends the check with false.
 */
#include "game/screens/library_record_check.h"

#include <algorithm>

#include "game/records/library_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint32_t kLibraryBitmapHeaderBytes = 4;

// Whether a NUL ends the text at `text` before `end`.
bool text_ends_before(std::uint32_t text, std::uint32_t end) {
  for (std::uint32_t at = text; at < end; ++at)
    if (rd8(at) == 0) return true;
  return false;
}

// Whether the bitmap at `at`, with `room` bytes left of the record, holds
// its width, height and pixels.
bool bitmap_fits(std::uint32_t at, std::uint64_t room) {
  if (room < kLibraryBitmapHeaderBytes) return false;
  const std::int64_t width = rds16(at), height = rds16(at + 2);
  // One byte is counted per pixel, so a 10 by 5 picture needs 4 + 50 = 54 bytes; a width or height
  // of 0 or less counts as no pixels.
  const std::uint64_t pixels =
      width > 0 && height > 0 ? static_cast<std::uint64_t>(width * height) : 0;
  return kLibraryBitmapHeaderBytes + pixels <= room;
}

}  // namespace

bool library_record_is_whole(std::uint32_t address, std::uint32_t start, std::uint32_t length) {
  if (length < LibraryRecord::kHeaderBytes) return false;
  const LibraryRecord record(address);
  const auto children =
      static_cast<std::uint64_t>(std::max<std::int16_t>(record.child_count().get(), 0));
  if (LibraryRecord::kHeaderBytes + 4 * children > length) return false;
  const std::uint8_t flags = record.flags().get();
  const std::uint32_t end = address + length;
  for (const std::uint32_t offset : LibraryRecord::kPointerFields) {
    const std::uint32_t value = rd32(address + offset);
    if (value == 0) continue;
    // Testing value < start first keeps the subtraction from wrapping; with start 1000 and length
    // 200, values 1000 to 1199 pass.
    if (value < start || std::uint64_t{value} - start >= length) return false;
    const std::uint32_t at = address + (value - start);
    const bool attachment = offset == LibraryRecord::kAttachmentOffset;
    // The flags decide whether the attachment is checked as a picture or as a text; with neither
    // flag only its offset is checked.
    if (attachment && (flags & LibraryRecord::kHasPicture) != 0) {
      if (!bitmap_fits(at, end - at)) return false;
    } else if ((!attachment || (flags & LibraryRecord::kHasPlace) != 0) &&
               !text_ends_before(at, end)) {
      return false;
    }
  }
  return true;
}
