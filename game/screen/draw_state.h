// The state that the 2D primitives share: the clip rectangle of the clipped
// operations (inclusive on all sides), the dash lengths of the dashed line
// and the colour word of the line routines. Their values before the first set
// come from the data image.
#pragma once

#include <cstdint>

#include "game/screen/frame_area.h"
#include "runtime/machine/guest_record.h"

class DrawState : public GuestRecord {
 public:
  constexpr DrawState() : GuestRecord(0x559518) {}

  GuestField<std::int16_t> clip_x_min() const { return field<std::int16_t>(0); }
  GuestField<std::int16_t> clip_y_min() const { return field<std::int16_t>(2); }
  GuestField<std::int16_t> clip_x_max() const { return field<std::int16_t>(4); }
  GuestField<std::int16_t> clip_y_max() const { return field<std::int16_t>(6); }
  // Pixels drawn, then pixels skipped, per run of the dashed line.
  GuestField<std::uint8_t> dash_on() const { return field<std::uint8_t>(0x0A); }
  GuestField<std::uint8_t> dash_off() const { return field<std::uint8_t>(0x0C); }
  // The colour byte in all four bytes after a clipped line; pixels take its
  // first byte, the word stores of a horizontal line the whole word.
  GuestField<std::uint32_t> colour() const { return field<std::uint32_t>(0x0E); }
  GuestField<std::uint8_t> colour_byte() const { return field<std::uint8_t>(0x0E); }

  ClipBox clip() const {
    return {clip_x_min().get(), clip_y_min().get(), clip_x_max().get(), clip_y_max().get()};
  }
};

inline constexpr DrawState kDrawState;
