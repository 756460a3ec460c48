/*
 * Builds the bitmaps the cursor tests load and the pixels they expect to find. A patterned bitmap
 * goes into one of the two sets, a set is laid out as resource bytes, and the conversion reads
 * such bytes back from guest memory. The conversion and the expectations share one colour rule, so
 * a change to it moves both together.
 */
#include "tests/game/locations/cursor_resources.h"

#include <algorithm>

#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::uint8_t kTransparentColour = 13;
constexpr std::uint32_t kBitmapHeaderBytes = 4;

}  // namespace

CursorBitmap patterned_bitmap(std::uint16_t width, std::uint16_t height, std::uint8_t first) {
  CursorBitmap bitmap{width, height, Bytes(std::size_t{width} * height)};
  for (std::size_t i = 0; i < bitmap.pixels.size(); ++i) {
    // Indices 3, 10, 17 and so on are transparent. The sum wraps at 256, so other pixels may land
    // on 13 as well: first = 130 at i = 139 gives 269 - 256 = 13.
    bitmap.pixels[i] = i % 7 == 3 ? kTransparentColour : static_cast<std::uint8_t>(first + i % 200);
  }
  return bitmap;
}

Bytes cursor_resource(const std::vector<CursorBitmap>& bitmaps, std::uint32_t step) {
  Bytes bytes(bitmaps.size() * step);
  for (std::size_t i = 0; i < bitmaps.size(); ++i) {
    const CursorBitmap& bitmap = bitmaps[i];
    const auto at = bytes.begin() + static_cast<std::ptrdiff_t>(i * step);
    // Width and height are stored low byte first, as rd16 reads them back.
    at[0] = static_cast<std::uint8_t>(bitmap.width);
    at[1] = static_cast<std::uint8_t>(bitmap.width >> 8);
    at[2] = static_cast<std::uint8_t>(bitmap.height);
    at[3] = static_cast<std::uint8_t>(bitmap.height >> 8);
    // A bitmap too large for its step is cut off, while its header keeps the full size: 24 by 36
    // is 864 pixels, but a step of 855 stores 851. That is how the tests make damaged records
    // without disturbing the next one. The step must be at least the header's 4 bytes.
    const std::size_t room = std::min<std::size_t>(bitmap.pixels.size(), step - kBitmapHeaderBytes);
    std::copy_n(bitmap.pixels.begin(), room, at + kBitmapHeaderBytes);
  }
  return bytes;
}

std::vector<CursorBitmap> pointer_set_bitmaps() {
  std::vector<CursorBitmap> bitmaps;
  for (std::uint32_t i = 0; i < kPointerBitmaps; ++i)
    bitmaps.push_back(patterned_bitmap(23, 37, static_cast<std::uint8_t>(20 + 10 * i)));
  return bitmaps;
}

std::vector<CursorBitmap> busy_set_bitmaps() {
  std::vector<CursorBitmap> bitmaps;
  for (std::uint32_t i = 0; i < kBusyBitmaps; ++i)
    bitmaps.push_back(patterned_bitmap(32, 32, static_cast<std::uint8_t>(30 + 10 * i)));
  return bitmaps;
}

std::uint16_t cursor_pixel(std::uint8_t colour) {
  return colour == kTransparentColour ? 0x00FF : static_cast<std::uint16_t>(colour << 8);
}

void convert_bitmap_to_cursor_pixels(std::uint32_t bitmap, std::uint32_t pixels) {
  const std::uint32_t count = std::uint32_t{rd16(bitmap)} * rd16(bitmap + 2);
  for (std::uint32_t i = 0; i < count; ++i)
    wr16(pixels + 2 * i, cursor_pixel(rd8(bitmap + kBitmapHeaderBytes + i)));
}
