// Small steps that the route search repeats: points of a route, their
// distances and directions through the geometry's game functions, and the
// bytes that carry area ids.
#pragma once

#include <cstdint>

#include "game/binding/game_function.h"
#include "game/locations/route_records.h"
#include "game/locations/screen_geometry.h"

inline ScreenPoint corner_of(const RoutePoint& point) { return {point.x().get(), point.y().get()}; }

// Area ids and direction codes are kept as sign-extended bytes.
inline std::int16_t low_byte(std::int32_t value) {
  return static_cast<std::int8_t>(static_cast<std::uint8_t>(value));
}

inline void set_route_point(const RoutePoint& point, ScreenPoint corner, std::int32_t area_id) {
  point.x().set(corner.x);
  point.y().set(corner.y);
  point.area_id().set(low_byte(area_id));
}

inline std::int32_t route_distance(ScreenPoint a, ScreenPoint b) {
  return static_cast<std::int32_t>(game_call<GameFn::point_distance>(a.x, a.y, b.x, b.y));
}

// The direction code of the leg from a to b, as a route point keeps it.
inline std::int16_t route_heading(ScreenPoint a, ScreenPoint b) {
  return low_byte(static_cast<std::int32_t>(game_call<GameFn::heading_lookup>(a.x, a.y, b.x, b.y)));
}

// Where the segments a1-a2 and b1-b2 cross; -1, -1 when they do not.
inline ScreenPoint segment_crossing(ScreenPoint a1, ScreenPoint a2, ScreenPoint b1,
                                    ScreenPoint b2) {
  GuestFrame crossing(8);
  game_call<GameFn::segment_intersection>(a1.x, a1.y, a2.x, a2.y, b1.x, b1.y, b2.x, b2.y,
                                          crossing.address(), crossing.address() + 4);
  return {rds32(crossing.address()), rds32(crossing.address() + 4)};
}
