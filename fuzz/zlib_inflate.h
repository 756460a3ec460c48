// zlib's inflate of a raw deflate stream, the oracle of the inflate targets.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct ZlibInflation {
  // The stream's bytes when it ends (final block decoded) within the room;
  // nothing when zlib finds it corrupt, cut short or longer.
  std::optional<std::vector<std::uint8_t>> bytes;
  std::string error;  // zlib's message for a corrupt stream, else empty
};

ZlibInflation zlib_inflate_raw(std::span<const std::uint8_t> stream, std::size_t room);
