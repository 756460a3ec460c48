// The route search of a click on a location view: `route_search` through the
// walk areas of a view of eight areas in two rows of four, each linked to
// its neighbours, with an object standing across the last leg. Beside it, a
// plain host transcription of the same search over host arrays, which must
// find the same route. After the runs it prints how many times longer the
// game's search takes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/guest_machine.h"
#include "bench/support/ratio_main.h"
#include "game/all_bindings/bind_game_functions.h"
#include "game/binding/game_function.h"
#include "game/locations/route_geometry.h"
#include "game/locations/route_records.h"
#include "game/locations/screen_geometry.h"
#include "game/records/walk_area_records.h"
#include "game/locations/walking.h"
#include "game/shell/node_pool.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/area_resource_builder.h"

namespace {

// The view: areas 1 to 4 left to right above areas 5 to 8, each 160 by 140;
// the walker goes from area 1 to area 8, and an object 80 wide stands at
// (580, 290) in area 8, across the legs that come down to the target.
constexpr std::int16_t kAreaWidth = 160;
constexpr std::int16_t kAreaHeight = 140;
// Row 0 spans y 100 to 240 and row 1 y 240 to 380, so the rows share the edge at y 240, and the
// bottom door of an upper area is the top door of the area below it.
constexpr std::int16_t kTop = 100;
constexpr std::int8_t kColumns = 4;
// The edges of a rectangle: top, right, bottom, left.
constexpr std::int8_t kTopEdge = 0, kRightEdge = 1, kBottomEdge = 2, kLeftEdge = 3;

// The start lies in area 1 (x 0 to 160, y 100 to 240) and the target in area 8 (x 480 to 640, y
// 240 to 380). Both areas must stay under these points if the sizes above change.
constexpr ScreenPoint kStart{40, 170};
constexpr ScreenPoint kTarget{600, 310};
// Not above kLastCharacterId (15), so the host search would look for another area if the start
// area were not enabled.
constexpr std::int32_t kWalkerId = 3;
constexpr std::int32_t kStartArea = 1;
constexpr std::int32_t kObstacleId = 40;
constexpr ScreenPoint kObstacleAt{580, 290};
constexpr std::int16_t kObstacleWidth = 80;

// Area 7, for example, is row 1, column 2: id 1 + 1 * 4 + 2, x 320 to 480, y 240 to 380, linked to
// 8, 6 and 3 in that order. Every link is given from both sides. The host search tries links in
// list order and keeps the first of equally long routes, so reordering the pushes can change the
// route.
std::vector<AreaPlan> two_rows() {
  std::vector<AreaPlan> areas;
  for (std::int8_t row = 0; row < 2; ++row)
    for (std::int8_t column = 0; column < kColumns; ++column) {
      const auto id = static_cast<std::int8_t>(1 + row * kColumns + column);
      std::vector<AreaLinkPlan> links;
      if (column + 1 < kColumns) links.push_back({static_cast<std::int8_t>(id + 1), kRightEdge});
      if (column > 0) links.push_back({static_cast<std::int8_t>(id - 1), kLeftEdge});
      if (row == 0) links.push_back({static_cast<std::int8_t>(id + kColumns), kBottomEdge});
      if (row == 1) links.push_back({static_cast<std::int8_t>(id - kColumns), kTopEdge});
      const auto x = static_cast<std::int16_t>(column * kAreaWidth);
      const auto y = static_cast<std::int16_t>(kTop + row * kAreaHeight);
      areas.push_back({id,
                       rectangle(x, y, static_cast<std::int16_t>(x + kAreaWidth),
                                 static_cast<std::int16_t>(y + kAreaHeight)),
                       links});
    }
  return areas;
}

// A point of a route as both searches leave it.
struct Stop {
  // Equality covers the heading and the area as well as the point, so two routes through the same
  // pixels still differ if either of those does.
  ScreenPoint point;
  std::int16_t heading, area;
  friend bool operator==(const Stop&, const Stop&) = default;
};

// ---------------------------------------------------------------------------
// The host transcription: the same steps over host arrays, with the same
// arithmetic (screen_geometry.h) and the same order of every choice.

struct HostArea {
  std::int32_t id;
  std::vector<ScreenPoint> vertices;
  std::vector<AreaLinkPlan> links;
  // The lookups by point want exactly 1, while enabled_bit tests bit 0 alone: an area with the
  // value 3 passes the second test but not the first.
  std::uint8_t enabled;
  // 0 while the area is free; depth + 1 while the path being tried has left through it, which
  // keeps follow_link from entering it again.
  std::uint8_t mark = 0;
};

// An obstacle blocks only along the horizontal line at its y, from x less half the width to x plus
// half of it; the half is rounded down.
struct HostObstacle {
  std::int32_t id;
  ScreenPoint at;
  std::int16_t width;
};

// A depth-first search with backtracking over one shared path, work_ and count_. Whoever adds
// points takes them off again by lowering count_ by the number that add_point returned, so each
// branch starts from the path of its parent. Complete routes go to output_ through evaluate, and
// the path that came closest to the target is kept in nearest_ as a substitute.
class HostRouteSearch {
 public:
  HostRouteSearch(const std::vector<AreaPlan>& plans, std::vector<HostObstacle> obstacles)
      : obstacles_(std::move(obstacles)) {
    for (const AreaPlan& plan : plans) {
      HostArea area{plan.id, {}, plan.links, plan.enabled};
      for (const AreaVertexPlan& vertex : plan.vertices) area.vertices.push_back({vertex.x, vertex.y});
      areas_.push_back(area);
    }
    for (std::uint32_t i = 0; i < kHeadingEntries; ++i) headings_[i] = {kCompassSectorLimits[i], i};
  }

  // Start and target are copies, which snap and nearest_point may move without touching the
  // caller's points. An empty result means that no area was found for the start, or that nothing
  // was kept.
  std::vector<Stop> search(ScreenPoint start, ScreenPoint target, std::int32_t walker_id,
                           std::int32_t walker_area) {
    best_length_ = kFarAway;
    best_count_ = 0;
    nearest_distance_ = kFarAway;
    nearest_count_ = 0;
    count_ = 0;
    for (HostArea& area : areas_) area.mark = 0;
    walker_id_ = walker_id;

    std::optional<std::size_t> from;
    if (walker_area != -1)
      if (const std::optional<std::size_t> k = index_of(walker_area); k && snap(*k, start)) from = k;
    // A character does not start from an area that is not enabled: it takes one found around the
    // start, which the snap may already have moved. With no area yet, the first test also keeps
    // *from from being read.
    if (!from || (walker_id <= kLastCharacterId && areas_[*from].enabled != 1)) from = find_around(start);
    if (!from) return {};
    std::optional<std::size_t> goal = find_enabled_holding(target);
    // A target outside the enabled areas is moved to the nearest point of one. If no area is
    // enabled, goal stays empty and the search can only fill nearest_.
    if (!goal) goal = nearest_point(target);

    work_[0] = {start, RoutePoint::kFirstHeading, low_byte(areas_[*from].id)};
    count_ = 1;
    search_from(*from, goal, 1, target);
    // Any complete route wins over the nearest path, however close that path came.
    if (best_count_ != 0) return {output_.begin(), output_.begin() + best_count_};
    return {nearest_.begin(), nearest_.begin() + nearest_count_};
  }

 private:
  // Objects with higher ids keep a disabled area that they stand in.
  static constexpr std::int32_t kLastCharacterId = 15;

  bool contains(const HostArea& area, ScreenPoint p) const {
    return outline_holds(static_cast<std::int32_t>(area.vertices.size()),
                         [&area](std::int32_t i) { return area.vertices[static_cast<std::size_t>(i)]; },
                         p);
  }

  std::optional<std::size_t> index_of(std::int32_t id) const {
    for (std::size_t k = 0; k < areas_.size(); ++k)
      if (areas_[k].id == id) return k;
    return std::nullopt;
  }

  bool enabled_bit(std::int32_t id) const {
    const std::optional<std::size_t> k = index_of(id);
    return k && (areas_[*k].enabled & 1) != 0;
  }

  std::optional<std::size_t> find_enabled_holding(ScreenPoint p) const {
    for (std::size_t k = 0; k < areas_.size(); ++k)
      if (contains(areas_[k], p) && areas_[k].enabled == 1) return k;
    return std::nullopt;
  }

  // Offers the offsets of growing squares until a visit returns true. Each square is walked whole,
  // so inner offsets come again; without a hit that makes 1770 visits (9 + 25 + ... + 441). The
  // first offset is (-1, -1), and (0, 0) is only the fifth.
  template <typename Visit>
  static bool visit_squares(Visit visit) {
    for (std::int32_t r = 1; r <= 10; ++r)
      for (std::int32_t a = -r; a <= r; ++a)
        for (std::int32_t b = -r; b <= r; ++b)
          if (visit(a, b)) return true;
    return false;
  }

  // The search of the squares around a point (mode 2 of the area lookup).
  std::optional<std::size_t> find_around(ScreenPoint p) const {
    if (const std::optional<std::size_t> k = find_enabled_holding(p)) return k;
    std::optional<std::size_t> found, fallback;
    visit_squares([&](std::int32_t a, std::int32_t b) {
      for (std::size_t k = 0; k < areas_.size(); ++k) {
        if (!contains(areas_[k], {p.x + a, p.y + b})) continue;
        if (areas_[k].enabled == 1) {
          found = k;
          return true;
        }
        // The first area met that is not enabled is only remembered; the walk goes on, since an
        // enabled one farther out is preferred.
        if (!fallback) fallback = k;
      }
      return false;
    });
    return found ? found : fallback;
  }

  // Moves p to the first offset inside the area and returns false, with p unchanged, if none
  // within 10 pixels is. A vertex of the area stays where it is. Other points move even when
  // already inside: the start (40, 170) becomes (39, 169).
  bool snap(std::size_t k, ScreenPoint& p) const {
    const HostArea& area = areas_[k];
    if (std::find(area.vertices.begin(), area.vertices.end(), p) != area.vertices.end()) return true;
    const ScreenPoint from = p;
    return visit_squares([&](std::int32_t a, std::int32_t b) {
      const ScreenPoint inside{from.x + a, from.y + b};
      if (!contains(area, inside)) return false;
      p = inside;
      return true;
    });
  }

  // Compares the nearest point of every edge of the enabled areas; an equal distance keeps the
  // earlier edge. The distance is that of the edge point before snapping, and p is written only
  // after the loop, so all edges are measured from the same point.
  std::optional<std::size_t> nearest_point(ScreenPoint& p) {
    std::int32_t best = kFarAway;
    ScreenPoint moved = p;
    std::optional<std::size_t> found;
    for (std::size_t k = 0; k < areas_.size(); ++k) {
      if (areas_[k].enabled != 1) continue;
      const std::vector<ScreenPoint>& v = areas_[k].vertices;
      for (std::size_t j = 0; j < v.size(); ++j) {
        const SegmentPoint edge = nearest_segment_point(v[j], v[(j + 1) % v.size()], p);
        if (edge.distance >= best) continue;
        best = edge.distance;
        moved = edge.point;
        found = k;
        snap(k, moved);
      }
    }
    p = moved;
    return found;
  }

  // The first entry whose limit is above the degrees gives the code, so the order of the entries
  // matters. Degrees at or past every limit give 0.
  std::int16_t heading(ScreenPoint a, ScreenPoint b) const {
    const std::int32_t degrees = compass_heading(a.x, a.y, b.x, b.y);
    for (const auto& [limit, code] : headings_)
      if (degrees < limit) return low_byte(code);
    return 0;
  }

  ScreenPoint last() const { return work_[static_cast<std::size_t>(count_ - 1)].point; }
  // A route of exactly kLongestRoute points still counts; one more point makes it a dead end.
  bool dead_end() const { return count_ > kLongestRoute; }

  // route_add_detours
  std::int32_t add_detours(ScreenPoint to, std::int32_t& area_id) {
    // Puts a point beside each obstacle that crosses the leg from the last point to the given one.
    // Each round takes the crossing nearest to the last point, then tests the rest against the
    // shortened leg. A taken obstacle leaves the candidates, so the rounds end. Running from the
    // back makes the obstacle added last win a tie.
    std::vector<const HostObstacle*> candidates;
    for (auto it = obstacles_.rbegin(); it != obstacles_.rend(); ++it) candidates.push_back(&*it);
    std::int32_t added = 0;
    while (count_ < static_cast<std::int32_t>(kRouteBufferPoints)) {
      std::int32_t recorded = area_id;
      std::int32_t best = kFarAway;
      const HostObstacle* taken = nullptr;
      ScreenPoint detour{};
      const ScreenPoint from = last();
      for (const HostObstacle* o : candidates) {
        if (o->id == walker_id_) continue;
        const std::int32_t half = o->width / 2;
        const std::int32_t left = o->at.x - half;
        const std::int32_t right = o->at.x + half;
        // Only obstacles whose width spans the end's x are considered, even if the leg would cross
        // another one on its way.
        if (to.x < left || to.x > right) continue;
        const ScreenPoint crossing = segments_crossing(from, to, {left, o->at.y}, {right, o->at.y});
        if (crossing.x == -1) continue;
        const std::int32_t d = (crossing.x - from.x) * (crossing.x - from.x) +
                               (crossing.y - from.y) * (crossing.y - from.y);
        if (d >= best) continue;
        // The detour passes the end of the obstacle nearer to the leg's end, one pixel outside it
        // and one pixel off its line on the closer side. For the target (600, 310) and the
        // obstacle from 540 to 620 at y 290, x is 621 (60 against 20) and y is 291 (21 against
        // 19).
        const ScreenPoint point{std::abs(to.x - left) >= std::abs(to.x - right) ? right + 1 : left - 1,
                                std::abs(o->at.y - 1 - to.y) >= std::abs(o->at.y + 1 - to.y)
                                    ? o->at.y + 1
                                    : o->at.y - 1};
        // The path already stands at this detour; taking it would add a leg of no length.
        if (point == from) continue;
        if (const std::optional<std::size_t> k = find_enabled_holding(point)) {
          best = d;
          taken = o;
          detour = point;
          recorded = areas_[*k].id;
        } else {
          recorded = area_id;
        }
      }
      if (taken == nullptr) break;
      candidates.erase(std::find(candidates.begin(), candidates.end(), taken));
      work_[static_cast<std::size_t>(count_)] = {detour, 0, low_byte(recorded)};
      area_id = recorded;
      ++count_;
      ++added;
    }
    if (count_ < static_cast<std::int32_t>(kRouteBufferPoints))
      work_[static_cast<std::size_t>(count_)].area = low_byte(area_id);
    return added;
  }

  // route_add_point
  std::int32_t add_point(ScreenPoint p, std::int32_t area_id) {
    if (count_ >= static_cast<std::int32_t>(kRouteBufferPoints)) return 0;
    // A repeated point only takes the new area, and the 0 returned tells the caller that there is
    // nothing to take off. The start alone is exempt, so it keeps its own area and gets a second
    // point.
    if (count_ >= 2 && last() == p) {
      work_[static_cast<std::size_t>(count_ - 1)].area = low_byte(area_id);
      return 0;
    }
    // Headings are redone from the last old point on. Point 0 has no leg before it and keeps
    // kFirstHeading, hence the lower bound of 1.
    const std::int32_t first_new_leg = std::max(count_ - 1, 1);
    // The area is passed by reference: after a detour, the end point is recorded with the area of
    // the last detour.
    std::int32_t added = add_detours(p, area_id);
    if (count_ < static_cast<std::int32_t>(kRouteBufferPoints)) {
      work_[static_cast<std::size_t>(count_)] = {p, 0, low_byte(area_id)};
      ++count_;
      ++added;
    }
    for (std::int32_t i = first_new_leg; i < count_; ++i)
      work_[static_cast<std::size_t>(i)].heading =
          heading(work_[static_cast<std::size_t>(i - 1)].point, work_[static_cast<std::size_t>(i)].point);
    return added;
  }

  void evaluate() {
    if (dead_end()) return;
    std::int32_t length = 0;
    for (std::int32_t i = 1; i < count_; ++i)
      length += distance_between(work_[static_cast<std::size_t>(i - 1)].point,
                                 work_[static_cast<std::size_t>(i)].point);
    // Only a strictly shorter route replaces the kept one, so the first of equal routes stays.
    if (length >= best_length_) return;
    best_length_ = length;
    best_count_ = count_;
    std::copy_n(work_.begin(), count_, output_.begin());
  }

  // Copies the whole current path, not only its end, because the backtracking will overwrite
  // work_.
  bool keep_if_nearest(std::int32_t distance) {
    if (distance >= nearest_distance_) return false;
    nearest_distance_ = distance;
    nearest_count_ = count_;
    std::copy_n(work_.begin(), count_, nearest_.begin());
    return true;
  }

  struct Door {
    ScreenPoint first, second;
  };

  // Edge j runs from vertex j to the next one, and the last edge wraps round: edge 3 of a
  // rectangle joins vertices 3 and 0. A link with an edge out of range has no door and is skipped.
  static std::optional<Door> door_of(const HostArea& area, const AreaLinkPlan& link) {
    const auto n = static_cast<std::int32_t>(area.vertices.size());
    if (link.edge < 0 || link.edge >= n) return std::nullopt;
    return Door{area.vertices[static_cast<std::size_t>(link.edge)],
                area.vertices[static_cast<std::size_t>((link.edge + 1) % n)]};
  }

  // Picks the corner with the shorter way from the point through it to the target; on a tie, the
  // second.
  static ScreenPoint door_corner(ScreenPoint from, ScreenPoint target, const Door& door) {
    const std::int32_t first = distance_between(from, door.first) + distance_between(door.first, target);
    const std::int32_t second =
        distance_between(from, door.second) + distance_between(door.second, target);
    return first < second ? door.first : door.second;
  }

  std::int32_t pass_door_to_goal(std::int32_t goal_id, const Door& door, ScreenPoint target) {
    std::int32_t added = 0;
    const ScreenPoint crossing = segments_crossing(last(), target, door.first, door.second);
    // A straight line through the door needs no point of its own; only when the line misses the
    // door is a corner added as a bend. A negative coordinate marks a miss.
    if (crossing.x < 0 || crossing.y < 0) added += add_point(door_corner(last(), target, door), goal_id);
    added += add_point(target, goal_id);
    evaluate();
    // Takes off the corner, the target and any detours at once, after evaluate has copied the
    // route if it was the shortest.
    count_ -= added;
    return 1;
  }

  void follow_link(std::size_t from, std::int32_t linked_id, const Door& door,
                   std::optional<std::size_t> goal, std::int32_t depth, ScreenPoint target) {
    const std::optional<std::size_t> linked = index_of(linked_id);
    if (!linked || areas_[*linked].mark != 0) return;
    ScreenPoint point = segments_crossing(last(), target, door.first, door.second);
    if (point.x < 0 || point.y < 0) point = door_corner(last(), target, door);
    // Moves the point off the shared edge into the linked area, unless it is one of that area's
    // vertices.
    snap(*linked, point);
    if (!enabled_bit(linked_id)) return;
    const std::uint8_t outer_mark = areas_[from].mark;
    // Set before going deeper and put back afterwards: this stops circles such as 1, 2, 1, yet
    // lets another branch pass through the same area, as 1, 5, 6, 2 does after 1, 2 has been
    // tried.
    areas_[from].mark = static_cast<std::uint8_t>(depth + 1);
    const std::int32_t added = add_point(point, linked_id);
    if (!dead_end()) {
      // Each door reached may be the closest approach so far, so the path is kept here even if the
      // areas beyond lead nowhere.
      keep_if_nearest(distance_between(point, target));
      if (depth < kLongestRoute) search_from(*linked, goal, depth + 1, target);
    }
    count_ -= added;
    areas_[from].mark = outer_mark;
  }

  // Offers the corners of an area that neither is the goal nor has a door to it as the end of the
  // nearest path.
  void try_vertices_as_ends(std::size_t from, ScreenPoint target) {
    const std::int32_t count = count_;
    bool any = false;
    for (const ScreenPoint vertex : areas_[from].vertices) {
      // A hit resets nearest_count_ to the length of the current path, so a closer vertex
      // overwrites the end written for an earlier one. The count is therefore raised once, after
      // the loop.
      if (!keep_if_nearest(distance_between(vertex, target))) continue;
      ScreenPoint end = vertex;
      if (!snap(from, end) || count >= kLongestRoute) continue;
      any = true;
      nearest_[static_cast<std::size_t>(count)] = {
          end, heading(nearest_[static_cast<std::size_t>(count - 1)].point, end),
          low_byte(areas_[from].id)};
    }
    if (any) ++nearest_count_;
  }

  // route_search_from
  std::int32_t search_from(std::size_t from, std::optional<std::size_t> goal, std::int32_t depth,
                           ScreenPoint target) {
    const HostArea& area = areas_[from];
    // In the goal area, or next to it, the route is finished directly and no other link is
    // followed. The result is 1 then and 0 otherwise, but search and follow_link ignore it: the
    // other branches still run, and evaluate picks the shortest route.
    if (goal) {
      const std::int32_t goal_id = areas_[*goal].id;
      if (area.id == goal_id) {
        if (!enabled_bit(goal_id)) return 0;
        const std::int32_t added = add_point(target, goal_id);
        evaluate();
        count_ -= added;
        return 1;
      }
      for (const AreaLinkPlan& link : area.links)
        if (link.area_id == goal_id)
          if (const std::optional<Door> door = door_of(area, link))
            return pass_door_to_goal(goal_id, *door, target);
    }
    for (const AreaLinkPlan& link : area.links)
      if (const std::optional<Door> door = door_of(area, link))
        follow_link(from, link.area_id, *door, goal, depth, target);
    try_vertices_as_ends(from, target);
    return 0;
  }

  std::vector<HostArea> areas_;
  std::vector<HostObstacle> obstacles_;
  std::array<std::pair<std::int32_t, std::int32_t>, kHeadingEntries> headings_{};
  std::int32_t walker_id_ = 0;
  std::int32_t best_length_ = 0, best_count_ = 0, nearest_distance_ = 0, nearest_count_ = 0;
  std::int32_t count_ = 0;
  // Only the first count_ points of work_ belong to the path; later slots hold remains of
  // abandoned branches.
  std::array<Stop, kRouteBufferPoints> work_{}, nearest_{}, output_{};
};

// ---------------------------------------------------------------------------
// The game's search over the same view in guest memory.

constexpr std::uint32_t kLocation = 0x00900000;
constexpr std::uint32_t kTable = 0x00910000;
constexpr std::uint32_t kFlagRecord = 0x00920000;
constexpr std::uint32_t kFlagNode = 0x00920100;
constexpr std::uint32_t kObstacle = 0x00930000;
constexpr std::uint32_t kObstacleNode = 0x00930200;
constexpr std::uint32_t kWalker = 0x00940000;
constexpr std::uint32_t kRoute = 0x00950000;
// The count lies directly behind the route buffer.
constexpr std::uint32_t kCount = kRoute + kRouteBufferBytes;
constexpr std::int32_t kViewLocation = 7;
constexpr std::int32_t kViewId = 2;

void write_node(std::uint32_t node, std::uint32_t data) {
  wr32(node + kListNodeData, data);
  wr32(node + kListNodeNext, 0);
}

// Clears the whole record first, so further fields, such as the obstacle's width, must be written
// after this call.
void place_object(std::uint32_t object, std::int32_t id, ScreenPoint at, std::int32_t area) {
  guest_zero_range(object, kObjectRecordBytes);
  wr32(object + kObjectId, static_cast<std::uint32_t>(id));
  wr32(object + kObjectX, static_cast<std::uint32_t>(at.x));
  wr32(object + kObjectY, static_cast<std::uint32_t>(at.y));
  wr32(object + kObjectWalkArea, static_cast<std::uint32_t>(area));
}

// The view loaded as `load_location_areas` leaves it: the relocated table
// and the view's flag record with the areas' defaults; the obstacle among
// the placed objects.
void prepare_game(const std::vector<AreaPlan>& areas) {
  // Both benchmarks call this, and the library may run each several times; the view is built by
  // the first call, and later arguments are ignored.
  static bool prepared = false;
  if (prepared) return;
  prepared = true;
  prepare_guest_machine();
  bind_game_functions();
  poke_compass_headings();

  guest_zero_range(kLocation, kLocationRecordBytes);
  wr32(kCurrentLocation, kLocation);
  wr32(kLocation + kLocationNumber, kViewLocation);
  wr32(kLocation + kLocationScene, kViewId);
  const Bytes resource = area_resource(areas);
  guest_copy_in(kTable, resource.data(), resource.size());
  const AreaTable table(kTable);
  const std::int32_t count = table.count().get();
  const AreaFlagRecord record(kFlagRecord);
  record.location().set(kViewLocation);
  record.view().set(kViewId);
  record.area_count().set(count);
  for (std::int32_t k = 0; k < count; ++k) {
    // The resource holds addresses relative to its own start. They must be made absolute before
    // the next line follows one to the area's default, and only once, or the base would be added
    // twice.
    table.entry(k).record_address().set(table.entry(k).record_address().get() + kTable);
    wr8(record.enabled_address(k), table.entry(k).area().enabled_default().get());
  }
  wr32(kLocation + kLocationAreas, kTable);
  write_node(kFlagNode, kFlagRecord);
  wr32(kLocation + kLocationAreaFlags, kFlagNode);

  place_object(kObstacle, kObstacleId, kObstacleAt, -1);
  wr16(kObstacle + kObjectWidth, static_cast<std::uint16_t>(kObstacleWidth));
  write_node(kObstacleNode, kObstacle);
  // The placed list has this single node, so the obstacle is the only object in it; the walker is
  // handed to the search by its address instead.
  wr32(kLocation + location_list(LocationList::placed), kObstacleNode);
  place_object(kWalker, kWalkerId, kStart, kStartArea);
}

// Reads what the last call left in guest memory, so it must follow at least one search.
std::vector<Stop> game_route() {
  std::vector<Stop> stops;
  const std::int32_t count = rds32(kCount);
  for (std::int32_t i = 0; i < count; ++i) {
    const RoutePoint point = route_point(kRoute, i);
    stops.push_back({{point.x().get(), point.y().get()}, point.heading().get(), point.area_id().get()});
  }
  return stops;
}

// Both searches must find the same route, and one that passes the view.
bool same_as_other_side(benchmark::State& state, const std::vector<Stop>& route) {
  // Kept across calls: the first route to arrive, from either side, is the measure for all later
  // ones. If a filter runs only one benchmark, its route is compared with nothing but its own
  // repeats.
  static std::vector<Stop> first;
  if (route.size() < 4) {
    state.SkipWithError("the route does not pass the view");
    return false;
  }
  if (first.empty()) first = route;
  if (route != first) {
    state.SkipWithError("the game and the transcription found different routes");
    return false;
  }
  return true;
}

void run_game(benchmark::State& state) {
  const std::vector<AreaPlan> areas = two_rows();
  prepare_game(areas);
  for (auto _ : state) {
    // The game's search takes the addresses of the count, the route buffer and the walker record,
    // and its results are read back from there.
    game_call<GameFn::route_search>(kStart.x, kStart.y, kTarget.x, kTarget.y, kCount, kRoute,
                                    kWalker);
    benchmark::DoNotOptimize(rd32(kCount));
  }
  same_as_other_side(state, game_route());
}

void run_host(benchmark::State& state) {
  const std::vector<AreaPlan> areas = two_rows();
  prepare_game(areas);  // the data image's heading constants
  HostRouteSearch search(areas, {{kObstacleId, kObstacleAt, kObstacleWidth}});
  std::vector<Stop> route;
  for (auto _ : state) {
    // One search object serves all iterations: search resets its counts, best lengths and marks
    // first, so every iteration does the same work.
    route = search.search(kStart, kTarget, kWalkerId, kStartArea);
    benchmark::DoNotOptimize(route.data());
  }
  same_as_other_side(state, route);
}

}  // namespace

int main(int argc, char** argv) {
  // The names must match those in the function below, which pairs the game's run with the host's
  // for the ratio.
  benchmark::RegisterBenchmark("route_search/game", run_game)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("route_search/host", run_host)->Unit(benchmark::kMicrosecond);
  return bench_support::run_with_ratios(argc, argv, [](const std::string& name) {
    return name == "route_search/game" ? std::string("route_search/host") : std::string();
  });
}
