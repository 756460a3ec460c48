/*
 * Rewrites 8-bit pixels in guest memory with two independent loops: one widens bitmap bytes into
 * cursor words, the other changes frame bytes in place. Both check their dimensions before
 * converting anything.
 */
#include "game/screen/pixel_converters.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "game/screen/bitmap.h"
#include "game/screen/frame_globals.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The bitmap value that the cursor does not draw.
constexpr std::uint8_t kTransparentCursorSource = 0x0D;

// Cursor pixels: an AND mask in the low byte, an XOR value in the high byte.
constexpr std::uint16_t kTransparentCursorPixel = 0x00FF;

}  // namespace

void bitmap_to_cursor_pixels(std::uint32_t bitmap, std::uint32_t destination) {
  const Bitmap source(bitmap);
  const std::int32_t width = source.width();
  const std::int32_t height = source.height();
  if (width <= 0 || height <= 0) return;
  // Both factors are positive 16-bit values, so the product fits in 32 signed bits.
  const auto count = static_cast<std::uint32_t>(width * height);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t pixel = rd8(source.pixels() + i);
    // A drawn pixel gets an AND mask of 0: 0x2A becomes 0x2A00.
    wr16(destination + 2 * i, pixel == kTransparentCursorSource ? kTransparentCursorPixel
                                                         : static_cast<std::uint16_t>(pixel << 8));
  }
}

void remap_high_nibbles(std::uint32_t table) {
  const std::int64_t pitch = rds32(kScreenPitch);
  const std::int64_t height = rds32(kScreenHeight);
  if (pitch <= 0 || height <= 0) return;
  const std::uint32_t frame = rd32(kScreenFrame);
  const std::uint32_t frame_size = rd32(kScreenSize);
  const std::uint32_t second_page = frame + frame_size;
  std::uint64_t count =
      std::min<std::uint64_t>(static_cast<std::uint64_t>(pitch * height), frame_size);
  // Bounds both pages' runs, because the loop below uses host pointers instead of rd8 and wr8.
  count =
      std::min({count, guest_length_within(frame, count), guest_length_within(second_page, count)});

  // Copying the table first keeps lookups unaffected by the frame writes; 256 entries cover every
  // index byte.
  std::array<std::uint8_t, 256> nibbles{};
  guest_copy_out(nibbles.data(), table, nibbles.size());
  std::uint8_t* pixel = guest_ptr(frame);
  const std::uint8_t* index = guest_ptr(second_page);
  // Pixel 0x3A with table entry 0x17 becomes 0x7A.
  for (std::uint64_t i = 0; i < count; ++i)
    pixel[i] = static_cast<std::uint8_t>((pixel[i] & 0x0F) | ((nibbles[index[i]] << 4) & 0xF0));
}
