// What the picture decoders share: the record they fill for their caller, the
// work areas in guest memory and the largest picture they take.
#pragma once

#include <cstdint>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"

// DecodedImage, the caller's memory.
inline constexpr std::uint32_t kImageWidth = 0;       // i16
inline constexpr std::uint32_t kImageHeight = 2;      // i16
inline constexpr std::uint32_t kImageBits = 4;        // i16: bits per pixel
inline constexpr std::uint32_t kImageFlags = 6;       // i16: a GIF image's packed byte
inline constexpr std::uint32_t kImageBackground = 8;  // i16
inline constexpr std::uint32_t kImagePalette = 12;    // u32: RGB triples as stored, 0 when none
inline constexpr std::uint32_t kImagePixels = 16;     // u32: one colour index a byte, rows top down
inline constexpr std::uint32_t kDecodedImageBytes = 20;

// One row of a file is collected here before it is stored in the pixels.
inline constexpr std::uint32_t kLineBuffer = 0x637174;
inline constexpr std::uint32_t kLineBufferBytes = 4096;

// The most pixel bytes a decoder allocates: 16 MB, far above any picture the
// game shows; a file that claims more (or none) is refused.
inline constexpr std::uint64_t kLargestPixelBlock = 16u << 20;

inline bool pixel_block_allowed(std::uint64_t bytes) {
  return bytes != 0 && bytes <= kLargestPixelBlock;
}

// Frees the block that a field of the record names (`picture_free`, nothing
// for 0) and clears the field, so that the record names no freed block.
inline void free_image_field(std::uint32_t image, std::uint32_t field) {
  game_call<GameFn::picture_free>(rd32(image + field));
  wr32(image + field, 0);
}
