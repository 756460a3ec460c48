// Whether a ship and its target are on a collision course: cheap rejections
// by state, distance and speed, then proximity tests on the current and
// the predicted positions with limits that grow with speed and size.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// 1 when `ship` and `target` (ShipRecords) are on a collision course.
std::uint8_t ship_on_collision_course(std::uint32_t ship, std::uint32_t target);
// 1 when the points `p` and `q` (three floats each) are strictly closer
// than `limit`.
std::uint8_t points_closer_than(std::uint32_t p, std::uint32_t q, float limit);
