/*
 * Implements C stream calls for a guest program, where a stream is the guest address of a record
 * and file handles come from the game's own open. Opening turns the mode text into two flag sets,
 * one for the handle and one for the record. Reads and writes then pass through on_stream, which
 * checks the record, runs the transfer and ends the call. Seeking and the status queries skip that
 * wrapper and work on the record's flags and position. Failures come back as 0, -1 or kEndOfFile,
 * depending on the routine.
 */
#include "game/crt/streams.h"

#include <string>

#include "game/binding/game_function.h"
#include "game/crt/files.h"
#include "game/crt/guest_text.h"
#include "game/crt/stream_records.h"
#include "runtime/machine/dos_host_steps.h"
#include "runtime/machine/guest_memory.h"

namespace {

// What a mode text ("r", "w+", "ab", "rt" ...) asks for.
struct OpenMode {
  // Stays false for an empty text or an unknown first letter; crt_fopen then gives up before it
  // touches any file.
  bool valid = false;
  std::uint32_t open_flags = 0;
  std::uint32_t stream_flags = 0;
};

// The first letter picks the access, while '+' and 'b' count anywhere, so "r+b" and "rb+" mean the
// same. Other letters, such as the 't' of "rt", are ignored.
OpenMode parse_mode(const std::string& mode) {
  OpenMode parsed;
  if (mode.empty()) return parsed;
  const bool update = mode.find('+') != std::string::npos;
  switch (mode[0]) {
    case 'r':
      parsed.open_flags = update ? kOpenReadWrite : 0;
      parsed.stream_flags = kStreamRead;
      break;
    case 'w':
      parsed.open_flags = (update ? kOpenReadWrite : kOpenWrite) | kOpenCreate | kOpenTruncate;
      parsed.stream_flags = kStreamWrite;
      break;
    case 'a':
      parsed.open_flags = (update ? kOpenReadWrite : kOpenWrite) | kOpenCreate | kOpenAppend;
      parsed.stream_flags = kStreamWrite | kStreamAppend;
      break;
    default:
      return parsed;
  }
  // "r+" gains writing and "w+" gains reading; "a+" gains reading and keeps its append flag.
  if (update) parsed.stream_flags |= kStreamRead | kStreamWrite;
  if (mode.find('b') != std::string::npos) parsed.stream_flags |= kStreamBinary;
  parsed.valid = true;
  return parsed;
}

// Runs `body` on an open stream and ends the call as an unbuffered stream
// needs it.
template <typename Body>
auto on_stream(std::uint32_t stream, const char* routine, Body body) {
  // The check comes before the body touches the record. A `return` inside a body leaves only the
  // lambda, so stream_end_call still runs after an early exit.
  checked_stream(stream, routine);
  auto result = body();
  stream_end_call(stream);
  return result;
}

}  // namespace

std::uint32_t crt_fopen(std::uint32_t path, std::uint32_t mode) {
  const OpenMode parsed = parse_mode(read_guest_text(mode));
  // Tested before the open, so that a bad mode neither creates nor truncates a file.
  if (!parsed.valid) return 0;
  const auto handle = static_cast<std::int32_t>(game_call<GameFn::open>(path, parsed.open_flags));
  if (handle < 0) return 0;
  const std::uint32_t stream = open_stream(static_cast<std::uint32_t>(handle), parsed.stream_flags);
  // Without a record nothing would own the handle, and it would stay open.
  if (stream == 0) game_call<GameFn::close>(handle);
  return stream;
}

// Does not use on_stream, which would end the call on a stream that is already closed.
std::int32_t crt_fclose(std::uint32_t stream) {
  return close_stream(checked_stream(stream, "fclose"));
}

std::uint32_t crt_memory_copy_stream(std::uint32_t stream) {
  const int copy = rt_dos_open_memory_copy(stream_handle(checked_stream(stream, "memory copy")));
  if (copy < 0) return 0;
  const std::uint32_t copy_stream =
      open_stream(static_cast<std::uint32_t>(copy), kStreamRead | kStreamBinary);
  // The copy's handle has no other owner once its stream could not be made.
  if (copy_stream == 0) crt_close(static_cast<std::uint32_t>(copy));
  return copy_stream;
}

std::uint32_t crt_fread(std::uint32_t buffer, std::uint32_t size, std::uint32_t count,
                        std::uint32_t stream) {
  // The product is taken in 64 bits: 65536 items of 65536 bytes would wrap to 0 in 32.
  return on_stream(stream, "fread", [&] {
    const std::uint64_t done = stream_read_span(stream, buffer, std::uint64_t{size} * count);
    // Counts whole items only: 10 bytes read with size 4 give 2. The test for size 0 avoids a
    // division by zero.
    return size == 0 ? 0u : static_cast<std::uint32_t>(done / size);
  });
}

std::uint32_t crt_fwrite(std::uint32_t buffer, std::uint32_t size, std::uint32_t count,
                         std::uint32_t stream) {
  return on_stream(stream, "fwrite", [&] {
    const std::uint64_t done = stream_write_span(stream, buffer, std::uint64_t{size} * count);
    return size == 0 ? 0u : static_cast<std::uint32_t>(done / size);
  });
}

std::int32_t crt_fgetc(std::uint32_t stream) {
  return on_stream(stream, "fgetc", [&] { return stream_get(stream); });
}

std::int32_t crt_fputc(std::int32_t c, std::uint32_t stream) {
  return on_stream(stream, "fputc", [&] {
    // Only the low byte is written and returned: -1 writes 0xFF and returns 255, which cannot be
    // mistaken for kEndOfFile.
    const auto byte = static_cast<std::uint8_t>(c);
    return stream_put(stream, byte) ? std::int32_t{byte} : kEndOfFile;
  });
}

std::int32_t crt_ungetc(std::int32_t c, std::uint32_t stream) {
  checked_stream(stream, "ungetc");
  // Refused before the cast, which would turn the end-of-file value into an ordinary byte 0xFF.
  if (c == kEndOfFile) return kEndOfFile;
  const auto byte = static_cast<std::uint8_t>(c);
  stream_unget(stream, byte);
  return byte;
}

std::uint32_t crt_fgets(std::uint32_t buffer, std::int32_t size, std::uint32_t stream) {
  return on_stream(stream, "fgets", [&] {
    if (size <= 0) return 0u;
    std::uint32_t stored = 0;
    // Leaves room for the NUL: size 5 stores at most 4 characters, and size 1 reads nothing.
    while (stored + 1 < static_cast<std::uint32_t>(size)) {
      const int byte = stream_get(stream);
      if (byte == kEndOfFile) break;
      wr8(buffer + stored++, static_cast<std::uint8_t>(byte));
      // The line feed is stored before the loop stops, so it is part of the result.
      if (byte == kLineFeed) break;
    }
    // The stream ended before the first character, and the buffer is left untouched. With size 1
    // the caller gets an empty text instead.
    if (stored == 0 && size > 1) return 0u;
    wr8(buffer + stored, 0);
    return buffer;
  });
}

std::int32_t crt_fputs(std::uint32_t text, std::uint32_t stream) {
  return on_stream(stream, "fputs", [&] {
    return stream_put_text(stream, read_guest_text(text)) ? 0 : kEndOfFile;
  });
}

std::int32_t crt_puts(std::uint32_t text) {
  const std::uint32_t stream = crt_standard_output();
  // Text and line feed share one call, so the stream is ended once, after both; if the text fails,
  // the line feed is not tried.
  return on_stream(stream, "puts", [&] {
    const bool written =
        stream_put_text(stream, read_guest_text(text)) && stream_put(stream, kLineFeed);
    return written ? 0 : kEndOfFile;
  });
}

std::int32_t crt_fseek(std::uint32_t stream, std::int32_t offset, std::uint32_t origin) {
  checked_stream(stream, "fseek");
  if (origin > kSeekEnd) return -1;
  // A relative seek becomes an absolute one from the stream's own position, taken before the sync:
  // at 100, an offset of -20 seeks to 80 from the start.
  if (origin == kSeekCurrent) {
    const std::int32_t here = stream_position(stream);
    if (here < 0) return -1;
    offset += here;
    origin = kSeekSet;
  }
  // The sync comes before the handle moves, and if it fails the handle is not moved at all.
  if (!stream_sync(stream) ||
      static_cast<std::int32_t>(game_call<GameFn::lseek>(stream_handle(stream), offset, origin)) < 0)
    return -1;
  // Reached only after a successful seek; a failed one leaves the end-of-file flag as it was.
  set_stream_flags(stream, stream_flags(stream) & ~kStreamEof);
  return 0;
}

std::int32_t crt_ftell(std::uint32_t stream) {
  return stream_position(checked_stream(stream, "ftell"));
}

// The seek's result is dropped, and the error flag is cleared whether or not it succeeded.
void crt_rewind(std::uint32_t stream) {
  game_call<GameFn::fseek>(stream, 0, kSeekSet);
  set_stream_flags(stream, stream_flags(stream) & ~kStreamError);
}

std::int32_t crt_fflush(std::uint32_t stream) {
  if (stream == 0) return flush_all_streams() ? 0 : kEndOfFile;
  checked_stream(stream, "fflush");
  // A stream that is not writing counts as flushed and is not synced.
  if ((stream_flags(stream) & kStreamWriting) == 0) return 0;
  return stream_sync(stream) ? 0 : kEndOfFile;
}

std::int32_t crt_feof(std::uint32_t stream) {
  return (stream_flags(checked_stream(stream, "feof")) & kStreamEof) != 0 ? 1 : 0;
}

std::int32_t crt_ferror(std::uint32_t stream) {
  return (stream_flags(checked_stream(stream, "ferror")) & kStreamError) != 0 ? 1 : 0;
}
