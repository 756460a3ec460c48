// Extraction of one archive member into its output block: stored members by
// plain reads, deflated ones through the inflate, which takes its input and
// gives its output through the two routines here.
#pragma once

#include <cstdint>

// Results of zip_extract_member.
inline constexpr std::uint32_t kExtractDone = 0;
inline constexpr std::uint32_t kExtractUnsupportedMethod = 1;
inline constexpr std::uint32_t kExtractBadData = 2;
inline constexpr std::uint32_t kExtractOutOfMemory = 5;

// Writes the member at the archive handle's position into the output block
// (kOutputBlock, which the loader prepared with the other reader values).
std::uint32_t zip_extract_member(std::uint32_t method, std::uint32_t packed_size);
// Reads `count` bytes at `file_offset` of the file of `handle`: the bytes
// read, or -1 for an offset outside 0..2^31 - 1. While a member is being
// extracted from that file (the sound service reads a streamed sound from
// inside an extraction), its file position is put back afterwards, so the
// extraction goes on where it was.
std::int32_t read_file_at(std::int32_t handle, std::int64_t file_offset, std::uint32_t buffer,
                          std::uint32_t count);
// Refills the input buffer from the archive; the first byte of the refill,
// or -1 when the read gives nothing.
std::int32_t zip_fill_input();
// Appends n bytes to the output block, never beyond the member's size.
std::uint32_t zip_flush_output(std::uint32_t source, std::uint32_t n);
