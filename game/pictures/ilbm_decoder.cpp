#include "game/pictures/ilbm_decoder.h"

#include <cstring>
#include <limits>
#include <optional>

#include "game/binding/game_function.h"
#include "game/pictures/decoded_image.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int32_t kFormHeaderBytes = 12;  // FORM, size, type
constexpr std::uint32_t kFormType = 8;
constexpr std::int32_t kWordBytes = 4;
constexpr std::int32_t kLargestPlanes = 8;
constexpr std::uint8_t kWithMaskPlane = 1;  // masking: a mask plane follows each row's planes
// The display-mode chunk, and the modes in which a pixel value is no index
// into the colour map: hold-and-modify (the top two planes say which colour
// component the low planes change) and extra half-brite (the top plane
// halves the colour of the low planes).
constexpr std::uint32_t kDisplayModeId = 0x474D4143;  // "CAMG" as it lies in memory
constexpr std::uint32_t kHoldAndModify = 0x800;
constexpr std::uint32_t kExtraHalfBrite = 0x80;

std::uint32_t big_endian_at(std::uint32_t address) { return __builtin_bswap32(rd32(address)); }

bool same_id(std::uint32_t a, std::uint32_t b) { return rd32(a) == rd32(b); }

// The next big-endian 32-bit word of the stream into `word`; false when the
// member ends first.
bool read_four_bytes(std::uint32_t word) { return picture_read_bytes(word, kWordBytes) == kWordBytes; }

// Walks the chunks from the first one after the FORM header to the one whose
// identifier reads as `id` (its four bytes as a little-endian word): its
// size, or none when the member ends first. Each step reads with an empty
// buffer, so a relative seek is exact.
std::optional<std::uint32_t> find_chunk(std::uint32_t id) {
  GuestFrame frame(2 * kWordBytes);
  const std::uint32_t chunk_id = frame.address();
  const std::uint32_t chunk_size = chunk_id + kWordBytes;
  picture_seek(kFormHeaderBytes, kSeekSet);
  for (;;) {
    if (!read_four_bytes(chunk_id) || !read_four_bytes(chunk_size)) return std::nullopt;
    const std::uint32_t size = big_endian_at(chunk_size);
    if (rd32(chunk_id) == id) return size;
    // Chunks are padded to an even length. No member reaches past 2 GB.
    const std::uint64_t skipped = std::uint64_t{size} + (size & 1);
    if (skipped > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
      return std::nullopt;
    picture_seek(static_cast<std::int32_t>(skipped), kSeekCurrent);
  }
}

// Whether the picture's display mode makes pixel values that are no colour
// indices. A picture without the chunk has none.
bool pixels_are_no_colour_indices() {
  const std::optional<std::uint32_t> size = find_chunk(kDisplayModeId);
  if (!size || *size < kWordBytes) return false;
  GuestFrame frame(kWordBytes);
  if (!read_four_bytes(frame.address())) return false;
  return (big_endian_at(frame.address()) & (kHoldAndModify | kExtraHalfBrite)) != 0;
}

// A copy of the chunk's `size` bytes from the stream; 0 when it cannot be
// allocated. A short chunk leaves the rest of the copy zero.
std::uint32_t copy_chunk(std::uint32_t size) {
  const std::uint32_t copy = game_call<GameFn::picture_alloc>(size);
  if (copy != 0) picture_read_bytes(copy, static_cast<std::int32_t>(size));
  return copy;
}

void swap_word(std::uint32_t address) { wr16(address, __builtin_bswap16(rd16(address))); }

void free_decode_block(std::uint32_t block) { game_call<GameFn::picture_free>(block); }

}  // namespace

std::uint32_t picture_decode_ilbm(std::uint32_t image) {
  const std::uint32_t header = game_call<GameFn::ilbm_read_bmhd>();
  wr32(kIlbmHeader, header);
  if (header == 0) return kIlbmFailed;
  wr16(image + kImageWidth, rd16(header + kBmhdWidth));
  wr16(image + kImageHeight, rd16(header + kBmhdHeight));
  wr16(image + kImageBits, static_cast<std::uint16_t>(rds8(header + kBmhdPlanes)));
  // Copied as it lies in memory: the file's big-endian bytes.
  wr16(image + kImageBackground, rd16(header + kBmhdTransparent));

  const std::uint32_t colour_map = game_call<GameFn::ilbm_read_cmap>();
  wr32(kIlbmColourMap, colour_map);
  if (colour_map == 0) {
    free_decode_block(header);
    return kIlbmFailed;
  }
  wr32(image + kImagePalette, colour_map);

  const std::uint32_t pixels = game_call<GameFn::ilbm_read_body>();
  wr32(kIlbmPixels, pixels);
  free_decode_block(header);
  if (pixels == 0) {
    free_image_field(image, kImagePalette);
    return kIlbmFailed;
  }
  wr32(image + kImagePixels, pixels);
  return kIlbmDecoded;
}

std::uint32_t ilbm_read_bmhd() {
  GuestFrame frame(kFormHeaderBytes);
  const std::uint32_t form = frame.address();
  picture_seek(0, kSeekSet);
  // The FORM identifier and size are not checked.
  if (picture_read_bytes(form, kFormHeaderBytes) != kFormHeaderBytes) return 0;
  wr16(kIlbmChunky, same_id(form + kFormType, kIlbmChunkyType) ? 1 : 0);
  // BMHD must be the first chunk.
  if (!read_four_bytes(form) || !same_id(form, kIlbmHeaderId) || !read_four_bytes(form)) return 0;
  const std::uint32_t size = big_endian_at(form);
  if (size < kBmhdBytes) return 0;  // its fields would lie past the copy
  const std::uint32_t header = copy_chunk(size);
  if (header == 0) return 0;
  swap_word(header + kBmhdWidth);
  swap_word(header + kBmhdHeight);
  return header;
}

std::uint32_t ilbm_read_cmap() {
  const std::optional<std::uint32_t> size = find_chunk(rd32(kIlbmColourMapId));
  return size ? copy_chunk(*size) : 0;
}

std::uint32_t ilbm_read_body() {
  if (pixels_are_no_colour_indices() || !find_chunk(rd32(kIlbmBodyId))) return 0;
  const std::uint32_t header = rd32(kIlbmHeader);
  const std::int32_t planes = rds8(header + kBmhdPlanes);
  if (planes < 1 || planes > kLargestPlanes) return 0;
  const std::uint32_t width = rd16(header + kBmhdWidth);
  const std::uint32_t height = rd16(header + kBmhdHeight);
  const bool masked = rd8(header + kBmhdMasking) == kWithMaskPlane;
  const bool chunky = rds16(kIlbmChunky) != 0;

  const std::uint32_t plane_bytes = (width + 7) / 8;
  const std::uint32_t file_row =
      plane_bytes * static_cast<std::uint32_t>(planes + (masked ? 1 : 0));
  // A row of 1 to 4 planes is as long as the conversion writes it; 5 to 8
  // planes keep rows of the width rounded up to a multiple of 8.
  const std::uint32_t output_row = planes <= 4 ? width : plane_bytes * 8;
  // Rows are collected in the line buffer; a chunky row is copied from it.
  if (file_row > kLineBufferBytes || (chunky && output_row > kLineBufferBytes)) return 0;
  const std::uint64_t pixel_bytes = std::uint64_t{output_row} * height;
  if (!pixel_block_allowed(pixel_bytes)) return 0;
  const std::uint32_t pixels =
      game_call<GameFn::picture_alloc>(static_cast<std::uint32_t>(pixel_bytes));
  if (pixels == 0) return 0;

  std::uint32_t output = pixels;
  for (std::uint32_t row = 0; row < height; ++row, output += output_row) {
    game_call<GameFn::ilbm_read_row>(kLineBuffer, file_row);
    if (chunky)
      std::memcpy(guest_ptr(output), guest_ptr(kLineBuffer), output_row);
    else
      game_call<GameFn::ilbm_planar_to_chunky>(kLineBuffer, output);
  }
  return pixels;
}
