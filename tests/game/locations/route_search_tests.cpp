// Routes through the walk areas of small views: doors crossed and missed,
// chains of areas, the nearest route when the goal cannot be reached,
// detours around standing objects and the start area of characters.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/locations/route_search.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/walk_area_test.h"

namespace {

constexpr std::uint32_t kNoStartAreaMessage = 0x4F474B;
constexpr std::uint32_t kUnknownLinkMessage = 0x4F4735;

// Area 1 lies left of x = 300, its edge 2 the door from (300, 100) to
// (300, 200) into area 2 on the right.
std::vector<AreaPlan> door_areas() {
  const std::vector<AreaVertexPlan> left = {{100, 0, 256},   {300, 0, 256},   {300, 100, 256},
                                            {300, 200, 256}, {300, 300, 256}, {100, 300, 256}};
  return {{1, left, {{2, 2}}}, {2, rectangle(300, 0, 500, 300), {{1, 3}}}};
}

// Areas 1, 3 and 2 in a row of squares 100 wide, each linked to its
// neighbours through their shared edge: 1 and 2 meet only through 3.
std::vector<AreaPlan> row_of_three() {
  return {{1, rectangle(0, 0, 100, 100), {{3, 1}}},
          {3, rectangle(100, 0, 200, 100), {{1, 3}, {2, 1}}},
          {2, rectangle(200, 0, 300, 100), {{3, 3}}}};
}

class RouteSearch : public WalkAreaTest {
 protected:
  // Records each step of the search on its way to the real one.
  void record_search_steps() {
    steps_.fake(GameFn::route_search_from, 8, [](const RecordedCall& call) {
      const std::vector<std::uint32_t>& a = call.arguments;
      return static_cast<std::uint32_t>(route_search_from(
          a[0], a[1], static_cast<std::int32_t>(a[2]), a[3], a[4], static_cast<std::int32_t>(a[5]),
          static_cast<std::int32_t>(a[6]), static_cast<std::int32_t>(a[7])));
    });
  }
  // The ids of the areas that the steps searched from, in order.
  std::vector<std::int32_t> searched_areas() const {
    std::vector<std::int32_t> ids;
    for (const RecordedCall& call : steps_.calls()) ids.push_back(rds32(call.arguments[0]));
    return ids;
  }

 private:
  GameCallRecorder steps_;
};

TEST_F(RouteSearch, InOneAreaTheRouteIsTheStartAndTheTarget) {
  load_areas({{1, rectangle(100, 100, 300, 200)}});
  const std::uint32_t walker = make_walker(3, 150, 150);
  EXPECT_EQ(search(walker, 150, 150, 250, 150),
            (std::vector<RouteStop>{{150, 150, kStartHeading, 1}, {250, 150, kHeadingRight, 1}}));
}

// The start point is snapped into the object's area: an inner point moves by
// (-1, -1).
TEST_F(RouteSearch, AStartSnappedIntoTheObjectsAreaMovesUpAndLeft) {
  load_areas({{1, rectangle(100, 100, 300, 200)}});
  const std::uint32_t walker = make_walker(3, 150, 150, 1);
  EXPECT_EQ(search(walker, 150, 150, 250, 150),
            (std::vector<RouteStop>{{149, 149, kStartHeading, 1}, {250, 150, kHeadingRight, 1}}));
}

TEST_F(RouteSearch, TheSpritesAreaComesBeforeTheObjectsOwn) {
  load_areas({{1, rectangle(100, 100, 300, 200)}, {2, rectangle(100, 100, 300, 200)}});
  const std::uint32_t walker = make_walker(3, 150, 150, 1, true, 2);
  EXPECT_EQ(search(walker, 150, 150, 250, 150).front(), (RouteStop{149, 149, kStartHeading, 2}));
}

struct DoorCase {
  std::string name;
  std::int32_t x1, y1, x2, y2;
  std::vector<RouteStop> route;
  friend void PrintTo(const DoorCase& c, std::ostream* out) { *out << c.name; }
};

class DoorToTheGoal : public RouteSearch, public ::testing::WithParamInterface<DoorCase> {};

TEST_P(DoorToTheGoal, IsPassedStraightOrByTheEndWithTheShorterWay) {
  const DoorCase& c = GetParam();
  load_areas(door_areas());
  EXPECT_EQ(search(make_walker(3, c.x1, c.y1), c.x1, c.y1, c.x2, c.y2), c.route);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DoorToTheGoal,
    ::testing::Values(
        DoorCase{"Crossed", 200, 150, 400, 150, {{200, 150, 6, 1}, {400, 150, 2, 2}}},
        // 80 + 70 by (300, 100) against 180 + 170 by (300, 200).
        DoorCase{"MissedNearTheFirstEnd",
                 290, 20, 305, 30,
                 {{290, 20, 6, 1}, {300, 100, 4, 2}, {305, 30, 0, 2}}},
        // 275 both ways: the second end.
        DoorCase{"MissedWithATie",
                 290, 20, 305, 295,
                 {{290, 20, 6, 1}, {300, 200, 4, 2}, {305, 295, 4, 2}}}),
    [](const auto& test) { return test.param.name; });

// The straight way crosses the door of 1 and 3 at (100, 50), which moves
// into area 3 as (100, 49).
TEST_F(RouteSearch, AreasBetweenAddTheirDoorPoints) {
  load_areas(row_of_three());
  EXPECT_EQ(search(make_walker(3, 50, 50), 50, 50, 250, 50),
            (std::vector<RouteStop>{{50, 50, 6, 1}, {100, 49, 2, 3}, {250, 50, 2, 2}}));
}

TEST_F(RouteSearch, AnUnreachableGoalGivesTheRouteEndingNearestToTheTarget) {
  std::vector<AreaPlan> areas = row_of_three();
  areas[1].links.pop_back();  // 3 no longer leads to 2
  load_areas(areas);
  // Area 3's corner (200, 0), 70 from the target, is the nearest end.
  EXPECT_EQ(search(make_walker(3, 50, 50), 50, 50, 250, 50),
            (std::vector<RouteStop>{{50, 50, 6, 1}, {100, 49, 2, 3}, {200, 0, 1, 3}}));
}

TEST_F(RouteSearch, ADisabledAreaBetweenIsNotPassed) {
  std::vector<AreaPlan> areas = row_of_three();
  areas[1].enabled = 0;
  load_areas(areas);
  // Area 1's corner (100, 0) is the nearest end; a vertex counts as inside.
  EXPECT_EQ(search(make_walker(3, 50, 50), 50, 50, 250, 50),
            (std::vector<RouteStop>{{50, 50, 6, 1}, {100, 0, 1, 1}}));
}

TEST_F(RouteSearch, ATargetOutsideEveryAreaMovesOntoTheNearestEdgeAndInside) {
  load_areas({{1, rectangle(100, 100, 300, 200)}});
  EXPECT_EQ(search(make_walker(3, 150, 150), 150, 150, 150, 400),
            (std::vector<RouteStop>{{150, 150, 6, 1}, {149, 199, 4, 1}}));
}

TEST_F(RouteSearch, ALinkToAnAreaNotInTheTableIsSkippedWithADebugLine) {
  std::vector<AreaPlan> areas = row_of_three();
// GCC 12 at -O2 sees a null pointer in the vector's own reallocation.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
  areas[0].links.insert(areas[0].links.begin(), {77, 1});
#pragma GCC diagnostic pop
  load_areas(areas);
  g_service_fakes.prints.clear();
  EXPECT_EQ(search(make_walker(3, 50, 50), 50, 50, 250, 50).size(), 3u);
  EXPECT_EQ(g_service_fakes.prints,
            (std::vector<std::vector<std::uint32_t>>{{kUnknownLinkMessage}}));
}

TEST_F(RouteSearch, ALinkWhoseEdgeIsNoEdgeOfTheAreaIsSkipped) {
  std::vector<AreaPlan> areas = row_of_three();
  areas[0].links = {{3, 4}, {3, -1}};
  load_areas(areas);
  // Only area 1's corners remain.
  EXPECT_EQ(search(make_walker(3, 50, 50), 50, 50, 250, 50).back(), (RouteStop{100, 0, 1, 1}));
}

// A standing object whose base line (100, from 180 to 220) crosses the leg
// from (200, 20) to (200, 180).
class Detours : public RouteSearch {
 protected:
  void SetUp() override {
    RouteSearch::SetUp();
    load_areas({{1, rectangle(0, 0, 400, 200)}});
  }
  std::vector<RouteStop> route() { return search(make_walker(3, 200, 20), 200, 20, 200, 180); }
  static std::vector<RouteStop> straight() {
    return {{200, 20, 6, 1}, {200, 180, kHeadingDown, 1}};
  }
};

TEST_F(Detours, AStandingObjectIsPassedOnePixelBeyondItsBaseLine) {
  place_obstacle(40, 200, 100, 40);
  EXPECT_EQ(route(), (std::vector<RouteStop>{{200, 20, 6, 1}, {221, 101, 4, 1}, {200, 180, 4, 1}}));
}

TEST_F(Detours, TheWalkerItselfAndWalkingObjectsAreNoObstacles) {
  place_obstacle(3, 200, 100, 40);
  place_obstacle(41, 200, 100, 40, true);
  EXPECT_EQ(route(), straight());
}

TEST_F(Detours, ADetourPointOutsideEveryEnabledAreaIsNotUsed) {
  place_obstacle(40, 380, 100, 40);  // the detour point would be (401, 101)
  EXPECT_EQ(search(make_walker(3, 390, 20), 390, 20, 390, 180),
            (std::vector<RouteStop>{{390, 20, 6, 1}, {390, 180, kHeadingDown, 1}}));
}

TEST_F(Detours, TwoObstaclesArePassedNearestFirst) {
  place_obstacle(40, 200, 150, 40);
  place_obstacle(42, 200, 60, 20);
  EXPECT_EQ(route(), (std::vector<RouteStop>{{200, 20, 6, 1},
                                             {211, 61, 4, 1},
                                             {221, 151, 4, 1},
                                             {200, 180, 5, 1}}));
}

// Area 1 is disabled and holds the start; area 2 beside it is enabled.
class DisabledStartArea : public RouteSearch {
 protected:
  void SetUp() override {
    RouteSearch::SetUp();
    load_areas({{1, rectangle(100, 100, 200, 200), {{2, 1}}, 0},
                {2, rectangle(200, 100, 300, 200), {{1, 3}}}});
  }
};

TEST_F(DisabledStartArea, IsKeptByAnObjectThatIsNoCharacter) {
  EXPECT_EQ(search(make_walker(20, 195, 150, 1), 195, 150, 250, 150),
            (std::vector<RouteStop>{{194, 149, 6, 1}, {250, 150, 2, 2}}));
}

TEST_F(DisabledStartArea, IsLeftForAnEnabledAreaNearbyByACharacter) {
  EXPECT_EQ(search(make_walker(3, 195, 150, 1), 195, 150, 250, 150),
            (std::vector<RouteStop>{{194, 149, 6, 2}, {250, 150, 2, 2}}));
}

TEST_F(RouteSearch, WithoutAStartAreaThereIsNoRoute) {
  load_areas({{1, rectangle(100, 100, 200, 200)}});
  EXPECT_TRUE(search(make_walker(3, 500, 400), 500, 400, 150, 150).empty());
  EXPECT_EQ(g_service_fakes.prints,
            (std::vector<std::vector<std::uint32_t>>{{kNoStartAreaMessage}}));
}

TEST_F(RouteSearch, WithoutAnAreaTableThereIsNoRoute) {
  EXPECT_TRUE(search(make_walker(3, 150, 150), 150, 150, 250, 150).empty());
  EXPECT_TRUE(g_service_fakes.prints.empty());
}

// A row of `areas` areas 10 wide, each linked to its neighbours; the route
// from the first to the last passes a door point in each area between.
std::vector<AreaPlan> chain(std::int32_t areas) {
  std::vector<AreaPlan> chain;
  for (std::int32_t i = 1; i <= areas; ++i) {
    const auto left = static_cast<std::int16_t>(10 * (i - 1));
    chain.push_back({i, rectangle(left, 0, static_cast<std::int16_t>(left + 10), 50),
                     {{static_cast<std::int8_t>(i + 1), 1}, {static_cast<std::int8_t>(i - 1), 3}}});
  }
  return chain;
}

TEST_F(RouteSearch, AChainOfSixtyThreePointsReachesTheTarget) {
  load_areas(chain(63));
  const std::vector<RouteStop> route = search(make_walker(3, 5, 25), 5, 25, 625, 25);
  ASSERT_EQ(route.size(), 63u);
  EXPECT_EQ(route[1], (RouteStop{10, 24, 2, 2}));
  // Each door point moves up a row into its area, so the last leg goes down.
  EXPECT_EQ(route.back(), (RouteStop{625, 25, 3, 63}));
}

// The route would need 64 points: it is a dead end, and the nearest route
// ends at the door point into the last area but one.
TEST_F(RouteSearch, AChainThatWouldNeedSixtyFourPointsIsADeadEnd) {
  load_areas(chain(64));
  const std::vector<RouteStop> route = search(make_walker(3, 5, 25), 5, 25, 635, 25);
  ASSERT_EQ(route.size(), 63u);
  EXPECT_EQ(route.back().x, 620);
  EXPECT_EQ(route.back().area, 63);
}

// Area 1 links to area 3, a dead end, and then to itself; area 2, the goal,
// has no link. Following area 3 from inside area 1's own link must leave
// area 1 marked, or its own link would be followed again and again.
TEST_F(RouteSearch, AnAreaThatLinksToItselfIsPassedOnce) {
  load_areas({{1, rectangle(0, 0, 100, 100), {{3, 1}, {1, 1}}},
              {3, rectangle(100, 0, 200, 100)},
              {2, rectangle(300, 0, 400, 100)}});
  record_search_steps();
  EXPECT_EQ(search(make_walker(3, 50, 50), 50, 50, 350, 50),
            (std::vector<RouteStop>{{50, 50, 6, 1}, {100, 49, 2, 3}, {200, 0, 1, 3}}));
  EXPECT_EQ(searched_areas(), (std::vector<std::int32_t>{1, 3, 1, 3}));
}

// Areas 4 and 5 share one record, which links to area 7, a dead end, then
// to area 5 and back to area 1; area 9, the goal, has no link.
TEST_F(RouteSearch, TwoEntriesOfOneRecordAreOneArea) {
  std::vector<AreaPlan> areas = {{1, rectangle(0, 0, 100, 100), {{4, 1}}},
                                 {4, rectangle(100, 0, 200, 100), {{7, 1}, {5, 3}, {1, 3}}},
                                 {5, rectangle(100, 0, 200, 100)},
                                 {7, rectangle(200, 0, 300, 100)},
                                 {9, rectangle(400, 0, 500, 100)}};
  Bytes bytes = area_resource(areas);
  // Area 5's entry names area 4's record.
  const std::uint32_t shared = area_record_offset(areas, 1);
  for (int i = 0; i < 4; ++i) bytes[2 + 8 * 2 + 4 + i] = static_cast<std::uint8_t>(shared >> (8 * i));
  load_area_bytes(bytes);
  record_search_steps();
  search(make_walker(3, 50, 50), 50, 50, 450, 50);
  EXPECT_EQ(searched_areas(), (std::vector<std::int32_t>{1, 4, 7, 5, 7}));
}

// Seventy areas of one square share the start point as a corner, each linked
// to the next through the edge from that corner, and the last links to the
// goal: every door point is the start point again, so the route never grows,
// but a route through more areas than a route has points is a dead end.
TEST_F(RouteSearch, ARouteThroughMoreThanSixtyThreeAreasIsADeadEnd) {
  std::vector<AreaPlan> areas;
  for (std::int8_t i = 1; i <= 70; ++i)
    areas.push_back({i, rectangle(100, 100, 200, 200), {{static_cast<std::int8_t>(i + 1), 0}}});
  areas.push_back({71, rectangle(0, 0, 100, 100)});
  load_areas(areas);
  const std::vector<RouteStop> route = search(make_walker(3, 100, 100, 1), 100, 100, 50, 50);
  ASSERT_EQ(route.size(), 2u);
  EXPECT_EQ(route.back().x, 100);
  EXPECT_EQ(route.back().y, 100);
}

TEST_F(RouteSearch, APointEqualToTheLastOnlyTakesItsAreaId) {
  GuestFrame frame(16 * 64 + 4);
  const std::uint32_t count = frame.address() + 16 * 64;
  load_areas({{1, rectangle(0, 0, 100, 100)}});
  poke_words(frame.address(), {10, 10, 6, 1, 40, 10, 2, 1});
  wr32(count, 2);
  EXPECT_EQ(game_call<GameFn::route_add_point>(frame.address(), count, 40, 10, 0x105, 3), 0u);
  EXPECT_EQ(rd32(count), 2u);
  EXPECT_EQ(route_stops(frame.address(), 2).back(), (RouteStop{40, 10, 2, 5}));
}

TEST_F(RouteSearch, AFullBufferTakesNoFurtherPoint) {
  GuestFrame frame(16 * 64 + 4);
  const std::uint32_t count = frame.address() + 16 * 64;
  load_areas({{1, rectangle(0, 0, 100, 100)}});
  wr32(count, 64);
  EXPECT_EQ(game_call<GameFn::route_add_point>(frame.address(), count, 40, 10, 1, 3), 0u);
  EXPECT_EQ(rd32(count), 64u);
}

}  // namespace
