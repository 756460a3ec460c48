// Data for the tests and benchmarks of the inflate decoders: bytes that
// compress like text or like a picture, and raw deflate streams that zlib
// makes of them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tests/support/bytes.h"

// A raw DEFLATE stream of the bytes made by zlib (level 0 to 9, and a zlib
// strategy such as Z_DEFAULT_STRATEGY, Z_FIXED, Z_HUFFMAN_ONLY or Z_RLE).
Bytes zlib_deflate(const Bytes& data, int level, int strategy);

Bytes text_like_bytes(std::size_t size, std::uint32_t seed);
Bytes picture_like_bytes(std::size_t size, std::uint32_t seed);
