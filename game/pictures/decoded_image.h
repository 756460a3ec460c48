// What the picture decoders share: the record they fill for their caller, the
// work areas in guest memory and the largest picture they take.
#pragma once

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/crt/files.h"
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

// The picture stream as the decoders read it: the next byte (below 0 at the
// end), `n` bytes into guest memory (the count read), and a seek from one of
// the library's origins (kSeekSet, kSeekCurrent, kSeekEnd).
inline std::int32_t picture_next_byte() {
  return static_cast<std::int32_t>(game_call<GameFn::picture_stream_getc>());
}

inline std::int32_t picture_read_bytes(std::uint32_t destination, std::int32_t n) {
  return static_cast<std::int32_t>(game_call<GameFn::picture_stream_read>(destination, n));
}

inline void picture_seek(std::int32_t offset, std::uint32_t origin) {
  game_call<GameFn::picture_stream_seek>(offset, static_cast<std::int32_t>(origin));
}

// Frees the block that a field of the record names (`picture_free`, nothing
// for 0) and clears the field, so that the record names no freed block.
inline void free_image_field(std::uint32_t image, std::uint32_t field) {
  game_call<GameFn::picture_free>(rd32(image + field));
  wr32(image + field, 0);
}
