// The globals of the picture blits: the blit clip rectangle with the key
// colour of the clipped draw, and the work area through which the routines
// of one draw hand each other their results, with the step tables of the
// scaled draw. Their values before the first set come from the data image.
#pragma once

#include <cstdint>

#include "game/screen/frame_area.h"
#include "runtime/machine/guest_record.h"

// The clip rectangle (inclusive; the scaled draw treats y max as exclusive)
// and the colour that the clipped draw leaves transparent.
class BlitClip : public GuestRecord {
 public:
  constexpr BlitClip() : GuestRecord(0x5041A8) {}

  GuestField<std::int16_t> x_min() const { return field<std::int16_t>(0); }
  GuestField<std::int16_t> y_min() const { return field<std::int16_t>(2); }
  GuestField<std::int16_t> x_max() const { return field<std::int16_t>(4); }
  GuestField<std::int16_t> y_max() const { return field<std::int16_t>(6); }
  GuestField<std::uint8_t> key_colour() const { return field<std::uint8_t>(8); }

  ClipBox box() const { return {x_min().get(), y_min().get(), x_max().get(), y_max().get()}; }
};

inline constexpr BlitClip kBlitClip;

// Results passed between the routines of one draw; not kept between draws.
class BlitWork : public GuestRecord {
 public:
  constexpr BlitWork() : GuestRecord(0x5041B4) {}

  // Entries of the column step table; it ends where the row step table begins.
  static constexpr std::uint32_t kColumnSteps = 1024;
  // Entries of the row step table: one per visible row, which never exceeds
  // the row-start table's rows.
  static constexpr std::uint32_t kRowSteps = kFrameTableRows;

  // The scaled draw: guest address of the picture's first pixel.
  GuestField<std::uint32_t> scaled_pixels() const { return field<std::uint32_t>(0x00); }
  // The scaled draw: w x scale and h x scale.
  GuestField<std::int32_t> width_product() const { return field<std::int32_t>(0x04); }
  GuestField<std::int32_t> height_product() const { return field<std::int32_t>(0x08); }

  // The clipped draw: offset of the first visible pixel from the first pixel
  // (its low 16 bits), visible width, visible rows and the source row skip.
  GuestField<std::int16_t> clip_offset() const { return field<std::int16_t>(0x18); }
  GuestField<std::int16_t> clip_width() const { return field<std::int16_t>(0x1A); }
  GuestField<std::int16_t> clip_rows() const { return field<std::int16_t>(0x1C); }
  GuestField<std::int16_t> clip_skip() const { return field<std::int16_t>(0x1E); }

  // The scaled draw: the source size, the visible scaled size, the position
  // (x and y, then the frame column and row of the first visible pixel), the
  // anchor, the full scaled size and the scaled columns and rows cut at the
  // left and the top.
  GuestField<std::int16_t> source_width() const { return field<std::int16_t>(0x28); }
  GuestField<std::int16_t> source_height() const { return field<std::int16_t>(0x2A); }
  GuestField<std::int16_t> visible_width() const { return field<std::int16_t>(0x2C); }
  GuestField<std::int16_t> visible_height() const { return field<std::int16_t>(0x2E); }
  GuestField<std::int16_t> first_column() const { return field<std::int16_t>(0x30); }
  GuestField<std::int16_t> first_row() const { return field<std::int16_t>(0x32); }
  GuestField<std::int16_t> anchor_x() const { return field<std::int16_t>(0x34); }
  GuestField<std::int16_t> anchor_y() const { return field<std::int16_t>(0x36); }
  GuestField<std::int16_t> scaled_width() const { return field<std::int16_t>(0x38); }
  GuestField<std::int16_t> scaled_height() const { return field<std::int16_t>(0x3A); }
  GuestField<std::int16_t> cut_columns() const { return field<std::int16_t>(0x3C); }
  GuestField<std::int16_t> cut_rows() const { return field<std::int16_t>(0x3E); }

  // The step tables of 16-bit entries: the source column of each visible
  // column, and the source row of each visible row.
  constexpr std::uint32_t column_steps() const { return address() + 0x40; }
  constexpr std::uint32_t row_steps() const { return column_steps() + 2 * kColumnSteps; }
};

inline constexpr BlitWork kBlitWork;
