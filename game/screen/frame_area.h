// The part of guest memory that a drawing routine may write when it finds
// frame rows through the row-start table: columns 0 to pitch - 1 of rows 0 to
// height - 1. The table's entries from the height on are not frame rows and
// are never read. Pictures, runs and lines are cut to this area (and to a
// routine's own clip rectangle) before a byte is written.
#pragma once

#include <algorithm>
#include <cstdint>

#include "game/screen/frame_globals.h"
#include "runtime/machine/guest_memory.h"

// An inclusive rectangle of frame coordinates.
struct ClipBox {
  std::int64_t left, top, right, bottom;
};

inline ClipBox intersect(const ClipBox& a, const ClipBox& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

// A block of `width` x `rows` pixels placed at a frame position, cut to a
// clip box: where its first visible pixel lies, how many of its columns and
// rows were cut at the left and the top, and the visible size.
struct VisibleBlock {
  std::int64_t x, y;
  std::int64_t cut_left, cut_top;
  std::int64_t width, rows;

  bool empty() const { return width <= 0 || rows <= 0; }
};

inline VisibleBlock clip_block(std::int64_t x, std::int64_t y, std::int64_t width,
                               std::int64_t rows, const ClipBox& box) {
  if (width <= 0 || rows <= 0) return {x, y, 0, 0, 0, 0};
  const std::int64_t left = std::max(x, box.left);
  const std::int64_t top = std::max(y, box.top);
  const std::int64_t right = std::min(x + width - 1, box.right);
  const std::int64_t bottom = std::min(y + rows - 1, box.bottom);
  return {left, top, left - x, top - y, right - left + 1, bottom - top + 1};
}

struct FrameArea {
  std::int64_t columns;  // the pitch; 0 when it is not positive
  std::int64_t rows;     // the height, at most the row-start table's rows

  static FrameArea current() {
    return {std::max<std::int64_t>(rds32(kScreenPitch), 0), frame_table_rows()};
  }

  ClipBox box() const { return {0, 0, columns - 1, rows - 1}; }
  bool contains(std::int64_t x, std::int64_t y) const {
    return x >= 0 && x < columns && y >= 0 && y < rows;
  }
};

// The guest address of frame pixel (x, y), for a pixel inside the area.
inline std::uint32_t frame_pixel_address(std::int64_t x, std::int64_t y) {
  return rd32(kRowStartTable + 4 * static_cast<std::uint32_t>(y)) + static_cast<std::uint32_t>(x);
}

// Writes one pixel when the area holds it.
inline void put_frame_pixel(const FrameArea& area, std::int64_t x, std::int64_t y,
                            std::uint8_t colour) {
  if (area.contains(x, y)) wr8(frame_pixel_address(x, y), colour);
}
