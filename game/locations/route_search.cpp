#include "game/locations/route_search.h"

#include <cstring>
#include <optional>

#include "game/binding/game_function.h"
#include "game/locations/route_geometry.h"
#include "game/records/walk_area_records.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/machine_arithmetic.h"

namespace {

// Debug lines of the game's data.
constexpr std::uint32_t kNoStartAreaMessage = 0x4F474B;
constexpr std::uint32_t kUnknownLinkMessage = 0x4F4735;

constexpr std::int32_t kNoAreaId = -1;
constexpr std::int8_t kFindNearby = 2;

void copy_route(std::uint32_t from, std::uint32_t to, std::int32_t points) {
  if (points > 0)
    std::memmove(guest_ptr(to), guest_ptr(from), RoutePoint::kBytes * static_cast<std::uint32_t>(points));
}

// The area's enabled byte has bit 0 set.
bool enabled(std::int32_t area_id) {
  const std::uint32_t flag = game_call<GameFn::area_flag_pointer>(area_id);
  return flag != 0 && (rd8(flag) & 1) != 0;
}

// The two ends of the edge of `area` that a link names; nothing when its
// edge is no edge of the area.
struct Door {
  ScreenPoint first, second;
};

std::optional<Door> door_of(const AreaRecord& area, const AreaLink& link) {
  const std::int32_t vertices = area.vertex_count().get();
  const std::int32_t edge = link.edge().get();
  if (edge < 0 || edge >= vertices) return std::nullopt;
  const AreaVertex first = area.vertex(edge);
  const AreaVertex second = area.vertex((edge + 1) % vertices);
  return Door{{first.x().get(), first.y().get()}, {second.x().get(), second.y().get()}};
}

// The end of the door with the shorter way from `last` to `target` through
// it; the second end on a tie.
ScreenPoint door_corner(ScreenPoint last, ScreenPoint target, const Door& door) {
  const std::int32_t through_first =
      wrapping_add(route_distance(last, door.first), route_distance(door.first, target));
  const std::int32_t through_second =
      wrapping_add(route_distance(last, door.second), route_distance(door.second, target));
  return through_first < through_second ? door.first : door.second;
}

// Where the straight way from `last` to `target` passes the door, or the
// door's better end when it misses.
ScreenPoint door_point(ScreenPoint last, ScreenPoint target, const Door& door) {
  const ScreenPoint crossing = segment_crossing(last, target, door.first, door.second);
  if (crossing.x < 0 || crossing.y < 0) return door_corner(last, target, door);
  return crossing;
}

// One call of `route_search_from`: the route so far is the work buffer's
// first `points()` points.
class SearchStep {
 public:
  SearchStep(std::uint32_t from, std::uint32_t goal, std::int32_t depth, std::uint32_t count,
             std::uint32_t buffer, ScreenPoint target, std::int32_t object_id)
      : from_(from), goal_(goal), depth_(depth), count_(count), buffer_(buffer),
        target_(target), object_id_(object_id) {}

  std::int32_t run() {
    if (goal_ != 0) {
      const std::int32_t goal_id = AreaEntry(goal_).id().get();
      if (from_.id().get() == goal_id) return enter_goal(goal_id);
      if (const std::optional<Door> door = door_to(goal_id)) return pass_door_to_goal(goal_id, *door);
    }
    follow_links();
    try_vertices_as_ends();
    return 0;
  }

 private:
  std::int32_t points() const { return rds32(count_); }
  ScreenPoint last() const { return corner_of(route_point(buffer_, points() - 1)); }
  // A route that needs more points than a route may have goes no further.
  bool dead_end() const { return points() > kLongestRoute; }
  // The links of the from area; an area without an outline has none.
  std::int32_t link_total() const {
    const AreaRecord area = from_.area();
    return area.vertex_count().get() < 0 ? 0 : area.link_count().get();
  }

  std::int32_t add_point(ScreenPoint point, std::int32_t area_id) {
    return static_cast<std::int32_t>(game_call<GameFn::route_add_point>(
        buffer_, count_, point.x, point.y, area_id, object_id_));
  }
  void drop_points(std::int32_t added) {
    wr32(count_, static_cast<std::uint32_t>(points() - added));
  }

  // A route that reached the target: kept when it is shorter than the best
  // so far (the first of equal routes stays).
  void evaluate() {
    if (dead_end()) return;
    const std::int32_t count = points();
    std::int32_t length = 0;
    for (std::int32_t i = 1; i < count; ++i)
      length = wrapping_add(length, route_distance(corner_of(route_point(buffer_, i - 1)),
                                                   corner_of(route_point(buffer_, i))));
    if (length >= RouteSearchState::best_length.get()) return;
    RouteSearchState::best_length.set(length);
    RouteSearchState::best_count.set(count);
    copy_route(buffer_, RouteSearchState::output.get(), count);
  }

  // The from area is the goal area: the route ends at the target.
  std::int32_t enter_goal(std::int32_t goal_id) {
    if (!enabled(goal_id)) return 0;
    const std::int32_t added = add_point(target_, goal_id);
    evaluate();
    drop_points(added);
    return 1;
  }

  // The door of the first link of the from area to the goal area.
  std::optional<Door> door_to(std::int32_t goal_id) const {
    const AreaRecord area = from_.area();
    const std::int32_t links = link_total();
    for (std::int32_t k = 0; k < links; ++k) {
      const AreaLink link = area.link(k);
      if (link.area_id().get() != goal_id) continue;
      if (const std::optional<Door> door = door_of(area, link)) return door;
    }
    return std::nullopt;
  }

  // Into the goal area through its door, by the door's better end when the
  // straight way misses it, and on to the target.
  std::int32_t pass_door_to_goal(std::int32_t goal_id, const Door& door) {
    std::int32_t added = 0;
    const ScreenPoint crossing = segment_crossing(last(), target_, door.first, door.second);
    if (crossing.x < 0 || crossing.y < 0)
      added += add_point(door_corner(last(), target_, door), goal_id);
    added += add_point(target_, goal_id);
    evaluate();
    drop_points(added);
    return 1;
  }

  void follow_links() {
    const AreaRecord area = from_.area();
    const std::int32_t links = link_total();
    for (std::int32_t k = 0; k < links; ++k) {
      const AreaLink link = area.link(k);
      if (const std::optional<Door> door = door_of(area, link)) follow_link(link.area_id().get(), *door);
    }
  }

  void follow_link(std::int32_t linked_id, const Door& door) {
    const auto index = static_cast<std::int32_t>(game_call<GameFn::area_find_index>(linked_id));
    if (index < 0) {
      game_call<GameFn::debug_printf>(kUnknownLinkMessage);
      return;
    }
    const AreaEntry linked = AreaTable(current_area_table().get()).entry(index);
    if (linked.area().search_mark().get() != 0) return;
    // The door point, moved into the linked area.
    GuestFrame words(8);
    const ScreenPoint point = door_point(last(), target_, door);
    wr32(words.address(), static_cast<std::uint32_t>(point.x));
    wr32(words.address() + 4, static_cast<std::uint32_t>(point.y));
    game_call<GameFn::area_snap_point>(words.address(), words.address() + 4, linked.address());
    if (!enabled(linked_id)) return;

    // The mark goes back to what it was: where two entries share a record,
    // or an area links to itself, the area stays marked on the way.
    const GuestField<std::uint8_t> mark = from_.area().search_mark();
    const std::uint8_t outer_mark = mark.get();
    mark.set(static_cast<std::uint8_t>(depth_ + 1));
    const ScreenPoint inside{rds32(words.address()), rds32(words.address() + 4)};
    const std::int32_t added = add_point(inside, linked_id);
    if (!dead_end()) {
      keep_if_nearest(route_distance(inside, target_));
      // A route through more areas than a route has points goes no further
      // either, even where door points coincide and add no point.
      if (linked.area().vertex_count().get() >= 0 && depth_ < kLongestRoute)
        game_call<GameFn::route_search_from>(linked.address(), goal_, depth_ + 1, count_, buffer_,
                                             target_.x, target_.y, object_id_);
    }
    drop_points(added);
    mark.set(outer_mark);
  }

  // The route so far becomes the nearest route when its end is nearer the
  // target than the nearest route's.
  bool keep_if_nearest(std::int32_t distance) {
    if (distance >= RouteSearchState::nearest_distance.get()) return false;
    RouteSearchState::nearest_distance.set(distance);
    RouteSearchState::nearest_count.set(points());
    copy_route(buffer_, RouteSearchState::nearest.get(), points());
    return true;
  }

  // Each vertex of the from area nearer the target than the nearest route's
  // end may end the nearest route, moved inside the area.
  void try_vertices_as_ends() {
    const AreaRecord area = from_.area();
    const std::int32_t vertices = area.vertex_count().get();
    const std::int32_t count = points();
    const std::uint32_t nearest = RouteSearchState::nearest.get();
    GuestFrame words(8);
    bool any = false;
    for (std::int32_t j = 0; j < vertices; ++j) {
      const ScreenPoint vertex{area.vertex(j).x().get(), area.vertex(j).y().get()};
      if (!keep_if_nearest(route_distance(vertex, target_))) continue;
      wr32(words.address(), static_cast<std::uint32_t>(vertex.x));
      wr32(words.address() + 4, static_cast<std::uint32_t>(vertex.y));
      if (game_call<GameFn::area_snap_point>(words.address(), words.address() + 4, from_.address()) == 0 ||
          count >= kLongestRoute)
        continue;
      any = true;
      const ScreenPoint end{rds32(words.address()), rds32(words.address() + 4)};
      const RoutePoint point = route_point(nearest, count);
      set_route_point(point, end, from_.id().get());
      point.heading().set(route_heading(corner_of(route_point(nearest, count - 1)), end));
    }
    if (any) RouteSearchState::nearest_count.set(RouteSearchState::nearest_count.get() + 1);
  }

  AreaEntry from_;
  std::uint32_t goal_;
  std::int32_t depth_;
  std::uint32_t count_;
  std::uint32_t buffer_;
  ScreenPoint target_;
  std::int32_t object_id_;
};

// The search's own words: the two route buffers and the start and target
// points, whose addresses the snapping functions are given.
struct SearchFrame {
  explicit SearchFrame(GuestFrame& frame)
      : work(frame.address()), nearest(work + kRouteBufferBytes),
        start_x(nearest + kRouteBufferBytes), start_y(start_x + 4), target_x(start_x + 8),
        target_y(start_x + 12) {}
  static constexpr std::uint32_t kBytes = 2 * kRouteBufferBytes + 16;

  std::uint32_t work, nearest, start_x, start_y, target_x, target_y;
};

// The area's enabled byte is 1.
bool enabled_exactly(std::int32_t area_id) {
  const std::uint32_t flag = game_call<GameFn::area_flag_pointer>(area_id);
  return flag != 0 && rd8(flag) == 1;
}

bool snaps_into(const SearchFrame& words, std::int32_t area_id) {
  if (area_id == kNoAreaId) return false;
  return (game_call<GameFn::area_snap_point_by_id>(words.start_x, words.start_y, area_id) & 0xFF) != 0;
}

// The area the object starts in: the sprite's, else the object's own (the
// start point moved into it), else, and for characters also in place of a
// disabled one, an area found around the start point. 0 when there is none.
std::uint32_t start_area(const SearchFrame& words, std::uint32_t object) {
  std::optional<std::int32_t> start;
  const std::uint32_t sprite = rd32(object + kObjectSprite);
  if (sprite != 0) {
    const auto area_id = static_cast<std::int32_t>(game_call<GameFn::sprite_get_area>(sprite));
    if (snaps_into(words, area_id)) start = area_id;
  }
  if (!start) {
    const std::int32_t area_id = rds32(object + kObjectWalkArea);
    if (snaps_into(words, area_id)) start = area_id;
  }
  // Objects other than the characters keep a disabled area that they stand in.
  if (start && (rds32(object + kObjectId) > kLastCharacterId || enabled_exactly(*start))) {
    const auto index = static_cast<std::int32_t>(game_call<GameFn::area_find_index>(*start));
    return AreaTable(current_area_table().get()).entry(index).address();
  }
  return game_call<GameFn::area_find_at>(rds32(words.start_x), rds32(words.start_y), kFindNearby);
}

}  // namespace

std::int32_t route_search_from(std::uint32_t from, std::uint32_t goal, std::int32_t depth,
                               std::uint32_t count, std::uint32_t buffer, std::int32_t x2,
                               std::int32_t y2, std::int32_t object_id) {
  return SearchStep(from, goal, depth, count, buffer, {x2, y2}, object_id).run();
}

void route_search(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2,
                  std::uint32_t count, std::uint32_t output, std::uint32_t object) {
  GuestFrame frame(SearchFrame::kBytes);
  const SearchFrame words(frame);
  RouteSearchState::best_length.set(kFarAway);
  RouteSearchState::best_count.set(0);
  RouteSearchState::nearest_distance.set(kFarAway);
  RouteSearchState::nearest_count.set(0);
  RouteSearchState::output.set(output);
  RouteSearchState::work.set(words.work);
  RouteSearchState::nearest.set(words.nearest);
  wr32(count, 0);
  const std::uint32_t table_address = current_area_table().get();
  if (table_address == 0) return;
  const AreaTable table(table_address);
  const std::int32_t areas = table.count().get();
  for (std::int32_t k = 0; k < areas; ++k) table.entry(k).area().search_mark().set(0);

  wr32(words.start_x, static_cast<std::uint32_t>(x1));
  wr32(words.start_y, static_cast<std::uint32_t>(y1));
  wr32(words.target_x, static_cast<std::uint32_t>(x2));
  wr32(words.target_y, static_cast<std::uint32_t>(y2));
  const std::uint32_t start = start_area(words, object);
  if (start == 0) {
    game_call<GameFn::debug_printf>(kNoStartAreaMessage);
    return;
  }
  std::uint32_t goal = game_call<GameFn::area_find_at>(x2, y2, std::int8_t{0});
  if (goal == 0) goal = game_call<GameFn::area_nearest_point>(words.target_x, words.target_y);

  const AreaEntry start_entry(start);
  const RoutePoint first = route_point(words.work, 0);
  set_route_point(first, {rds32(words.start_x), rds32(words.start_y)}, start_entry.id().get());
  first.heading().set(RoutePoint::kFirstHeading);
  wr32(count, 1);
  if (start_entry.area().vertex_count().get() >= 0)
    game_call<GameFn::route_search_from>(start, goal, 1, count, words.work,
                                         rds32(words.target_x), rds32(words.target_y),
                                         rds32(object + kObjectId));
  if (RouteSearchState::best_count.get() != 0) {
    wr32(count, static_cast<std::uint32_t>(RouteSearchState::best_count.get()));
    return;
  }
  copy_route(words.nearest, output, RouteSearchState::nearest_count.get());
  wr32(count, static_cast<std::uint32_t>(RouteSearchState::nearest_count.get()));
}
