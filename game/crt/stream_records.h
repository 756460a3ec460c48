// FILE records of the library's streams in guest memory, so that a stream is
// a guest pointer that game code can hand around. A record is 28 bytes:
//   +0  next byte in the buffer          +4  bytes left to read in it
//   +8  buffer (0 until first used)      +12 flags (kStream*)
//   +16 DOS handle                       +20 buffer size
//   +24 pushed-back byte + 1 (bit 16 set when it is a "\n" that stood for CR
//       LF in the file), or 0
// While writing, the bytes from the buffer's start to +0 wait to be written.
// Text streams keep the file's bytes in the buffer: line ends are turned
// from CR LF into "\n" as bytes are taken out and back as they are put in.
#pragma once

#include <cstdint>
#include <string_view>

inline constexpr std::uint32_t kStreamRecordBytes = 28;
inline constexpr std::uint32_t kStreamBufferBytes = 4096;

// The standard error stream's record, where the game's code names it.
inline constexpr std::uint32_t kStandardErrorStream = 0x568838;

inline constexpr std::uint32_t kStreamRead = 0x0001;
inline constexpr std::uint32_t kStreamWrite = 0x0002;
inline constexpr std::uint32_t kStreamUnbuffered = 0x0004;  // flushed after every call
inline constexpr std::uint32_t kStreamAppend = 0x0008;
inline constexpr std::uint32_t kStreamEof = 0x0010;
inline constexpr std::uint32_t kStreamError = 0x0020;
inline constexpr std::uint32_t kStreamBinary = 0x0040;
inline constexpr std::uint32_t kStreamReading = 0x0100;  // the buffer holds read bytes
inline constexpr std::uint32_t kStreamWriting = 0x0200;  // the buffer holds bytes to write
inline constexpr std::uint32_t kStreamInHeap = 0x0400;   // record from the heap
inline constexpr std::uint32_t kStreamCrLfTaken = 0x0800;  // the last byte taken was CR LF

inline constexpr int kEndOfFile = -1;
inline constexpr std::uint8_t kLineFeed = 0x0A;  // ends a line of a text stream

// No stream open, as before the program starts; the records in guest memory
// are left as they are.
void crt_forget_streams();
// The standard streams on handles 0, 1 and 2, as the start-up opens them.
void crt_open_standard_streams();
std::uint32_t crt_standard_input();
std::uint32_t crt_standard_output();

// The record at `stream`, which must be an open stream (else a fatal error
// naming `routine`).
std::uint32_t checked_stream(std::uint32_t stream, const char* routine);

// A new stream on an open DOS handle: its record, or 0 when the heap is full.
std::uint32_t open_stream(std::uint32_t handle, std::uint32_t flags);
// Flushes, closes the handle and forgets the stream; 0, or -1 when a write
// or the close failed.
int close_stream(std::uint32_t stream);
void close_all_streams();

// Byte access with the stream's line-end translation.
int stream_get(std::uint32_t stream);
void stream_unget(std::uint32_t stream, std::uint8_t byte);
// False when the byte could not be written (the error flag is set).
bool stream_put(std::uint32_t stream, std::uint8_t byte);
bool stream_put_text(std::uint32_t stream, std::string_view text);
// Moves up to `bytes` between guest memory and the stream and gives the bytes
// moved (fewer at the end of the file or on an error). A binary stream moves
// whole spans of its buffer at a time.
std::uint64_t stream_read_span(std::uint32_t stream, std::uint32_t destination,
                               std::uint64_t bytes);
std::uint64_t stream_write_span(std::uint32_t stream, std::uint32_t source, std::uint64_t bytes);

// Writes what waits in the buffer and drops what was read ahead; the DOS
// position is then the stream's. False when a write failed.
bool stream_sync(std::uint32_t stream);
// Ends a library call: an unbuffered stream writes out what it holds.
void stream_end_call(std::uint32_t stream);
// The stream's position in its file, or -1.
std::int32_t stream_position(std::uint32_t stream);

std::uint32_t stream_flags(std::uint32_t stream);
void set_stream_flags(std::uint32_t stream, std::uint32_t flags);
std::uint32_t stream_handle(std::uint32_t stream);
bool flush_all_streams();
