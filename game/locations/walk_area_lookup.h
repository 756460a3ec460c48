// Questions asked of the walk areas of the current view: which area holds a
// screen point and at what scale a person is drawn there, and moving a point
// into an area or onto the nearest enabled one.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them; a mode is
// the low byte of its word).

// The `AreaEntry` of the area found for (x, y), 0 when none. Mode 0: the
// first enabled area holding the point; mode 1: that, else the last disabled
// one holding it; other modes: that, else the first enabled area (or the
// first area with a flag) holding a point of the squares up to 10 pixels
// around it.
std::uint32_t area_find_at(std::int32_t x, std::int32_t y, std::int8_t mode);
// Writes the area id and the scale (an i32, 2 to 300) of the area found by
// `area_find_at`, each only to a given address, and answers 1; answers 0 and
// writes nothing outside every area. Without a table the id is -1 and the
// scale 256.
std::int32_t locate_walk_area(std::int8_t mode, std::int32_t x, std::int32_t y,
                              std::uint32_t id_address, std::uint32_t scale_address);
// 1 when the point (i32 words at the two addresses) is a vertex of the
// entry's area, or after it was moved to the first inside point of the
// squares up to 10 pixels around it; else 0 with a debug line.
std::int32_t area_snap_point(std::uint32_t x_address, std::uint32_t y_address,
                             std::uint32_t entry);
// The same for the area with `id`; 0 when there is none. Answers in al.
std::uint8_t area_snap_point_by_id(std::uint32_t x_address, std::uint32_t y_address,
                                   std::int32_t id);
// Moves the point onto the nearest edge of an enabled area and into that
// area; the area's entry, or 0 (the point kept) when no enabled area has an
// edge.
std::uint32_t area_nearest_point(std::uint32_t x_address, std::uint32_t y_address);
