#include "game/pictures/picture_stream.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/shell/assertion_end.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int32_t kClosed = -1;
constexpr std::uint32_t kPathSeparator = '\\';

// Texts of the game's data: the message of a refused open, the tags of the
// buffer's allocation and release, and the report of a buffer that cannot be
// allocated (which ends the game with exit code 0).
constexpr std::uint32_t kBusyMessage = 0x4FD8B0;
constexpr std::uint32_t kBufferKind = 0x4FD8E6;
constexpr std::uint32_t kBufferSource = 0x4FD8D4;
constexpr std::uint32_t kBufferLine = 361;
constexpr std::uint32_t kReleaseSource = 0x4FD934;
constexpr std::uint32_t kReleaseLine = 383;
constexpr std::uint32_t kNoBufferExitCode = 0;
constexpr AssertionFailure kNoBuffer{0x4FD8F3, 0x4FD8EC, 0x4FD909, 0x4FD8F7, 363, 0x4FD92D};

constexpr auto kBufferBytes = static_cast<std::int32_t>(kPictureStreamBufferBytes);

std::int32_t picture_slot() { return rds32(kPictureStreamSlot); }

// Up to `n` bytes of the member straight from the resource; what it answers.
std::int32_t read_resource(std::uint32_t destination, std::int32_t n) {
  return static_cast<std::int32_t>(game_call<GameFn::resource_read>(picture_slot(), destination, n));
}

}  // namespace

std::uint32_t picture_stream_open(std::uint32_t path, std::uint32_t mode) {
  const std::uint32_t last_backslash = game_call<GameFn::strrchr>(path, kPathSeparator);
  const std::uint32_t name = last_backslash != 0 ? last_backslash + 1 : path;
  if (picture_slot() >= 0 || mode == 0) {
    game_call<GameFn::picture_message>(kBusyMessage);
    return 0;
  }
  GuestFrame size_word(4);
  const auto slot =
      static_cast<std::int32_t>(game_call<GameFn::resource_open>(name, size_word.address()));
  wr32(kPictureStreamSlot, static_cast<std::uint32_t>(slot));
  if (slot < 0) return 0;
  const std::uint32_t buffer = game_call<GameFn::mem_alloc>(kPictureStreamBufferBytes, kBufferKind,
                                                            kBufferSource, kBufferLine);
  if (buffer == 0) fail_assertion(GameFn::picture_stream_open, kNoBufferExitCode, kNoBuffer);
  wr32(kPictureStreamBuffer, buffer);
  wr32(kPictureStreamNext, buffer);
  wr32(kPictureStreamUnread, 0);
  return 1;
}

void picture_stream_close() {
  if (picture_slot() < 0) return;
  game_call<GameFn::resource_close>(picture_slot());
  const std::uint32_t buffer = rd32(kPictureStreamBuffer);
  if (buffer != 0) {
    game_call<GameFn::mem_free>(buffer, kReleaseSource, kReleaseLine);
    wr32(kPictureStreamBuffer, 0);
  }
  // A read after the close finds nothing buffered in the freed block.
  wr32(kPictureStreamUnread, 0);
  wr32(kPictureStreamSlot, static_cast<std::uint32_t>(kClosed));
}

std::int32_t picture_stream_getc() {
  const std::int32_t unread = rds32(kPictureStreamUnread);
  std::uint32_t next = rd32(kPictureStreamNext);
  if (unread > 0) {
    wr32(kPictureStreamUnread, static_cast<std::uint32_t>(unread - 1));
  } else {
    next = rd32(kPictureStreamBuffer);
    const std::int32_t delivered = read_resource(next, kBufferBytes);
    // Nothing more at the member's end (0) nor after a failed read (negative);
    // the next call asks the resource again.
    if (delivered <= 0) {
      wr32(kPictureStreamUnread, static_cast<std::uint32_t>(delivered));
      return -1;
    }
    wr32(kPictureStreamUnread, static_cast<std::uint32_t>(delivered - 1));
  }
  wr32(kPictureStreamNext, next + 1);
  return rd8(next);
}

std::int32_t picture_stream_read(std::uint32_t destination, std::int32_t n) {
  if (n < 0) return -1;
  const std::int32_t unread = rds32(kPictureStreamUnread);
  const std::uint32_t next = rd32(kPictureStreamNext);
  const std::int32_t from_buffer = std::clamp(unread, 0, n);
  if (from_buffer > 0) game_call<GameFn::memcpy>(destination, next, from_buffer);
  wr32(kPictureStreamNext, next + static_cast<std::uint32_t>(from_buffer));
  wr32(kPictureStreamUnread, static_cast<std::uint32_t>(std::max(unread, 0) - from_buffer));
  // The rest comes straight from the resource, past the buffer.
  std::int32_t copied = from_buffer;
  while (copied < n) {
    const std::int32_t delivered = read_resource(destination + static_cast<std::uint32_t>(copied),
                                                 std::min(n - copied, kBufferBytes));
    if (delivered < 0) return -1;
    if (delivered == 0) return copied;  // the member ended
    copied += delivered;
  }
  return n;
}

std::uint32_t picture_stream_seek(std::int32_t offset, std::int32_t origin) {
  wr32(kPictureStreamUnread, 0);
  game_call<GameFn::resource_seek>(picture_slot(), offset, origin);
  return 1;
}
