/*
 * Delivers the bytes of the directory file through a buffer in guest memory and decodes the fixed
 * parts of its records. The buffer's file offset, the read pointer and the unread count describe
 * one position together, so zip_read_bytes and skip update all that a move affects. Nothing here
 * knows where a record begins: the caller must take signature, fixed part, name and trailing
 * fields in file order. The handle, buffer and counters must be set up first, as zip_open_archive
 * does.
 */
#include "game/resources/zip_directory_reader.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/crt/files.h"
#include "game/resources/archive_state.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Each skip beyond the buffered bytes reads the aligned block around its
// target.
constexpr std::uint32_t kSkipBlock = 2048;

std::int32_t handle() { return rds32(kArchiveHandle); }
std::uint32_t buffer_start() { return rd32(kInputBuffer); }
std::uint32_t read_pointer() { return rd32(kInputReadPointer); }
std::int32_t unread() { return std::max(rds32(kInputUnread), 0); }

// File offset of the next byte to read.
std::int64_t next_offset() {
  // With the buffer's first byte at file offset 2048 and the pointer 300 bytes in, this gives
  // 2348.
  return std::int64_t{rds32(kInputFileOffset)} + (read_pointer() - buffer_start());
}

std::uint32_t skip(std::uint32_t n) {
  const std::int64_t target = next_offset() + n;
  // The same code also covers a target too large for a signed 32-bit file offset.
  if (target < 0 || target > INT32_MAX) return kSkipBeforeStart;
  const std::int64_t held_end = next_offset() + unread();
  if (target < held_end) {
    const auto step = static_cast<std::uint32_t>(target - next_offset());
    wr32(kInputReadPointer, read_pointer() + step);
    wr32(kInputUnread, static_cast<std::uint32_t>(unread()) - step);
    return 0;
  }
  // For target 5000 the block starts at 4096 and r is 904, so 905 bytes must arrive for the target
  // byte itself to be buffered.
  const auto block = static_cast<std::int32_t>(target / kSkipBlock * kSkipBlock);
  const auto r = static_cast<std::int32_t>(target - block);
  game_call<GameFn::lseek>(handle(), block, kSeekSet);
  const auto got =
      static_cast<std::int32_t>(game_call<GameFn::read>(handle(), buffer_start(), kSkipBlock));
  // A field may end exactly at the end of the file: the last record's.
  const bool at_end_of_file =
      got == r && static_cast<std::int32_t>(game_call<GameFn::filelength>(handle())) == target;
  // If the file is exactly 5000 bytes long, 904 bytes arrive and the skip still succeeds, with
  // nothing left unread.
  if (got < r + 1 && !at_end_of_file) return kDirectoryReadFailed;
  wr32(kInputFileOffset, static_cast<std::uint32_t>(block));
  wr32(kInputReadPointer, buffer_start() + static_cast<std::uint32_t>(r));
  wr32(kInputUnread, static_cast<std::uint32_t>(got - r));
  return 0;
}

}  // namespace

std::uint16_t read_le16(std::uint32_t p) { return rd16(p); }

std::uint32_t read_le32(std::uint32_t p) { return rd32(p); }

std::int32_t zip_read_bytes(std::uint32_t destination, std::uint32_t n) {
  std::uint32_t delivered = 0;
  while (delivered < n) {
    if (unread() == 0) {
      // This must be computed before the pointer is reset. The read below does not seek: with
      // nothing unread, the handle already stands at the end of the buffered stretch, which is
      // this offset.
      wr32(kInputFileOffset, static_cast<std::uint32_t>(next_offset()));
      // The cap keeps a larger refill size from running past the buffer.
      const std::uint32_t refill = std::min(rd32(kInputRefillSize), kInputBufferSize);
      const auto got =
          static_cast<std::int32_t>(game_call<GameFn::read>(handle(), buffer_start(), refill));
      wr32(kInputReadPointer, buffer_start());
      wr32(kInputUnread, static_cast<std::uint32_t>(std::max(got, 0)));
      if (got == 0) return static_cast<std::int32_t>(delivered);
      // A failed read gives -1 even when earlier chunks have already been copied to the
      // destination.
      if (got < 0) return -1;
    }
    // A request may span refills: for 42 bytes with 10 unread, 10 are copied, the buffer is
    // refilled and the other 32 follow.
    const std::uint32_t chunk = std::min(n - delivered, static_cast<std::uint32_t>(unread()));
    game_call<GameFn::memcpy>(destination + delivered, read_pointer(), chunk);
    wr32(kInputReadPointer, read_pointer() + chunk);
    wr32(kInputUnread, static_cast<std::uint32_t>(unread()) - chunk);
    delivered += chunk;
  }
  return static_cast<std::int32_t>(n);
}

std::uint32_t zip_read_field(std::uint32_t n, std::uint32_t mode, std::uint32_t buffer) {
  // The buffer is left untouched here, so a caller expecting an empty text must clear it
  // beforehand.
  if (n == 0) return 0;
  if (mode == kFieldSkip) return skip(n);
  if (mode > 2) return 0;
  const std::uint32_t wanted = std::min(n, kLongestFieldText);
  const auto got = static_cast<std::int32_t>(game_call<GameFn::zip_read_bytes>(buffer, wanted));
  // A field that the file ends inside of belongs to a record cut off.
  if (got != static_cast<std::int32_t>(wanted)) return kDirectoryReadFailed;
  // For n = 200, 143 bytes are read, the terminator goes into byte 143 and 57 bytes are skipped,
  // so the buffer needs room for 144.
  wr8(buffer + wanted, 0);
  if (n == wanted) return 0;
  const std::uint32_t skipped = skip(n - wanted);
  // A failed skip takes precedence over the cut, which walk_directory accepts as usable.
  return skipped != 0 ? skipped : kFieldCut;
}

std::uint32_t zip_read_central_record(std::uint32_t out) {
  GuestFrame frame(kCentralFixedPartSize);
  const std::uint32_t in = frame.address();
  const auto got =
      static_cast<std::int32_t>(game_call<GameFn::zip_read_bytes>(in, kCentralFixedPartSize));
  // The four signature bytes must already have been consumed, since the offsets below count from
  // the byte after them.
  if (got != static_cast<std::int32_t>(kCentralFixedPartSize)) return kDirectoryReadFailed;
  const auto le16 = [in](std::uint32_t at) {
    return static_cast<std::uint16_t>(game_call<GameFn::read_le16>(in + at));
  };
  const auto le32 = [in](std::uint32_t at) { return game_call<GameFn::read_le32>(in + at); };
  wr32(out + kCentralVersions, rd32(in));
  wr16(out + kCentralFlags, le16(4));
  wr16(out + kCentralMethod, le16(6));
  wr16(out + kCentralTime, le16(8));
  wr16(out + kCentralDate, le16(10));
  wr32(out + kCentralCrc, le32(12));
  wr32(out + kCentralPackedSize, le32(16));
  wr32(out + kCentralSize, le32(20));
  wr16(out + kCentralNameLength, le16(24));
  wr16(out + kCentralExtraLength, le16(26));
  wr16(out + kCentralCommentLength, le16(28));
  wr16(out + kCentralDiskStart, le16(30));
  wr16(out + kCentralInternalAttributes, le16(32));
  // From here the decoded record runs two bytes ahead of the file's layout: 34 goes to 36 and 38
  // to 40, which makes 44 bytes out of 42.
  wr32(out + kCentralExternalAttributes, le32(34));
  wr32(out + kCentralHeaderOffset, le32(38));
  return 0;
}

std::uint32_t zip_get_central_record(std::uint32_t out) {
  return game_call<GameFn::zip_read_central_record>(out);
}
