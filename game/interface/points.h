// The game's small point type, `Point2D`, with its accessor routines, and the
// accessors of a sprite's position and of a loaded bundle's item count that
// live beside them. The 16-bit getters answer in ax; the high half of eax is
// the high half of their argument, and callers read ax only.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// `Point2D` (4 bytes, the caller's memory).
class Point2D : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 4;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int16_t> x() const { return field<std::int16_t>(0); }
  constexpr GuestField<std::int16_t> y() const { return field<std::int16_t>(2); }
};

// The point's constructor: x = y = 0; answers the point.
std::uint32_t point_clear(std::uint32_t point);
// The point's destructor: nothing to undo; answers the point.
std::uint32_t point_destroy(std::uint32_t point, std::uint32_t flags);
// Copies x and y of `source` into `destination`; answers the destination.
std::uint32_t point_assign(std::uint32_t destination, std::uint32_t source);
void point_set_x(std::uint32_t point, std::uint32_t x);
void point_set_y(std::uint32_t point, std::uint32_t y);
std::uint32_t point_get_x(std::uint32_t point);
std::uint32_t point_get_y(std::uint32_t point);

// The sprite's position word at +80 / +82, sign-extended.
std::int32_t sprite_get_x(std::uint32_t sprite);
std::int32_t sprite_get_y(std::uint32_t sprite);

// The item count of a loaded `ResourceBundle`, in ax.
std::uint32_t indexed_resource_count(std::uint32_t bundle);
