// DEFLATE decoding (RFC 1951) from a memory buffer, the output handed on in
// pieces as it is produced, so that it never needs to be held whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

// Receives the decoded bytes in order, a piece at a time; false stops decoding.
using InflateSink = std::function<bool(std::span<const std::uint8_t> piece)>;

// The decoder's output buffer, which also keeps the last 32 KiB of output for
// back references: the sink gets pieces of at most this many bytes.
inline constexpr std::size_t kInflatePieceBytes = 256u << 10;

// Decodes a raw DEFLATE stream. The result is the number of bytes produced once
// the final block has ended without error; nothing when the data is corrupt,
// ends early, refers back before the start of the output, would produce more
// than `max_output` bytes, or the sink refuses a piece. Bytes after the final
// block are ignored.
std::optional<std::uint64_t> inflate(std::span<const std::uint8_t> in, std::uint64_t max_output,
                                     const InflateSink& sink);
