/*
 * Appends points to a route and bends the new leg around objects that stand in its way.
 * route_add_point is the entry: it lets route_add_detours insert points in front of the target,
 * then adds the target and works out the headings of the new legs. Both share the buffer and the
 * point count in guest memory, and an area id passed by address, which the detours may replace.
 * The route must already hold its start point, because the search begins at the last point stored.
 */
#include "game/locations/route_points.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/locations/route_geometry.h"
#include "game/records/walk_area_records.h"
#include "game/records/sprite_record.h"
#include "game/shell/node_pool.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

// The objects of the scene that may stand in the way: the placed objects,
// then the walkers, each pushed onto the front of a new list.
std::uint32_t detour_candidates() {
  // Pushing to the front reverses the order, so walkers are examined before placed objects. The
  // list belongs to the caller, which removes entries from it and destroys it, leaving the
  // location's own lists alone.
  std::uint32_t candidates = 0;
  for (const LocationList list : {LocationList::placed, LocationList::walkers})
    for (std::uint32_t node = rd32(current_location() + location_list(list)); node != 0;
         node = rd32(node + kListNodeNext))
      candidates = game_call<GameFn::list_push>(candidates, rd32(node + kListNodeData));
  return candidates;
}

// An object without a sprite cannot be walking and counts as standing still.
bool stands_still(std::uint32_t object) {
  const std::uint32_t sprite = rd32(object + kObjectSprite);
  return sprite == 0 || game_call<GameFn::sprite_is_walking>(sprite) == 0;
}

// The area found for a detour point, when it is enabled.
bool in_enabled_area(ScreenPoint point, std::int32_t& area_id) {
  const std::uint32_t found = game_call<GameFn::area_find_at>(point.x, point.y, 0);
  if (found == 0) return false;
  const std::int32_t id = AreaEntry(found).id().get();
  const std::uint32_t flag = game_call<GameFn::area_flag_pointer>(id);
  // The flag byte must be exactly 1; any other value counts as not enabled. The area id is written
  // only on success, so the caller's value survives a failure.
  if (flag == 0 || rd8(flag) != 1) return false;
  area_id = id;
  return true;
}

// An object of 0 means that no detour was found. The starting distance is a limit as well: a
// crossing at kFarAway or beyond is not taken.
struct Detour {
  std::int32_t crossing_distance = kFarAway;
  std::uint32_t object = 0;
  ScreenPoint point{};
};

// The object whose base line (at its y, one width wide, under x) the leg
// from `last` to `to` crosses nearest to `last`, with the point one pixel
// beyond the base line's end nearer the target and one pixel above or below
// it. The area id behind `area_id_address` is taken by the last candidate
// that reached the area test without being taken.
Detour nearest_detour(std::uint32_t candidates, ScreenPoint last, ScreenPoint to,
                      std::uint32_t area_id_address, std::int32_t object_id,
                      std::int32_t& recorded_area) {
  Detour best;
  for (std::uint32_t node = candidates; node != 0; node = rd32(node + kListNodeNext)) {
    const std::uint32_t object = rd32(node + kListNodeData);
    if (rds32(object + kObjectId) == object_id || !stands_still(object)) continue;
    const std::int32_t half_width = rds16(object + kObjectWidth) / 2;
    const std::int32_t object_x = rds32(object + kObjectX);
    const std::int32_t object_y = rds32(object + kObjectY);
    const std::int32_t left = wrapping_sub(object_x, half_width);
    const std::int32_t right = wrapping_add(object_x, half_width);
    // Only a base line that spans the target's x counts. With x 100 and width 40 it runs from 80
    // to 120, so a target at x 130 passes this object by.
    if (to.x < left || to.x > right) continue;
    const ScreenPoint crossing = segment_crossing(last, to, {left, object_y}, {right, object_y});
    if (crossing.x == -1) continue;
    // The distance stays squared, which is enough for comparing. From (90, 80) to (110, 30) the
    // leg crosses a base line at y 50 in (102, 50), giving 12 * 12 + 30 * 30 = 1044.
    const std::int32_t distance =
        wrapping_add(wrapping_mul(wrapping_sub(crossing.x, last.x), wrapping_sub(crossing.x, last.x)),
                     wrapping_mul(wrapping_sub(crossing.y, last.y), wrapping_sub(crossing.y, last.y)));
    // On equal distances the candidate found earlier in the list is kept.
    if (distance >= best.crossing_distance) continue;
    // For that base line from 80 to 120 and target (110, 30), the right end is nearer (10 against
    // 30) and so is the row above (19 against 21), giving (121, 49). Ties go to the right and
    // below.
    const ScreenPoint point{
        wrapping_abs(wrapping_sub(to.x, left)) >= wrapping_abs(wrapping_sub(to.x, right))
            ? wrapping_add(right, 1)
            : wrapping_sub(left, 1),
        wrapping_abs(wrapping_sub(wrapping_sub(object_y, 1), to.y)) >=
                wrapping_abs(wrapping_sub(wrapping_add(object_y, 1), to.y))
            ? wrapping_add(object_y, 1)
            : wrapping_sub(object_y, 1)};
    // A detour to the point where the route already stands would add a leg of no length.
    if (point == last) continue;
    if (in_enabled_area(point, recorded_area))
      best = {distance, object, point};
    else
      recorded_area = rds32(area_id_address);
  }
  return best;
}

}  // namespace

std::int32_t route_add_detours(std::uint32_t buffer, std::uint32_t count, std::int32_t x,
                               std::int32_t y, std::uint32_t area_id_address,
                               std::int32_t object_id) {
  std::uint32_t candidates = detour_candidates();
  std::int32_t added = 0;
  std::int32_t points = rds32(count);
  // Each pass starts from the detour point added last and aims at the same target, so several
  // objects can be rounded in turn, until none is in the way or the buffer is full.
  while (points < static_cast<std::int32_t>(kRouteBufferPoints)) {
    std::int32_t recorded_area = rds32(area_id_address);
    const Detour detour = nearest_detour(candidates, corner_of(route_point(buffer, points - 1)),
                                         {x, y}, area_id_address, object_id, recorded_area);
    if (detour.object == 0) break;
    // An object is rounded once at most; taking it off the list also makes sure that the loop
    // ends.
    candidates = game_call<GameFn::list_remove>(candidates, detour.object);
    set_route_point(route_point(buffer, points), detour.point, recorded_area);
    // Written back so that the next pass, and the caller when it stores the target, start from
    // this area id.
    wr32(area_id_address, static_cast<std::uint32_t>(recorded_area));
    wr32(count, static_cast<std::uint32_t>(++points));
    ++added;
  }
  // The area id of the slot that the point itself fills next.
  if (points < static_cast<std::int32_t>(kRouteBufferPoints))
    route_point(buffer, points).area_id().set(low_byte(rds32(area_id_address)));
  game_call<GameFn::list_destroy>(candidates, 0u);
  return added;
}

std::int32_t route_add_point(std::uint32_t buffer, std::uint32_t count, std::int32_t x,
                             std::int32_t y, std::int32_t area_id, std::int32_t object_id) {
  std::int32_t points = rds32(count);
  if (points >= static_cast<std::int32_t>(kRouteBufferPoints)) return 0;
  const ScreenPoint point{x, y};
  // A repeat of the last point only updates its area id. With just the start point stored the test
  // is skipped, so a target equal to the start still becomes a second point.
  if (points >= 2 && corner_of(route_point(buffer, points - 1)) == point) {
    route_point(buffer, points - 1).area_id().set(low_byte(area_id));
    return 0;
  }
  // A point's heading describes the leg that leads to it, so point 0 has none. With 3 points
  // before and 5 after, points 2, 3 and 4 are worked out, the last old leg included.
  const std::int32_t first_new_leg = std::max(points - 1, 1);
  GuestFrame area(4);
  wr32(area.address(), static_cast<std::uint32_t>(area_id));
  auto added = static_cast<std::int32_t>(
      game_call<GameFn::route_add_detours>(buffer, count, x, y, area.address(), object_id));
  // The detours have raised the count in guest memory and may have filled the buffer, in which
  // case the target itself is not stored.
  points = rds32(count);
  if (points < static_cast<std::int32_t>(kRouteBufferPoints)) {
    // Takes the area id from the frame rather than the parameter, since the detours may have
    // replaced it.
    set_route_point(route_point(buffer, points), point, rds32(area.address()));
    wr32(count, static_cast<std::uint32_t>(++points));
    ++added;
  }
  for (std::int32_t i = first_new_leg; i < points; ++i)
    route_point(buffer, i).heading().set(
        route_heading(corner_of(route_point(buffer, i - 1)), corner_of(route_point(buffer, i))));
  return added;
}

std::int32_t sprite_get_area(std::uint32_t sprite) { return Sprite(sprite).waypoint_key().get(); }
