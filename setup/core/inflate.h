// DEFLATE decoding (RFC 1951) from one memory buffer into another of known size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// Decodes a raw DEFLATE stream into `out`. The result is the number of bytes
// produced once the final block has ended without error; nothing when the data
// is corrupt, ends early, or would write beyond `out` or refer back before its
// start. Bytes after the final block are ignored.
std::optional<std::size_t> inflate(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);
