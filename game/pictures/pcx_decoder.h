// The PCX decoder: a version 5 file of one 8-bit plane with the 256-colour
// palette at its end, from the open picture stream into a DecodedImage.
#pragma once

#include <cstdint>

// The header as read (128 bytes, right before the line buffer) and the
// bytes per line that the row routine decodes (i16).
inline constexpr std::uint32_t kPcxHeader = 0x6370F4;
inline constexpr std::uint32_t kPcxHeaderBytes = 128;
inline constexpr std::uint32_t kPcxBytesPerLine = 0x638176;

inline constexpr std::uint32_t kPcxDecoded = 0;
inline constexpr std::uint32_t kPcxBadFile = 2;  // short header, other maker or version, no palette
inline constexpr std::uint32_t kPcxNoMemory = 6;  // a block not allocated; no pixels or above 16 MB

// Decodes the stream's picture into the record at `image`; every failure
// frees what the decode allocated.
std::uint32_t picture_decode_pcx(std::uint32_t image);
// Decodes one row of run-length bytes to `destination` until the bytes per
// line are reached; a run is always completed (up to 62 bytes further), and
// the row ends early with the stream.
void pcx_read_row(std::uint32_t destination);
