// The records of a route search: `RoutePoint`, the buffers of points, and the
// globals that one search keeps while it runs.
#pragma once

#include <cstdint>

#include "runtime/machine/guest_record.h"

// `RoutePoint`: a corner of a route, with the direction code of the leg that
// ends there (the first point of a route has kFirstHeading) and the id of
// the area it lies in; the scale is filled in by the sprite that walks it.
class RoutePoint : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = 16;
  static constexpr std::int16_t kFirstHeading = 6;
  using GuestRecord::GuestRecord;

  constexpr GuestField<std::int32_t> x() const { return field<std::int32_t>(0); }
  constexpr GuestField<std::int32_t> y() const { return field<std::int32_t>(4); }
  constexpr GuestField<std::int16_t> heading() const { return field<std::int16_t>(8); }
  // A sign-extended byte.
  constexpr GuestField<std::int16_t> area_id() const { return field<std::int16_t>(12); }
  constexpr GuestField<std::int16_t> scale() const { return field<std::int16_t>(14); }
};

// A buffer of route points.
inline constexpr std::uint32_t kRouteBufferPoints = 64;
inline constexpr std::uint32_t kRouteBufferBytes = kRouteBufferPoints * RoutePoint::kBytes;
// The longest route the search gives: one that would need more points is a
// dead end. A route of this length still leaves the last slot of a buffer
// for the vertex that may end a nearest route.
inline constexpr std::int32_t kLongestRoute = kRouteBufferPoints - 1;

constexpr RoutePoint route_point(std::uint32_t buffer, std::int32_t i) {
  return RoutePoint(buffer + RoutePoint::kBytes * static_cast<std::uint32_t>(i));
}

// The globals of the running search, set at its start.
struct RouteSearchState {
  // Length and point count of the shortest route that reached the target.
  static constexpr GuestField<std::int32_t> best_length{0x610018};
  static constexpr GuestField<std::int32_t> best_count{0x61001C};
  // Straight-line distance from the end of the nearest route to the target,
  // and its point count.
  static constexpr GuestField<std::int32_t> nearest_distance{0x610020};
  static constexpr GuestField<std::int32_t> nearest_count{0x610024};
  // The caller's output buffer, the work buffer and the nearest route's.
  static constexpr GuestField<std::uint32_t> output{0x610028};
  static constexpr GuestField<std::uint32_t> work{0x61002C};
  static constexpr GuestField<std::uint32_t> nearest{0x610030};
};

// The start value of the lengths and distances of a search.
inline constexpr std::int32_t kFarAway = 999999999;
