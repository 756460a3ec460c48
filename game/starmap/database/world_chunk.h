// The world's chunk of a saved game: the whole database image, with the
// current place and the working settings written into it first.
#pragma once

#include <cstdint>

// Game function: `length` 0 writes the image to `stream` and answers its
// size; otherwise reads a chunk of `length` bytes, which must be the image's
// size, into a block of its own and, when the read succeeded and the bytes
// hold a whole image, makes it the image (outside a load's checking pass)
// with the restored flag set, and takes the current place and the settings
// from it. A failure answers -1 and changes nothing.
std::int32_t world_serialize_chunk(std::uint32_t stream, std::uint32_t length);
