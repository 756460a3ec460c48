#include "game/screen/planar_blits.h"

#include <algorithm>

#include "game/screen/bitmap.h"
#include "game/screen/frame_area.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int64_t kPlanes = 4;

// Rounds the quotient towards minus infinity, for a positive divisor.
std::int64_t floor_divide(std::int64_t value, std::int64_t divisor) {
  return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

// Calls move(frame_address, block_address) for each pixel of the w x h
// rectangle at (x, y) that lies in the frame, with its byte in the planar
// block at `block`.
template <typename Move>
void for_each_planar_pixel(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height,
                           std::uint32_t block, Move move) {
  if (width <= 0 || height <= 0) return;
  const FrameArea area = FrameArea::current();
  const VisibleBlock rows = clip_block(x, y, width, height, area.box());
  std::uint32_t plane_start = block;
  for (std::int64_t plane = 0; plane < kPlanes; ++plane) {
    const std::int64_t row_bytes = (width + 3 - plane) / kPlanes;
    // Byte j of a row is column x + plane + 4j.
    const std::int64_t first_column = x + plane;
    const std::int64_t first = std::max<std::int64_t>(0, -floor_divide(first_column, kPlanes));
    const std::int64_t last =
        std::min(row_bytes - 1, floor_divide(area.columns - 1 - first_column, kPlanes));
    for (std::int64_t row = 0; row < rows.rows; ++row) {
      const std::int64_t in_block = (rows.cut_top + row) * row_bytes;
      for (std::int64_t j = first; j <= last; ++j)
        move(frame_pixel_address(first_column + kPlanes * j, rows.y + row),
             plane_start + static_cast<std::uint32_t>(in_block + j));
    }
    plane_start += static_cast<std::uint32_t>(row_bytes * height);
  }
}

}  // namespace

void grab_planar_rect(std::int16_t x, std::int16_t y, std::int16_t w, std::int16_t h,
                      std::uint32_t destination) {
  for_each_planar_pixel(x, y, w, h, destination,
                        [](std::uint32_t frame, std::uint32_t block) { wr8(block, rd8(frame)); });
}

void draw_planar_picture(std::int16_t x, std::int16_t y, std::uint32_t picture) {
  const Bitmap planar(picture);
  for_each_planar_pixel(x, y, planar.width(), planar.height(), planar.pixels(),
                        [](std::uint32_t frame, std::uint32_t block) { wr8(frame, rd8(block)); });
}
