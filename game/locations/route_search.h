// The search of a walking route through the walk areas of the current view:
// a depth-first walk over the areas' door links that tries every route
// visiting no area twice, keeps the shortest one that reaches the target's
// area and, when none does, the one that ends nearest to the target.
#pragma once

#include <cstdint>

// Game functions (arguments and results as the guest sees them).

// Fills the caller's buffer of `RoutePoint`s (room for 64) and the i32 point
// count at `count` with the route of `object` (an `ObjectRecord`) from
// (x1, y1) to (x2, y2); the count is 0 when there is none.
void route_search(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                  std::uint32_t count, std::uint32_t output, std::uint32_t object);
// One step of the search from the area of entry `from` toward the area of
// entry `goal` (0: the target is in no area) with the route so far in
// `buffer`: 1 after it evaluated a route to the target, else 0.
std::int32_t route_search_from(std::uint32_t from, std::uint32_t goal, std::int32_t depth,
                               std::uint32_t count, std::uint32_t buffer, std::int32_t x2,
                               std::int32_t y2, std::int32_t object_id);
