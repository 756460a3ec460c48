// The picture library's one buffered input stream over a resource member.
// Its four words lie in guest memory; at most one file is open through it at
// a time. Bytes come from a 4096-byte buffer refilled from the resource; a
// read larger than what the buffer holds takes the rest straight from the
// resource, in pieces of at most 4096 bytes.
#pragma once

#include <cstdint>

// Resource stream slot of the open member; -1 (as the game's data image
// holds it at load) when no file is open.
inline constexpr std::uint32_t kPictureStreamSlot = 0x5683A8;
inline constexpr std::uint32_t kPictureStreamBuffer = 0x6114CC;  // 0 when closed
inline constexpr std::uint32_t kPictureStreamNext = 0x6114D0;    // next unread byte
// Unread bytes in the buffer: 0 after an open and every seek, negative after a
// failed refill.
inline constexpr std::uint32_t kPictureStreamUnread = 0x6114D4;
inline constexpr std::uint32_t kPictureStreamBufferBytes = 4096;

// Opens the member named by the path's last component (after the last
// backslash). 1 when opened; 0 when another file is open or no mode is given
// (both print the busy message), or when the member cannot be opened. A
// buffer that cannot be allocated ends the game.
std::uint32_t picture_stream_open(std::uint32_t path, std::uint32_t mode);
// Closes the member and frees the buffer; a closed stream is left alone.
void picture_stream_close();
// The next byte (0..255); -1 at the member's end or after a failed read.
std::int32_t picture_stream_getc();
// Reads `n` bytes to `destination`: n; fewer when the member ends first; -1
// when the resource fails a read (or for a negative n).
std::int32_t picture_stream_read(std::uint32_t destination, std::int32_t n);
// Empties the buffer and moves the resource position (origin 0 from the
// start, 1 from the resource's position, 2 from the member's end); always 1.
std::uint32_t picture_stream_seek(std::int32_t offset, std::int32_t origin);
