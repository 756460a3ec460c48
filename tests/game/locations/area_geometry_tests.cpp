// The geometry of walk areas through the game functions' bindings: results
// truncate toward zero, and values that are not numbers give 0x80000000.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/area_resource_builder.h"
#include "tests/support/guest_machine_test.h"

namespace {

// Every binding that writes a point takes two separate addresses, one for x and one for y; the
// tests pass kOut and kOut + 4. The input records go to kShape, 64 KiB higher, so results and
// input do not overlap.
constexpr std::uint32_t kOut = 0x00200000;
constexpr std::uint32_t kShape = 0x00210000;
// The x86 floating-point unit stores this value when a number cannot be converted to a 32-bit
// integer. The tests cast the unsigned return value to signed before comparing with it.
constexpr std::int32_t kIndefinite = INT32_MIN;

struct Point {
  std::int32_t x, y;
  friend bool operator==(const Point&, const Point&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Point& p) {
    return out << "(" << p.x << ", " << p.y << ")";
  }
};

// Reads both words back as signed numbers, because a missing crossing is reported as (-1, -1).
Point written() { return {rds32(kOut), rds32(kOut + 4)}; }

class AreaGeometry : public GuestMachineTest {};

// The root of 2 is 1.41 and gives 1. In the last case each square, 1,600,000,000, still fits in 32
// bits, but the sum 3,200,000,000 reads as -1,094,967,296 when signed.
TEST_F(AreaGeometry, DistancesAreTruncated) {
  EXPECT_EQ(game_call<GameFn::point_distance>(0, 0, 3, 4), 5u);
  EXPECT_EQ(game_call<GameFn::point_distance>(0, 0, 1, 1), 1u);
  EXPECT_EQ(game_call<GameFn::point_distance>(7, -2, 7, -2), 0u);
  // A sum of squares that passes 2^31 turns negative: its root is no number.
  EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::point_distance>(0, 0, 40000, 40000)),
            kIndefinite);
}

// The segment runs from a to b and p is the point asked about. `nearest` is the expected point
// after truncation, and `distance` is measured from p to that truncated point, not to the exact
// one on the line.
struct NearestCase {
  std::string name;
  Point a, b, p, nearest;
  std::int32_t distance;
  friend void PrintTo(const NearestCase& c, std::ostream* out) { *out << c.name; }
};

class SegmentNearestPoint : public AreaGeometry, public ::testing::WithParamInterface<NearestCase> {};

TEST_P(SegmentNearestPoint, WritesThePointAndReturnsTheTruncatedDistanceToIt) {
  const NearestCase& c = GetParam();
  // The arguments are the two ends, then the point, then the two output addresses. The cast keeps
  // the comparison with the signed expectation free of a sign mismatch.
  const auto distance = static_cast<std::int32_t>(game_call<GameFn::segment_nearest_point>(
      c.a.x, c.a.y, c.b.x, c.b.y, c.p.x, c.p.y, kOut, kOut + 4));
  EXPECT_EQ(written(), c.nearest);
  EXPECT_EQ(distance, c.distance);
}

// The position t along the segment is held to the two ends: (5, 22) lies before (10, 10), so the
// distance is that of the offsets 5 and 12, which is 13; (26, 2) lies beyond (20, 10), with
// offsets 6 and 8, which is 10. In AThirdThatFallsShort the distance cannot tell the two answers
// apart: it is 5 from (1, 0) and 5.099, truncated to 5, from (0, 0). Only the written point shows
// the truncation.
INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentNearestPoint,
    ::testing::Values(
        // 0 / 0 is no number and counts as past the second end.
        NearestCase{"DegenerateSegment", {4, 4}, {4, 4}, {7, 8}, {4, 4}, 5},
        NearestCase{"AtAQuarter", {0, 0}, {4, 0}, {1, 5}, {1, 0}, 5},
        // 3 x (1/3 as a double) falls just short of 1.
        NearestCase{"AThirdThatFallsShort", {0, 0}, {3, 0}, {1, 5}, {0, 0}, 5},
        NearestCase{"ExactlyTheSecondEnd", {0, 0}, {4, 0}, {4, 3}, {4, 0}, 3},
        NearestCase{"BeforeTheFirstEnd", {10, 10}, {20, 10}, {5, 22}, {10, 10}, 13},
        NearestCase{"BeyondTheSecondEnd", {10, 10}, {20, 10}, {26, 2}, {20, 10}, 10},
        // t = 1/3 truncates to (0, 0), 2 away, though the line passes 1.41 away.
        NearestCase{"DistanceToTheTruncatedPoint", {0, 0}, {3, 3}, {2, 0}, {0, 0}, 2}),
    [](const auto& test) { return test.param.name; });

// Segment A runs from a1 to a2 and segment B from b1 to b2. A `crossing` of (-1, -1) stands for no
// crossing.
struct CrossingCase {
  std::string name;
  Point a1, a2, b1, b2, crossing;
  friend void PrintTo(const CrossingCase& c, std::ostream* out) { *out << c.name; }
};

class SegmentIntersection : public AreaGeometry,
                            public ::testing::WithParamInterface<CrossingCase> {};

// The function's return value is not looked at; the point it writes is the whole result, also when
// the segments miss each other.
TEST_P(SegmentIntersection, WritesTheCrossingOnSegmentA) {
  const CrossingCase& c = GetParam();
  game_call<GameFn::segment_intersection>(c.a1.x, c.a1.y, c.a2.x, c.a2.y, c.b1.x, c.b1.y, c.b2.x,
                                          c.b2.y, kOut, kOut + 4);
  EXPECT_EQ(written(), c.crossing);
}

// In TruncatedOnA the line y = x meets y = 2 - 2x/3 at (1.2, 1.2), which truncates to (1, 1).
// Touching an end counts as a crossing. MissingB and PastTheEndOfA have lines that do meet, at (5,
// 0) and (12, 0), but outside one of the segments. Collinear segments count as parallel even where
// they overlap, since they have no single crossing.
INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentIntersection,
    ::testing::Values(
        CrossingCase{"Crossing", {0, 0}, {10, 0}, {5, -5}, {5, 5}, {5, 0}},
        CrossingCase{"TouchingAnEnd", {0, 0}, {10, 0}, {10, 0}, {10, 5}, {10, 0}},
        CrossingCase{"TruncatedOnA", {0, 0}, {3, 3}, {0, 2}, {3, 0}, {1, 1}},
        CrossingCase{"MissingB", {0, 0}, {10, 0}, {5, 1}, {5, 5}, {-1, -1}},
        CrossingCase{"PastTheEndOfA", {0, 0}, {10, 0}, {12, -5}, {12, 5}, {-1, -1}},
        CrossingCase{"Parallel", {0, 0}, {10, 0}, {0, 3}, {10, 3}, {-1, -1}},
        CrossingCase{"CollinearAndOverlapping", {0, 0}, {10, 0}, {5, 0}, {15, 0}, {-1, -1}}),
    [](const auto& test) { return test.param.name; });

// `inside` is compared with the whole returned word, so the function has to give exactly 1 or 0.
struct ContainsCase {
  std::string name;
  Point point;
  std::uint32_t inside;
  friend void PrintTo(const ContainsCase& c, std::ostream* out) { *out << c.name; }
};

class AreaContainsPoint : public AreaGeometry, public ::testing::WithParamInterface<ContainsCase> {
 protected:
  // Puts one square with corners (0, 0) and (10, 10) at kShape before each test, so that a test
  // may change the record without disturbing the next.
  void SetUp() override {
    AreaGeometry::SetUp();
    poke_bytes(kShape, area_record({1, rectangle(0, 0, 10, 10)}));
  }
};

// Points of the left and top edges are inside, those of the right and bottom
// edges outside.
TEST_P(AreaContainsPoint, CountsCrossingsOfTheSquaresEdges) {
  // The half-open edges make the square hold x and y from 0 to 9. Of two squares that share an
  // edge, a point on that edge therefore belongs to just one.
  const ContainsCase& c = GetParam();
  EXPECT_EQ(game_call<GameFn::area_contains_point>(kShape, c.point.x, c.point.y), c.inside);
}

INSTANTIATE_TEST_SUITE_P(Cases, AreaContainsPoint,
                         ::testing::Values(ContainsCase{"Middle", {5, 5}, 1},
                                           ContainsCase{"LeftEdge", {0, 5}, 1},
                                           ContainsCase{"RightEdge", {10, 5}, 0},
                                           ContainsCase{"TopEdge", {5, 0}, 1},
                                           ContainsCase{"BottomEdge", {5, 10}, 0},
                                           ContainsCase{"TopLeftCorner", {0, 0}, 1},
                                           ContainsCase{"Left", {-1, 5}, 0},
                                           ContainsCase{"Above", {5, -1}, 0}),
                         [](const auto& test) { return test.param.name; });

// TEST_F works on this parameterised fixture as long as the body does not call GetParam, which
// needs a TEST_P.
TEST_F(AreaContainsPoint, AnAreaWithANegativeCountHoldsNoPoint) {
  // Only the count byte changes. Read as unsigned it would be 252, and its magnitude would be the
  // square's own 4 vertices, which do contain (5, 5); the expected 0 shows that the sign is
  // respected.
  wr8(kShape + 3, 0xFC);  // -4, the square's vertices behind it
  EXPECT_EQ(game_call<GameFn::area_contains_point>(kShape, 5, 5), 0u);
}

// The vertices are a flat list of triples, so its length has to be a multiple of 3. `z` is the
// expected height at `point`, or kIndefinite where the vertices span no plane.
struct PlaneCase {
  std::string name;
  std::vector<std::int32_t> vertices;  // x, y, z each
  Point point;
  std::int32_t z;
  friend void PrintTo(const PlaneCase& c, std::ostream* out) { *out << c.name; }
};

class AreaPlaneAt : public AreaGeometry, public ::testing::WithParamInterface<PlaneCase> {};

TEST_P(AreaPlaneAt, GivesTheFittedPlanesZ) {
  const PlaneCase& c = GetParam();
  // Converting to unsigned words keeps the bit pattern of a negative coordinate, so guest memory
  // holds it in two's complement.
  std::vector<std::uint32_t> words(c.vertices.begin(), c.vertices.end());
  poke_words(kShape, words);
  // The function gets the number of vertices, not of words: nine numbers give 3. The empty list
  // gives a count of 0.
  const auto count = static_cast<std::int32_t>(c.vertices.size() / 3);
  EXPECT_EQ(static_cast<std::int32_t>(
                game_call<GameFn::area_plane_at>(kShape, count, c.point.x, c.point.y)),
            c.z);
}

// The height is scaled by the upward part of the plane's unit normal, truncated, divided by that
// part again and truncated once more. A level plane has a scale of 1 and loses nothing, even
// outside its vertices. TruncatedTwice lies on z = 100 + x, so the exact height at x = 100 is 200;
// 200 x 0.7071 = 141.42 becomes 141, and the division then gives 199. Collinear or absent vertices
// define no normal, hence the indefinite value.
INSTANTIATE_TEST_SUITE_P(
    Cases, AreaPlaneAt,
    ::testing::Values(
        PlaneCase{"OneScaleEverywhere", {0, 0, 200, 300, 0, 200, 100, 400, 200}, {50, 60}, 200},
        PlaneCase{"OneScaleFarOutside", {0, 0, 200, 300, 0, 200, 100, 400, 200}, {900, -70}, 200},
        // v = truncate(141.42...) = 141, and 141 / 0.7071... = 199.4.
        PlaneCase{"TruncatedTwice", {0, 0, 100, 200, 0, 300, 0, 100, 100}, {100, 20}, 199},
        // z = 100 + y / 2 would give 200; v = 178 and 178 / 0.894... = 199.01.
        PlaneCase{"ARisingQuadLosesAUnit",
                  {0, 0, 100, 400, 0, 100, 400, 400, 300, 0, 400, 300},
                  {100, 200},
                  199},
        PlaneCase{"CollinearVertices", {0, 0, 10, 5, 5, 20, 10, 10, 30}, {3, 3}, kIndefinite},
        PlaneCase{"NoVertices", {}, {3, 3}, kIndefinite}),
    [](const auto& test) { return test.param.name; });

}  // namespace
