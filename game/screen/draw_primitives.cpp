/*
 * Draws pixels, straight lines and a small marker into the frame, and stores drawing settings. Two
 * limits apply: the single pixel and the marker obey the clip rectangle in kDrawState, while the
 * two line routines are cut only to the frame area. Colours come in as arguments and only their
 * low byte counts; the stored draw colour is not used by these routines.
 */
#include "game/screen/draw_primitives.h"

#include "game/screen/draw_state.h"
#include "game/screen/frame_area.h"
#include "game/screen/guest_runs.h"
#include "runtime/machine/cpu_state.h"
#include "runtime/machine/guest_memory.h"

namespace {

// Coordinates count by their low 16 bits: 0xFFFF is -1 here, but 65535 in low_unsigned.
std::int64_t low_signed(std::uint32_t value) { return static_cast<std::int16_t>(value); }
std::int64_t low_unsigned(std::uint32_t value) { return value & 0xFFFF; }

bool clip_holds(const ClipBox& clip, std::int64_t x, std::int64_t y) {
  return x >= clip.left && x <= clip.right && y >= clip.top && y <= clip.bottom;
}

}  // namespace

// The four values lie 4 bytes apart and only the low half of each is kept, yet the result is the
// whole fourth value.
std::uint32_t set_clip_rect(std::uint32_t values) {
  kDrawState.clip_x_min().set(rds16(values));
  kDrawState.clip_y_min().set(rds16(values + 4));
  kDrawState.clip_x_max().set(rds16(values + 8));
  kDrawState.clip_y_max().set(rds16(values + 12));
  return rd32(values + 12);
}

void put_pixel_clipped(std::uint32_t x, std::uint32_t y, std::uint32_t colour) {
  const std::int64_t column = low_signed(x);
  const std::int64_t row = low_signed(y);
  if (clip_holds(kDrawState.clip(), column, row))
    put_frame_pixel(FrameArea::current(), column, row, low_byte(colour));
}

void draw_vline(std::uint32_t x, std::uint32_t y1, std::uint32_t y2, std::uint32_t colour) {
  // Both ends count, so rows 10 to 12 make 3. The 1 is added before the cut to 16 bits, so a
  // difference of 32767 turns into -32768.
  const auto rows = static_cast<std::int16_t>(y2 - y1 + 1);
  const VisibleBlock block = clip_block(low_unsigned(x), static_cast<std::int32_t>(y1), 1, rows,
                                        FrameArea::current().box());
  if (block.empty()) return;
  for (std::int64_t row = 0; row < block.rows; ++row)
    wr8(frame_pixel_address(block.x, block.y + row), low_byte(colour));
}

void fill_hspan(std::uint32_t y, std::uint32_t x1, std::uint32_t x2, std::uint32_t colour) {
  // Here the 1 is added after the cut, in 64 bits, so a difference of 32767 gives 32768 pixels.
  const std::int64_t pixels = std::int64_t{static_cast<std::int16_t>(x2 - x1)} + 1;
  const VisibleBlock block =
      clip_block(low_unsigned(x1), low_unsigned(y), pixels, 1, FrameArea::current().box());
  if (block.empty()) return;
  fill_guest_run(frame_pixel_address(block.x, block.y), low_byte(colour),
                 static_cast<std::uint64_t>(block.width));
}

void set_draw_colour(std::uint32_t colour) { kDrawState.colour_byte().set(low_byte(colour)); }

void set_dash_pattern(std::uint32_t on, std::uint32_t off) {
  kDrawState.dash_on().set(low_byte(on));
  kDrawState.dash_off().set(low_byte(off));
}

void draw_plus_marker(std::uint32_t x, std::uint32_t y, std::uint32_t centre, std::uint32_t arm) {
  const std::int64_t column = low_signed(x);
  const std::int64_t row = low_signed(y);
  const ClipBox clip = kDrawState.clip();
  // The marker is drawn whole or not at all. Two opposite corners inside the rectangle put the
  // full 3 by 3 square inside; with a left limit of 0, a marker at x = 0 is dropped because its
  // arm would be at -1.
  if (!clip_holds(clip, column - 1, row - 1) || !clip_holds(clip, column + 1, row + 1)) return;
  const FrameArea area = FrameArea::current();
  put_frame_pixel(area, column, row, low_byte(centre));
  put_frame_pixel(area, column, row - 1, low_byte(arm));
  put_frame_pixel(area, column - 1, row, low_byte(arm));
  put_frame_pixel(area, column + 1, row, low_byte(arm));
  put_frame_pixel(area, column, row + 1, low_byte(arm));
}
