/*
 * Buffers guest streams over the DOS handle calls, in two layers. raw_get and raw_put move the
 * file's own bytes through the buffer; stream_get and stream_put translate line ends above them,
 * and a one-byte slot in the record holds a pushed-back byte. One buffer serves both directions,
 * so a change from reading to writing or back goes through stream_sync, and the Reading and
 * Writing flags tell which use it is in. A host-side list of record addresses decides what counts
 * as an open stream.
 */
#include "game/crt/stream_records.h"

#include <algorithm>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/files.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/log.h"

namespace {

constexpr std::uint32_t kNext = 0;
constexpr std::uint32_t kLeft = 4;
constexpr std::uint32_t kBase = 8;
constexpr std::uint32_t kFlags = 12;
constexpr std::uint32_t kHandle = 16;
constexpr std::uint32_t kSize = 20;
constexpr std::uint32_t kPushedBack = 24;
// Nine bits wide, because byte 0xFF is stored as 0x100 while zero has to mean an empty slot.
constexpr std::uint32_t kPushedByte = 0x1FF;         // the pushed-back byte + 1
constexpr std::uint32_t kPushedFromCrLf = 0x10000;  // the pushed "\n" was CR LF in the file
constexpr std::uint8_t kCarriageReturn = 0x0D;

std::vector<std::uint32_t> g_open_streams;
std::uint32_t g_standard_input = 0;
std::uint32_t g_standard_output = 0;

// File bytes that the pushed-back byte stands for.
std::int32_t pushed_file_bytes(std::uint32_t stream) {
  const std::uint32_t pushed = rd32(stream + kPushedBack);
  if (pushed == 0) return 0;
  return (pushed & kPushedFromCrLf) != 0 ? 2 : 1;
}

// Compares the address with the host's list and does not read the record, so it can answer for any
// value, zero included.
bool is_open(std::uint32_t stream) {
  return std::find(g_open_streams.begin(), g_open_streams.end(), stream) != g_open_streams.end();
}

void add_flags(std::uint32_t stream, std::uint32_t flags) {
  wr32(stream + kFlags, rd32(stream + kFlags) | flags);
}

// Allocates on first use. The fresh buffer has nothing left to read and nothing waiting, so either
// direction can start with it.
bool has_buffer(std::uint32_t stream) {
  if (rd32(stream + kBase) != 0) return true;
  const std::uint32_t buffer = game_call<GameFn::malloc>(kStreamBufferBytes);
  if (buffer == 0) {
    add_flags(stream, kStreamError);
    return false;
  }
  wr32(stream + kBase, buffer);
  wr32(stream + kSize, kStreamBufferBytes);
  wr32(stream + kNext, buffer);
  wr32(stream + kLeft, 0);
  return true;
}

bool write_waiting(std::uint32_t stream) {
  const std::uint32_t base = rd32(stream + kBase);
  const std::uint32_t waiting = rd32(stream + kNext) - base;
  // The buffer is emptied and the Writing flag dropped before the write is tried, so bytes that
  // fail to go out are discarded and not written again later.
  wr32(stream + kNext, base);
  set_stream_flags(stream, stream_flags(stream) & ~kStreamWriting);
  if (waiting == 0) return true;
  // Each append write seeks first, since a read or a seek may have moved the DOS position since
  // the last one.
  if ((stream_flags(stream) & kStreamAppend) != 0)
    game_call<GameFn::lseek>(stream_handle(stream), 0, kSeekEnd);
  // A short count is a failure as well, such as 1000 of 4096 bytes written.
  if (game_call<GameFn::write>(stream_handle(stream), base, waiting) != waiting) {
    add_flags(stream, kStreamError);
    return false;
  }
  return true;
}

// The next byte of the file, or -1 at its end or on an error.
int raw_get(std::uint32_t stream) {
  std::uint32_t flags = stream_flags(stream);
  if ((flags & kStreamRead) == 0) {
    add_flags(stream, kStreamError);
    return kEndOfFile;
  }
  // Waiting bytes must go out first, as the refill below reads over the same buffer.
  if ((flags & kStreamWriting) != 0 && !stream_sync(stream)) return kEndOfFile;
  if (rd32(stream + kLeft) == 0) {
    // The end of file sticks: while its flag is set, an empty buffer is not refilled.
    if ((flags & kStreamEof) != 0 || !has_buffer(stream)) return kEndOfFile;
    const std::uint32_t base = rd32(stream + kBase);
    const auto got = static_cast<std::int32_t>(
        game_call<GameFn::read>(stream_handle(stream), base, rd32(stream + kSize)));
    if (got <= 0) {
      add_flags(stream, got == 0 ? kStreamEof : kStreamError);
      return kEndOfFile;
    }
    wr32(stream + kNext, base);
    wr32(stream + kLeft, static_cast<std::uint32_t>(got));
    add_flags(stream, kStreamReading);
  }
  const std::uint32_t next = rd32(stream + kNext);
  wr32(stream + kNext, next + 1);
  wr32(stream + kLeft, rd32(stream + kLeft) - 1);
  return rd8(next);
}

// Gives back the byte that raw_get took last, which is still in the buffer.
void raw_unget(std::uint32_t stream) {
  wr32(stream + kNext, rd32(stream + kNext) - 1);
  wr32(stream + kLeft, rd32(stream + kLeft) + 1);
}

bool raw_put(std::uint32_t stream, std::uint8_t byte) {
  const std::uint32_t flags = stream_flags(stream);
  if ((flags & kStreamWrite) == 0) {
    add_flags(stream, kStreamError);
    return false;
  }
  // Drops the bytes read ahead and moves the DOS position back over them. With 4096 bytes read and
  // 100 taken, the seek is -3996 and the write lands at offset 100.
  if ((flags & kStreamReading) != 0 && !stream_sync(stream)) return false;
  if (!has_buffer(stream)) return false;
  const std::uint32_t base = rd32(stream + kBase);
  // A full buffer is written out only when one more byte arrives.
  if (rd32(stream + kNext) - base == rd32(stream + kSize) && !write_waiting(stream)) return false;
  const std::uint32_t next = rd32(stream + kNext);
  wr8(next, byte);
  wr32(stream + kNext, next + 1);
  // Set for each byte, because write_waiting above may just have cleared it.
  add_flags(stream, kStreamWriting);
  return true;
}

std::uint32_t make_record(std::uint32_t record, std::uint32_t handle, std::uint32_t flags) {
  // Zero also means no buffer yet and no byte pushed back, so both start out right.
  for (std::uint32_t i = 0; i < kStreamRecordBytes; i += 4) wr32(record + i, 0);
  wr32(record + kFlags, flags);
  wr32(record + kHandle, handle);
  g_open_streams.push_back(record);
  return record;
}

}  // namespace

void crt_forget_streams() {
  g_open_streams.clear();
  g_standard_input = 0;
  g_standard_output = 0;
}

void crt_open_standard_streams() {
  const std::uint32_t records = game_call<GameFn::malloc>(2 * kStreamRecordBytes);
  if (records == 0) rt_fatal("no memory for the standard streams");
  // Both records share one allocation, so neither carries kStreamInHeap: close_stream must not
  // free the second, which malloc did not hand out by itself.
  g_standard_input = make_record(records, 0, kStreamRead);
  g_standard_output =
      make_record(records + kStreamRecordBytes, 1, kStreamWrite | kStreamUnbuffered);
  make_record(kStandardErrorStream, 2, kStreamWrite | kStreamUnbuffered);
}

std::uint32_t crt_standard_input() { return g_standard_input; }
std::uint32_t crt_standard_output() { return g_standard_output; }

std::uint32_t checked_stream(std::uint32_t stream, const char* routine) {
  if (!is_open(stream)) rt_fatal("%s: %08x is not an open stream", routine, stream);
  return stream;
}

std::uint32_t open_stream(std::uint32_t handle, std::uint32_t flags) {
  const std::uint32_t record = game_call<GameFn::malloc>(kStreamRecordBytes);
  if (record == 0) return 0;
  return make_record(record, handle, flags | kStreamInHeap);
}

int close_stream(std::uint32_t stream) {
  // A failed write does not stop the closing; the handle, the buffer and the list entry go in
  // either case, and only the result tells.
  const bool written = (stream_flags(stream) & kStreamWriting) == 0 || write_waiting(stream);
  const bool closed = game_call<GameFn::close>(stream_handle(stream)) == 0;
  game_call<GameFn::free>(rd32(stream + kBase));
  if ((stream_flags(stream) & kStreamInHeap) != 0) {
    game_call<GameFn::free>(stream);
  } else {
    wr32(stream + kBase, 0);
    wr32(stream + kFlags, 0);
  }
  // The stream has to be in the list, since erase does not accept the end iterator that find would
  // otherwise give.
  g_open_streams.erase(std::find(g_open_streams.begin(), g_open_streams.end(), stream));
  return written && closed ? 0 : -1;
}

void close_all_streams() {
  while (!g_open_streams.empty()) close_stream(g_open_streams.back());
}

int stream_get(std::uint32_t stream) {
  // The CR LF mark speaks only of the last byte taken, so each call starts by dropping it.
  const std::uint32_t flags = stream_flags(stream) & ~kStreamCrLfTaken;
  const std::uint32_t pushed = rd32(stream + kPushedBack);
  if (pushed != 0) {
    wr32(stream + kPushedBack, 0);
    // Taking a pushed "\n" again restores its mark, so a second unget still counts it as two file
    // bytes.
    set_stream_flags(stream, flags | ((pushed & kPushedFromCrLf) != 0 ? kStreamCrLfTaken : 0));
    return static_cast<int>((pushed & kPushedByte) - 1);
  }
  set_stream_flags(stream, flags);
  const int byte = raw_get(stream);
  if (byte != kCarriageReturn || (flags & kStreamBinary) != 0) return byte;
  const int following = raw_get(stream);
  if (following == kLineFeed) {
    add_flags(stream, kStreamCrLfTaken);
    return kLineFeed;
  }
  if (following != kEndOfFile) {
    // Works across a refill too: if the CR ended the old buffer, this byte is the first of the new
    // one. The pushback slot stays free for the caller.
    raw_unget(stream);
  } else {
    // The CR was the file's last byte: the end is met by the next read, not
    // by this look past it.
    set_stream_flags(stream, stream_flags(stream) & ~kStreamEof);
  }
  return byte;
}

void stream_unget(std::uint32_t stream, std::uint8_t byte) {
  const bool from_cr_lf = byte == kLineFeed && (stream_flags(stream) & kStreamCrLfTaken) != 0;
  // One slot, so a second unget replaces the first. A "\n" that was CR LF is stored as 0x0A + 1
  // with bit 16 set, 0x1000B, and stream_get turns it back into 0x0A.
  wr32(stream + kPushedBack, (std::uint32_t{byte} + 1) | (from_cr_lf ? kPushedFromCrLf : 0));
  set_stream_flags(stream, stream_flags(stream) & ~(kStreamEof | kStreamCrLfTaken));
}

bool stream_put(std::uint32_t stream, std::uint8_t byte) {
  if (byte == kLineFeed && (stream_flags(stream) & kStreamBinary) == 0 &&
      !raw_put(stream, kCarriageReturn)) {
    return false;
  }
  return raw_put(stream, byte);
}

std::uint64_t stream_read_span(std::uint32_t stream, std::uint32_t destination,
                               std::uint64_t bytes) {
  const bool binary = (stream_flags(stream) & kStreamBinary) != 0;
  std::uint64_t done = 0;
  while (done < bytes) {
    const std::uint32_t at = destination + static_cast<std::uint32_t>(done);
    const std::uint32_t left = rd32(stream + kLeft);
    // Text, a pushed-back byte or an empty buffer takes the single-byte path below, which also
    // refills. A fresh binary stream with enough data gives 5000 bytes as 1 + 4095 + 1 + 903.
    if (binary && left != 0 && rd32(stream + kPushedBack) == 0) {
      const auto span = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, bytes - done));
      const std::uint32_t next = rd32(stream + kNext);
      game_call<GameFn::memmove>(at, next, span);
      wr32(stream + kNext, next + span);
      wr32(stream + kLeft, left - span);
      done += span;
      continue;
    }
    const int byte = stream_get(stream);
    if (byte == kEndOfFile) break;
    wr8(at, static_cast<std::uint8_t>(byte));
    ++done;
  }
  return done;
}

std::uint64_t stream_write_span(std::uint32_t stream, std::uint32_t source, std::uint64_t bytes) {
  const bool binary = (stream_flags(stream) & kStreamBinary) != 0;
  std::uint64_t done = 0;
  while (done < bytes) {
    const std::uint32_t from = source + static_cast<std::uint32_t>(done);
    const std::uint32_t next = rd32(stream + kNext);
    const std::uint32_t room = rd32(stream + kSize) - (next - rd32(stream + kBase));
    // The first byte goes through stream_put, which checks the write flag, ends any reading, gets
    // the buffer and sets Writing; spans follow until the room is 0, and the next stream_put then
    // empties the buffer.
    if (binary && (stream_flags(stream) & kStreamWriting) != 0 && room != 0) {
      const auto span = static_cast<std::uint32_t>(std::min<std::uint64_t>(room, bytes - done));
      game_call<GameFn::memmove>(next, from, span);
      wr32(stream + kNext, next + span);
      done += span;
      continue;
    }
    if (!stream_put(stream, rd8(from))) break;
    ++done;
  }
  return done;
}

bool stream_put_text(std::uint32_t stream, std::string_view text) {
  for (const char c : text) {
    if (!stream_put(stream, static_cast<std::uint8_t>(c))) return false;
  }
  return true;
}

bool stream_sync(std::uint32_t stream) {
  const std::uint32_t flags = stream_flags(stream);
  if ((flags & kStreamWriting) != 0) return write_waiting(stream);
  // How far the DOS position runs ahead of the program's. With 70 bytes left and a pushed "\n"
  // that was CR LF, the seek is -72.
  const std::int32_t unread =
      static_cast<std::int32_t>(rd32(stream + kLeft)) + pushed_file_bytes(stream);
  wr32(stream + kLeft, 0);
  wr32(stream + kPushedBack, 0);
  wr32(stream + kNext, rd32(stream + kBase));
  set_stream_flags(stream, flags & ~kStreamReading);
  if (unread != 0 &&
      static_cast<std::int32_t>(
          game_call<GameFn::lseek>(stream_handle(stream), -unread, kSeekCurrent)) < 0) {
    add_flags(stream, kStreamError);
    return false;
  }
  return true;
}

void stream_end_call(std::uint32_t stream) {
  const std::uint32_t flags = stream_flags(stream);
  // The result is not passed on; a failed write shows in the stream's error flag.
  if ((flags & kStreamUnbuffered) != 0 && (flags & kStreamWriting) != 0) write_waiting(stream);
}

std::int32_t stream_position(std::uint32_t stream) {
  const auto position = static_cast<std::int32_t>(game_call<GameFn::tell>(stream_handle(stream)));
  if (position < 0) return -1;
  // DOS lags behind while bytes wait and runs ahead after a read: a DOS position of 100 with 20
  // bytes waiting gives 120, and 4096 with 4000 unread gives 96.
  if ((stream_flags(stream) & kStreamWriting) != 0)
    return position + static_cast<std::int32_t>(rd32(stream + kNext) - rd32(stream + kBase));
  return position - static_cast<std::int32_t>(rd32(stream + kLeft)) - pushed_file_bytes(stream);
}

std::uint32_t stream_flags(std::uint32_t stream) { return rd32(stream + kFlags); }
void set_stream_flags(std::uint32_t stream, std::uint32_t flags) {
  wr32(stream + kFlags, flags);
}
std::uint32_t stream_handle(std::uint32_t stream) { return rd32(stream + kHandle); }

bool flush_all_streams() {
  bool flushed = true;
  for (const std::uint32_t stream : g_open_streams) {
    // write_waiting stands first in the condition, so a failure on one stream does not keep the
    // later ones from being written.
    if ((stream_flags(stream) & kStreamWriting) != 0) flushed = write_waiting(stream) && flushed;
  }
  return flushed;
}
