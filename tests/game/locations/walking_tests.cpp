// Walking an object to a point: the route handed to its sprite with the
// arrival routine, the heading table's lookup and the sprite's flags.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/locations/walking.h"
#include "game/records/sprite_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/walk_area_test.h"

namespace {

constexpr std::uint32_t kTarget = 0x00300000;
constexpr std::uint32_t kArrival = 0x004A9237;

// Screen coordinates, with y growing downwards: from (0, 0) to (0, 10) is 180, not 0.
struct HeadingCase {
  std::string name;
  std::int32_t x1, y1, x2, y2;
  std::int32_t heading;  // whole degrees, 0 up, 90 right
  // Lets GoogleTest print a failing case by its name instead of as raw bytes.
  friend void PrintTo(const HeadingCase& c, std::ostream* out) { *out << c.name; }
};

class HeadingLookup : public WalkAreaTest, public ::testing::WithParamInterface<HeadingCase> {
 protected:
  // A table that tells one heading from its neighbours: below `heading` 11,
  // at it 22, above it 0 (past every limit).
  static void probe(std::int32_t heading) {
    // Eight pairs of a limit and a value, 8 bytes apart. For 90 the limits are 90 and then seven
    // times 91: a heading of 89 gives 11, 90 gives 22, and 91 passes them all and gives 0.
    wr32(kHeadingTable, static_cast<std::uint32_t>(heading));
    wr32(kHeadingTable + 4, 11);
    // Filling the remaining pairs leaves no other limit in them that a heading above the probed
    // one could match.
    for (std::uint32_t i = 1; i < 8; ++i) {
      wr32(kHeadingTable + 8 * i, static_cast<std::uint32_t>(heading + 1));
      wr32(kHeadingTable + 8 * i + 4, 22);
    }
  }
  static std::uint32_t lookup(const HeadingCase& c) {
    return game_call<GameFn::heading_lookup>(c.x1, c.y1, c.x2, c.y2);
  }
};

// The three probes pin the heading to one whole degree from both sides. For heading 0 the last
// probe starts with the limit -1 and must still give 0, so limits compare as signed numbers;
// unsigned, -1 would be the largest limit and give 11.
TEST_P(HeadingLookup, GivesTheValueOfTheFirstLimitAboveTheHeading) {
  const HeadingCase& c = GetParam();
  probe(c.heading);
  EXPECT_EQ(lookup(c), 22u);
  probe(c.heading + 1);
  EXPECT_EQ(lookup(c), 11u);
  probe(c.heading - 1);
  EXPECT_EQ(lookup(c), 0u);
}

// The expected degrees fit an angle from level that loses its fraction before it is combined with
// the quarter turn. SteepUpRight goes 1 right and 60 up, 89.05 degrees from level; that counts as
// 89, and 90 - 89 gives 1.
INSTANTIATE_TEST_SUITE_P(
    Headings, HeadingLookup,
    ::testing::Values(HeadingCase{"Right", 0, 0, 10, 0, 90}, HeadingCase{"Down", 0, 0, 0, 10, 180},
                      HeadingCase{"Up", 0, 0, 0, -10, 0}, HeadingCase{"NoMove", 4, 4, 4, 4, 0},
                      HeadingCase{"Left", 0, 0, -10, 0, 270},
                      HeadingCase{"UpRight", 0, 0, 10, -10, 45},
                      HeadingCase{"DownRight", 0, 0, 10, 10, 135},
                      HeadingCase{"DownLeft", 0, 0, -10, 10, 225},
                      HeadingCase{"UpLeft", 0, 0, -10, -10, 315},
                      // 0.92 degrees below level falls onto the axis.
                      HeadingCase{"JustBelowLevel", 0, 0, 1000, 16, 90},
                      HeadingCase{"JustAboveLevelLeft", 0, 0, -1000, -16, 270},
                      HeadingCase{"SteepUpRight", 100, 100, 101, 40, 1},
                      HeadingCase{"SteepDownLeft", 100, 100, 99, 160, 181}),
    [](const auto& test) { return test.param.name; });

TEST_F(WalkAreaTest, TheConversionConstantsComeFromTheGamesData) {
  // 200 units to the half turn: down and right is 50 + 90, not 45 + 90.
  kDegreesNumerator.set(200.0);
  // 140 is past the limit 136 and below 141, which gives 6. With the usual 180 the sum would be
  // 135, below the first limit, and the answer 5.
  poke_words(kHeadingTable, {136, 5, 141, 6});
  EXPECT_EQ(game_call<GameFn::heading_lookup>(0, 0, 10, 10), 6u);
}

// Runs the real route search over a single area, x 100 to 300 and y 100 to 200, with the walker
// inside it. The sprite and drawing functions are fakes, so a test sees what walk_object_to hands
// on and in which order.
class WalkObjectTo : public WalkAreaTest {
 protected:
  void SetUp() override {
    WalkAreaTest::SetUp();
    load_areas({{1, rectangle(100, 100, 300, 200)}});
    walker_ = make_walker(3, 150, 150, -1, true);
    sprite_ = rd32(walker_ + kObjectSprite);
    fake_neighbour(GameFn::sprite_follow_path, [this](const RecordedCall& call) {
      // The stops are copied during the call, so the tests don't depend on the route's guest
      // memory afterwards.
      followed_ = route_stops(call.arguments[2], static_cast<std::int32_t>(call.arguments[1]));
      return 0u;
    });
    fake_neighbour(GameFn::sprite_path_set_callback);
    fake_neighbour(GameFn::draw_route_path);
  }
  // Stores the target as two 16-bit words, x first, and returns the game's answer: 1 for a walk
  // that counts as started, 0 for none. An arrival of 0 means no routine.
  std::uint32_t walk_to(std::int16_t x, std::int16_t y, std::uint32_t arrival = kArrival) {
    wr16(kTarget, static_cast<std::uint16_t>(x));
    wr16(kTarget + 2, static_cast<std::uint16_t>(y));
    return game_call<GameFn::walk_object_to>(walker_, kTarget, arrival);
  }
  // The functions in the order they were called, for tests where the sequence matters.
  std::vector<GameFn> called() const {
    std::vector<GameFn> functions;
    for (const NeighbourCall& call : neighbour_calls()) functions.push_back(call.function);
    return functions;
  }

  std::uint32_t walker_ = 0;
  std::uint32_t sprite_ = 0;
  std::vector<RouteStop> followed_;
};

TEST_F(WalkObjectTo, HandsTheRouteToTheSpriteWithTheArrivalRoutine) {
  EXPECT_EQ(walk_to(250, 150), 1u);
  // Inside one area the route is a straight line, so it has two stops, the start and the target.
  EXPECT_EQ(followed_,
            (std::vector<RouteStop>{{150, 150, 6, 1}, {250, 150, kHeadingRight, 1}}));
  const std::vector<NeighbourCall> follow = calls_of(GameFn::sprite_follow_path);
  ASSERT_EQ(follow.size(), 1u);
  EXPECT_EQ(follow[0].arguments[0], sprite_);
  EXPECT_EQ(follow[0].arguments[3], 1u);  // scales from the walk areas
  const std::vector<NeighbourCall> arrival = calls_of(GameFn::sprite_path_set_callback);
  ASSERT_EQ(arrival.size(), 1u);
  EXPECT_EQ(std::vector<std::uint32_t>(arrival[0].arguments.begin(), arrival[0].arguments.begin() + 3),
            (std::vector<std::uint32_t>{sprite_, 0, kArrival}));
  EXPECT_TRUE(calls_of(GameFn::draw_route_path).empty());
}

TEST_F(WalkObjectTo, TheTargetsWordsAreSignExtended) {
  // -20 is stored as 0xFFEC. Read without its sign it would be 65516, far below the area's bottom
  // edge at 200, and y could not end on the top edge at 100.
  EXPECT_EQ(walk_to(250, -20), 1u);
  EXPECT_EQ(followed_.back().y, 100);  // moved onto the top edge
}

TEST_F(WalkObjectTo, WithoutAnArrivalRoutineThePathKeepsNone) {
  EXPECT_EQ(walk_to(250, 150, 0), 1u);
  EXPECT_TRUE(calls_of(GameFn::sprite_path_set_callback).empty());
}

TEST_F(WalkObjectTo, WithTheOverlayOnTheRouteIsDrawnBeforeTheSpriteWalks) {
  wr32(kRouteOverlaySwitch, 1);
  EXPECT_EQ(walk_to(250, 150), 1u);
  EXPECT_EQ(called(), (std::vector<GameFn>{GameFn::apply_palette_resource, GameFn::draw_route_path,
                                           GameFn::sprite_follow_path,
                                           GameFn::sprite_path_set_callback}));
  // The 2 matches the number of stops in this route, its start and its end.
  EXPECT_EQ(calls_of(GameFn::draw_route_path)[0].arguments[0], 2u);
}

TEST_F(WalkObjectTo, AnObjectAlreadyThereDoesNotWalk) {
  EXPECT_EQ(walk_to(150, 150), 0u);
  EXPECT_TRUE(calls_of(GameFn::sprite_follow_path).empty());
}

TEST_F(WalkObjectTo, AnObjectWithoutARouteDoesNotWalk) {
  // (600, 400) lies outside the only area. A target outside is moved onto an edge, as the test
  // with -20 shows, but a start outside leaves no route.
  wr32(walker_ + kObjectX, 600);
  wr32(walker_ + kObjectY, 400);
  EXPECT_EQ(walk_to(250, 150), 0u);
  EXPECT_TRUE(calls_of(GameFn::sprite_follow_path).empty());
}

TEST_F(WalkObjectTo, NoObjectOrNoSpriteCountsAsStartedWithoutASearch) {
  // Faking the search makes a call to it visible; the answer 1 therefore comes from the missing
  // object or sprite alone.
  fake_neighbour(GameFn::route_search);
  EXPECT_EQ(game_call<GameFn::walk_object_to>(0u, kTarget, kArrival), 1u);
  wr32(walker_ + kObjectSprite, 0);
  EXPECT_EQ(walk_to(250, 150), 1u);
  EXPECT_TRUE(calls_of(GameFn::route_search).empty());
}

TEST_F(WalkAreaTest, SpriteFlagsAreReadAndSetInTheirBits) {
  const Sprite sprite(fixture_block(Sprite::kBytes));
  EXPECT_EQ(game_call<GameFn::sprite_is_walking>(sprite.address()), 0u);
  // An address in the path field is what makes a sprite count as walking, and the answer is 1, not
  // the address.
  sprite.path().set(0x123450);
  EXPECT_EQ(game_call<GameFn::sprite_is_walking>(sprite.address()), 1u);
  // From 0xFF, clearing the done flags leaves 0xDB, so bits 0x20 and 0x04 go. Marking the script
  // done then sets 0x04 alone: 0xDB becomes 0xDF.
  sprite.flags().set(0xFF);
  game_call<GameFn::sprite_clear_done_flags>(sprite.address());
  EXPECT_EQ(sprite.flags().get(), 0xDB);
  game_call<GameFn::sprite_mark_script_done>(sprite.address());
  EXPECT_EQ(sprite.flags().get(), 0xDF);
  // The area is read from the waypoint key and widened with its sign: -7 comes back as 0xFFFFFFF9.
  sprite.waypoint_key().set(-7);
  EXPECT_EQ(game_call<GameFn::sprite_get_area>(sprite.address()), 0xFFFFFFF9u);
  EXPECT_EQ(game_call<GameFn::walk_path_flag>(), 1u);
}

}  // namespace
