/*
 * Brings one archive member into the guest output block and keeps sound running meanwhile. A
 * stored member is copied straight from the file in chunks; a deflated one is driven by the
 * inflate, which pulls bytes through the refill and pushes them through the flush. The routines
 * share the reader values in guest memory, the block size and an overflow flag. The in-progress
 * mark tells the positioned read when it must not disturb the archive's file position.
 */
#include "game/resources/zip_extraction.h"

#include <algorithm>
#include <limits>

#include "game/binding/game_function.h"
#include "game/crt/files.h"
#include "game/resources/archive_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"

namespace {

constexpr std::uint32_t kStored = 0;
constexpr std::uint32_t kDeflated = 8;
constexpr std::uint32_t kInflateOutOfMemory = 3;

// Set by a flush that would have gone past the member's size.
bool g_output_overflowed = false;

std::int32_t archive_handle() { return rds32(kArchiveHandle); }

// Bytes asked of each refill, held to the input buffer.
std::uint32_t refill_size() { return std::min(rd32(kInputRefillSize), kInputBufferSize); }

// The reads go directly into the block, so the size is checked before the first one. A size of 0
// still makes one pass, with a read of 0 bytes.
std::uint32_t extract_stored(std::uint32_t packed_size) {
  const std::uint32_t block = rd32(kOutputBlock);
  if (packed_size > g_output_block_size) {
    rt_log_printf("zip: stored member of %u bytes does not fit its block of %u\n", packed_size,
                  g_output_block_size);
    return kExtractBadData;
  }
  std::uint32_t done = 0;
  do {
    const std::uint32_t chunk = std::min(packed_size - done, kInputBufferSize);
    const auto got =
        static_cast<std::int32_t>(game_call<GameFn::read>(archive_handle(), block + done, chunk));
    // A short read and a failed one (-1) both differ from the chunk and end the member.
    if (got != static_cast<std::int32_t>(chunk)) {
      // The log wants the start of the member's data, so the bytes already read are taken off the
      // current position: at 5196, with 4096 done and 100 got, it is 1000. A failed read counts as
      // 0 bytes.
      const auto at =
          static_cast<std::int32_t>(game_call<GameFn::lseek>(archive_handle(), 0, kSeekCurrent));
      rt_log_printf("zip: stored member at %d (%u bytes) cut off after %u bytes\n",
                    at - std::max(got, 0) - static_cast<std::int32_t>(done), packed_size,
                    done + static_cast<std::uint32_t>(std::max(got, 0)));
      return kExtractBadData;
    }
    done += chunk;
    game_call<GameFn::sound_service>();
  } while (done < packed_size);
  return kExtractDone;
}

std::uint32_t extract_deflated(std::uint32_t packed_size) {
  wr32(kCompressedLeft, packed_size);
  // Cleared for each member, or one overflow would condemn every deflated member after it.
  g_output_overflowed = false;
  const std::uint32_t inflated = game_call<GameFn::inflate_member>();
  if (inflated == kInflateOutOfMemory) return kExtractOutOfMemory;
  // The flush answers 0 even when it drops bytes, so an overflow becomes an error only here.
  if (inflated != 0 || g_output_overflowed) return kExtractBadData;
  return kExtractDone;
}

}  // namespace

std::uint32_t zip_extract_member(std::uint32_t method, std::uint32_t packed_size) {
  if (method != kStored && method != kDeflated) return kExtractUnsupportedMethod;
  // Set before the first read, because the sound service may move the archive's position from
  // within the extraction. Every path below clears it again.
  wr8(kExtractionInProgress, 1);
  std::uint32_t result = kExtractDone;
  if (method == kStored) {
    result = extract_stored(packed_size);
    wr8(kExtractionInProgress, 0);
  } else {
    result = extract_deflated(packed_size);
    wr8(kExtractionInProgress, 0);
    game_call<GameFn::release_fixed_tables>();
  }
  return result;
}

std::int32_t read_file_at(std::int32_t handle, std::int64_t file_offset, std::uint32_t buffer,
                          std::uint32_t count) {
  // The seek takes a signed 32-bit offset; this test keeps the cast below exact and leaves the
  // file position alone on refusal.
  if (file_offset < 0 || file_offset > std::numeric_limits<std::int32_t>::max()) return -1;
  const bool inside_extraction =
      rd8(kExtractionInProgress) != 0 && handle == rds32(kArchiveHandle);
  const std::uint32_t saved_position =
      inside_extraction ? game_call<GameFn::lseek>(handle, 0, kSeekCurrent) : 0;
  game_call<GameFn::lseek>(handle, static_cast<std::int32_t>(file_offset), kSeekSet);
  const auto result = static_cast<std::int32_t>(game_call<GameFn::read>(handle, buffer, count));
  if (inside_extraction) game_call<GameFn::lseek>(handle, saved_position, kSeekSet);
  return result;
}

std::int32_t zip_fill_input() {
  game_call<GameFn::sound_service>();
  const std::uint32_t buffer = rd32(kInputBuffer);
  const auto got =
      static_cast<std::int32_t>(game_call<GameFn::read>(archive_handle(), buffer, refill_size()));
  // End of file and a read error look the same to the caller. -1 cannot be mistaken for data,
  // since a byte is 0 to 255.
  if (got <= 0) {
    wr32(kInputUnread, 0);
    return -1;
  }
  game_call<GameFn::sound_service>();
  // The first byte is handed over as the result, so it already counts as consumed: after a read of
  // 512 bytes, 511 are unread.
  wr32(kInputReadPointer, buffer + 1);
  wr32(kInputUnread, static_cast<std::uint32_t>(got - 1));
  return rd8(buffer);
}

std::uint32_t zip_flush_output(std::uint32_t source, std::uint32_t n) {
  if (n == 0) return 0;
  const std::uint32_t count = rd32(kOutputCount);
  // A count at or past the size gives no room instead of wrapping around. With size 1000, count
  // 900 and n 200, 100 bytes are copied, the flag is set and later flushes copy nothing.
  const std::uint32_t room = count < g_output_block_size ? g_output_block_size - count : 0;
  if (n > room) {
    if (!g_output_overflowed)
      rt_log_printf("zip: inflated member runs past its %u bytes\n", g_output_block_size);
    g_output_overflowed = true;
  }
  const std::uint32_t written = std::min(n, room);
  game_call<GameFn::memcpy>(rd32(kOutputBlock) + count, source, written);
  wr32(kOutputCount, count + written);
  return 0;
}
