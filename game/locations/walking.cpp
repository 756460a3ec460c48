/*
 * Turns the leg between two points into a heading and a table value, and starts an object's walk
 * along a searched route. `walk_object_to` has the route written into a temporary guest frame,
 * rejects routes that lead nowhere, then hands the points to the object's sprite. The remaining
 * functions read or change a sprite's path and script state.
 */
#include "game/locations/walking.h"

#include <cmath>

#include "game/binding/game_function.h"
#include "game/locations/route_records.h"
#include "game/records/sprite_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"
#include "runtime/machine/x87_convert.h"

namespace {

constexpr std::int32_t kCompassUp = 0;
constexpr std::int32_t kCompassRight = 90;
constexpr std::int32_t kCompassDown = 180;
constexpr std::int32_t kCompassLeft = 270;

}  // namespace

// Screen y grows downwards, so a positive dy means down. The arctangent gives the tilt from the
// horizontal, which is added to right or left: from (0, 0) to (10, 10) the slope is 1, the tilt 45
// and the heading 135; to (-10, 10) it is -45 and 225.
std::int32_t compass_heading(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  const auto dx = static_cast<float>(wrapping_sub(x2, x1));
  const auto dy = static_cast<float>(wrapping_sub(y2, y1));
  // A vertical leg is settled here, before the division by dx; no move at all also ends up as 0.
  if (dx == 0) return dy > 0 ? kCompassDown : kCompassUp;
  const auto slope = static_cast<double>(static_cast<long double>(dy) / dx);
  const std::int32_t degrees = x87_truncate<std::int32_t>(
      std::atan(static_cast<long double>(slope)) * kDegreesNumerator.get() /
      kDegreesDenominator.get());
  // The fraction was dropped before this addition, so headings lean towards 90 or 270: a slope of
  // -0.5 to the right gives -26 and thus 64, not 63.
  return wrapping_add(degrees, dx > 0 ? kCompassRight : kCompassLeft);
}

std::int32_t heading_lookup(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  const std::int32_t heading = compass_heading(x1, y1, x2, y2);
  for (std::uint32_t i = 0; i < kHeadingEntries; ++i) {
    const std::uint32_t entry = kHeadingTable + kHeadingEntryBytes * i;
    if (heading < rds32(entry)) return rds32(entry + 4);
  }
  return 0;
}

std::int32_t walk_object_to(std::uint32_t object, std::uint32_t target, std::uint32_t arrival) {
  if (object == 0) return 1;
  const std::uint32_t sprite = rd32(object + kObjectSprite);
  if (sprite == 0) return 1;
  // One frame holds the route buffer and, right behind it, the word for the point count.
  GuestFrame frame(kRouteBufferBytes + 4);
  const std::uint32_t route = frame.address();
  const std::uint32_t count_address = route + kRouteBufferBytes;
  game_call<GameFn::route_search>(rds32(object + kObjectX), rds32(object + kObjectY),
                                  std::int32_t{rds16(target)}, std::int32_t{rds16(target + 2)},
                                  count_address, route, object);
  const std::int32_t count = rds32(count_address);
  if (count <= 1) return 0;
  const RoutePoint first = route_point(route, 0);
  const RoutePoint second = route_point(route, 1);
  // Two equal points mean the object already stands at its goal, so no path is given to the
  // sprite.
  if (count == 2 && first.x().get() == second.x().get() && first.y().get() == second.y().get())
    return 0;
  if (rd32(kRouteOverlaySwitch) != 0) game_call<GameFn::draw_route_path>(count, route);
  const std::uint32_t use_area_scales = game_call<GameFn::walk_path_flag>();
  game_call<GameFn::sprite_follow_path>(sprite, count, route, use_area_scales);
  if (arrival != 0) game_call<GameFn::sprite_path_set_callback>(sprite, 0u, arrival);
  return 1;
}

std::int32_t sprite_is_walking(std::uint32_t sprite) {
  return Sprite(sprite).path().get() != 0 ? 1 : 0;
}

void sprite_clear_done_flags(std::uint32_t sprite) {
  // Clears both flags, whereas `sprite_mark_script_done` sets only `kScriptEnded`.
  Sprite(sprite).clear_flags(Sprite::kScriptEnded | Sprite::kWaiting);
}

void sprite_mark_script_done(std::uint32_t sprite) {
  Sprite(sprite).set_flags(Sprite::kScriptEnded);
}

std::int32_t walk_path_flag() { return 1; }
