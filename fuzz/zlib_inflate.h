// zlib's inflate of a raw deflate stream, the oracle of the inflate targets.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The bytes of the stream when it ends (final block decoded) within `room`
// bytes of output; nothing when zlib finds it corrupt, cut short or longer.
std::optional<std::vector<std::uint8_t>> zlib_inflate_raw(std::span<const std::uint8_t> stream,
                                                          std::size_t room);
