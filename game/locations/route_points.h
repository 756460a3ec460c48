// Adding points to the route that the search builds, with detours around the
// objects that stand across a leg.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them). `count` is
// the guest address of the route's i32 point count; `buffer` holds the
// route's `RoutePoint`s.

// Appends (x, y) in area `area_id`, after the detours its leg needs, and sets
// the headings of the new legs; how many points it appended. A point equal
// to the last one (of a route of 2 points or more) only takes the area id.
// A full buffer takes no further point.
std::int32_t route_add_point(std::uint32_t buffer, std::uint32_t count, std::int32_t x,
                             std::int32_t y, std::int32_t area_id, std::int32_t object_id);
// Appends a point beside each standing object (other than the walker and
// the walking ones) whose base line the leg from the last point to (x, y)
// crosses, nearest crossing first; how many it appended. The area id behind
// `area_id_address` becomes that of the last detour.
std::int32_t route_add_detours(std::uint32_t buffer, std::uint32_t count, std::int32_t x,
                               std::int32_t y, std::uint32_t area_id_address,
                               std::int32_t object_id);
// The area id of the last point of the sprite's route.
std::int32_t sprite_get_area(std::uint32_t sprite);
