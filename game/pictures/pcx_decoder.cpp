#include "game/pictures/pcx_decoder.h"

#include <algorithm>
#include <cstring>

#include "game/binding/game_function.h"
#include "game/pictures/decoded_image.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint8_t kManufacturer = 10;
constexpr std::uint8_t kVersion = 5;
constexpr std::uint32_t kXmin = 4, kYmin = 6, kXmax = 8, kYmax = 10, kHeaderBytesPerLine = 66;
constexpr std::int32_t kPaletteMarker = 12;
constexpr std::int32_t kPaletteBytes = 768;
constexpr std::uint16_t kBitsPerPixel = 8;
constexpr std::int32_t kRun = 0xC0;
constexpr std::int32_t kRunLength = 0x3F;
// Room behind a row for a run that crosses its end.
constexpr std::uint32_t kRowSlack = 64;

std::uint32_t allocate(std::uint32_t bytes) { return game_call<GameFn::picture_alloc>(bytes); }


// The palette from the last 769 bytes of the member: its marker, then 768
// bytes. kPcxDecoded with the palette in the record, or the failure.
std::uint32_t read_palette(std::uint32_t image) {
  picture_seek(-(kPaletteBytes + 1), kSeekEnd);
  const std::uint32_t palette = allocate(kPaletteBytes);
  wr32(image + kImagePalette, palette);
  if (palette == 0) return kPcxNoMemory;
  // Only a palette of which nothing is read fails; a failed read keeps what
  // was read.
  if (picture_next_byte() == kPaletteMarker && picture_read_bytes(palette, kPaletteBytes) != 0)
    return kPcxDecoded;
  free_image_field(image, kImagePalette);
  return kPcxBadFile;
}

// Each row decoded into the row buffer; its first `width` bytes kept.
void read_rows(std::uint32_t pixels, std::uint32_t row_buffer, std::uint32_t width,
               std::uint32_t height) {
  for (std::uint32_t row = 0; row < height; ++row) {
    game_call<GameFn::pcx_read_row>(row_buffer);
    std::memcpy(guest_ptr(pixels + row * width), guest_ptr(row_buffer), width);
  }
}

}  // namespace

std::uint32_t picture_decode_pcx(std::uint32_t image) {
  if (picture_read_bytes(kPcxHeader, kPcxHeaderBytes) < static_cast<std::int32_t>(kPcxHeaderBytes))
    return kPcxBadFile;
  if (rd8(kPcxHeader) != kManufacturer || rd8(kPcxHeader + 1) != kVersion) return kPcxBadFile;
  wr16(image + kImageBits, kBitsPerPixel);
  if (const std::uint32_t status = read_palette(image); status != kPcxDecoded) return status;

  picture_seek(static_cast<std::int32_t>(kPcxHeaderBytes), kSeekSet);
  wr16(kPcxBytesPerLine, rd16(kPcxHeader + kHeaderBytesPerLine));
  // The offsets Xmin and Ymin are dropped.
  const auto width =
      static_cast<std::int16_t>(rds16(kPcxHeader + kXmax) - rds16(kPcxHeader + kXmin) + 1);
  const auto height =
      static_cast<std::int16_t>(rds16(kPcxHeader + kYmax) - rds16(kPcxHeader + kYmin) + 1);
  wr16(image + kImageWidth, static_cast<std::uint16_t>(width));
  wr16(image + kImageHeight, static_cast<std::uint16_t>(height));

  const std::uint64_t pixel_bytes =
      width > 0 && height > 0 ? std::uint64_t(width) * std::uint64_t(height) : 0;
  const std::uint32_t pixels =
      pixel_block_allowed(pixel_bytes) ? allocate(static_cast<std::uint32_t>(pixel_bytes)) : 0;
  wr32(image + kImagePixels, pixels);
  // A row may decode to more than the width: its bytes per line and a run
  // across its end.
  const auto row_bytes =
      static_cast<std::uint32_t>(std::max<std::int32_t>(rds16(kPcxBytesPerLine), width) +
                                 static_cast<std::int32_t>(kRowSlack));
  const std::uint32_t row_buffer = pixels != 0 ? allocate(row_bytes) : 0;
  if (row_buffer == 0) {
    free_image_field(image, kImagePixels);
    free_image_field(image, kImagePalette);
    return kPcxNoMemory;
  }
  read_rows(pixels, row_buffer, static_cast<std::uint32_t>(width),
            static_cast<std::uint32_t>(height));
  game_call<GameFn::picture_free>(row_buffer);
  return kPcxDecoded;
}

void pcx_read_row(std::uint32_t destination) {
  const std::int32_t bytes_per_line = rds16(kPcxBytesPerLine);
  std::int32_t n = 0;
  const auto store = [&](std::int32_t value) {
    wr8(destination + static_cast<std::uint32_t>(n++), static_cast<std::uint8_t>(value));
  };
  do {
    const std::int32_t c = picture_next_byte();
    if (c < 0) return;
    if ((c & kRun) == kRun) {
      const std::int32_t value = picture_next_byte();
      if (value < 0) return;
      for (std::int32_t i = 0; i < (c & kRunLength); ++i) store(value);
    } else {
      store(c);
    }
  } while (n < bytes_per_line);
}
