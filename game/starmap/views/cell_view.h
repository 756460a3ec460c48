// The cell view: a close-up of the cursor cell with its map items as pictures
// sorted from far to near, the ship when it is inside, an optional lattice
// with stalks to the cell's floor, and a square around the current place or
// the target marker at the cursor point.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// One picture of the cell view.
class MapMark : public GuestRecord {
 public:
  using GuestRecord::GuestRecord;
  static constexpr std::uint32_t kBytes = 20;

  GuestField<std::uint32_t> picture() const { return field<std::uint32_t>(0); }
  GuestField<std::int16_t> x() const { return field<std::int16_t>(4); }
  GuestField<std::int16_t> y() const { return field<std::int16_t>(6); }
  // The end of the stalk on the cell's floor.
  GuestField<std::int16_t> floor_x() const { return field<std::int16_t>(8); }
  GuestField<std::int16_t> floor_y() const { return field<std::int16_t>(10); }
  // In 1/256 of the picture's size.
  GuestField<std::int16_t> size() const { return field<std::int16_t>(12); }
  // The view distance: larger is farther.
  GuestField<std::int32_t> depth() const { return field<std::int32_t>(16); }
};

// Game functions.
// The order of the marks for the library's qsort: farther first.
std::int32_t compare_marks_by_depth(std::uint32_t a, std::uint32_t b);
// Three small crosses around the cursor point, in the view the cell view set.
void world_draw_target_marker();
void world_draw_cell_view();
