// The oblique projection of the scanner cube: where a world point shows on
// the scanner, seen from the player's position of the last grid drawing,
// and whether a ship mark or a single pixel there lies on the display.
#pragma once

#include <cstdint>
#include <optional>

#include "game/records/vector_records.h"

struct ScannerPoint {
  std::int32_t x, y;
  // The point below it on the cube's floor.
  std::int32_t floor_y;
};

// The point's place on the display; none when it lies outside the cube (a
// component exactly half the range away is inside).
std::optional<ScannerPoint> scanner_project(const Vec3fValue& world);

// A mark of half size `half_size` at the point, with its stalk down to the
// floor, fits the display.
bool scanner_mark_on_display(const ScannerPoint& point, std::int32_t half_size);
// A single pixel at the point fits the display, which keeps a mark's height
// free at its foot.
bool scanner_pixel_on_display(const ScannerPoint& point, std::int32_t half_size);
