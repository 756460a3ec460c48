// The rows of an ILBM BODY: reading one file row, raw or ByteRun1-packed,
// and turning a row of bit planes into one byte a pixel.
#include "game/binding/game_function.h"
#include "game/pictures/decoded_image.h"
#include "game/pictures/ilbm_decoder.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int32_t kLiteralRunLast = 127;  // control bytes 0..127: c + 1 bytes follow
constexpr std::int32_t kNoOperation = 128;     // 0x80: nothing
constexpr std::int32_t kRepeatBase = 257;      // 0x81..0xFF: the next byte 257 - c times

// ByteRun1 into `destination` until `count` bytes are decoded; what a run
// would write past them is dropped. The row ends early with the stream.
void read_packed_row(std::uint32_t destination, std::int32_t count) {
  std::int32_t n = 0;
  const auto store = [&](std::int32_t value) {
    if (n < count)
      wr8(destination + static_cast<std::uint32_t>(n), static_cast<std::uint8_t>(value));
    ++n;
  };
  do {
    const std::int32_t control = picture_next_byte();
    if (control < 0) return;
    if (control <= kLiteralRunLast) {
      for (std::int32_t i = 0; i <= control; ++i) {
        const std::int32_t value = picture_next_byte();
        if (value < 0) return;
        store(value);
      }
    } else if (control != kNoOperation) {
      const std::int32_t value = picture_next_byte();
      if (value < 0) return;
      for (std::int32_t i = 0; i < kRepeatBase - control; ++i) store(value);
    }
  } while (n < count);
}

}  // namespace

void ilbm_read_row(std::uint32_t destination, std::uint32_t count) {
  const std::int32_t bytes = static_cast<std::int16_t>(count);
  if (rd8(rd32(kIlbmHeader) + kBmhdCompression) == 0)
    picture_read_bytes(destination, bytes);
  else
    read_packed_row(destination, bytes);
}

void ilbm_planar_to_chunky(std::uint32_t source, std::uint32_t destination) {
  const std::uint32_t header = rd32(kIlbmHeader);
  const std::uint32_t width = rd16(header + kBmhdWidth);
  const std::int32_t planes = rds8(header + kBmhdPlanes);
  const std::uint32_t plane_bytes = width / 8 + (width % 8 != 0 ? 1 : 0);
  for (std::uint32_t x = 0; x < width; ++x) {
    const std::uint8_t pixel_mask = rd8(kIlbmPixelMasks + (x & 7));
    std::uint8_t pixel = 0;
    for (std::int32_t plane = 0; plane < planes; ++plane) {
      const auto p = static_cast<std::uint32_t>(plane);
      if ((rd8(source + p * plane_bytes + x / 8) & pixel_mask) != 0)
        pixel |= rd8(kIlbmPlaneBits + p);
    }
    wr8(destination + x, pixel);
  }
}
