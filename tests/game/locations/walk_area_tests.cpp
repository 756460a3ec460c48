// The walk areas of a view: which area holds a point and its scale there,
// points moved into areas, the enabled bytes and the spots of a view.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/walk_area_records.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/walk_area_test.h"

namespace {

// Debug lines of the game's data.
constexpr std::uint32_t kNoInsidePointMessage = 0x4F4720;
constexpr std::uint32_t kNoAreaFlagMessage = 0x4F4844;
constexpr std::uint32_t kNoSuchSpotMessage = 0x4F4761;
constexpr std::uint32_t kNoSpotViewMessage = 0x4F4782;

// Two neighbouring guest words used for results: the id and scale of a lookup, or the x and y of a
// point, the second at + 4.
constexpr std::uint32_t kWords = 0x00300000;
constexpr std::uint32_t kUntouched = 0x5A5A5A5A;

// Area 1 holds (100, 100) to (300, 200); area 2, disabled by default, holds
// (300, 100) to (500, 200); area 3 is a small square (200, 300) to (220, 320).
std::vector<AreaPlan> three_areas() {
  return {{1, rectangle(100, 100, 300, 200)},
          {2, rectangle(300, 100, 500, 200), {}, 0},
          {3, rectangle(200, 300, 220, 320)}};
}

// Wraps the two lookups that most tests share. Tests name areas by id where the game function
// does, but area_entry and enabled_address count from 0, so area 2 is entry 1.
class WalkAreas : public WalkAreaTest {
 protected:
  // `locate_walk_area`'s result and the two words it may write, which start
  // as kUntouched.
  struct Located {
    std::uint32_t result, id, scale;
  };
  // Marks both words anew before each call, so a value left by an earlier lookup cannot pass for a
  // result.
  static Located locate(std::uint32_t mode_word, std::int32_t x, std::int32_t y) {
    poke_words(kWords, {kUntouched, kUntouched});
    const std::uint32_t result =
        game_call<GameFn::locate_walk_area>(mode_word, x, y, kWords, kWords + 4);
    return {result, rd32(kWords), rd32(kWords + 4)};
  }
  static std::uint32_t find_at(std::int32_t x, std::int32_t y, std::uint32_t mode_word) {
    return game_call<GameFn::area_find_at>(x, y, mode_word);
  }
};

TEST_F(WalkAreas, WithoutAnAreaTableEveryPointIsInAreaMinusOneAtFullSize) {
  const Located located = locate(2, 150, 150);
  EXPECT_EQ(located.result, 1u);
  EXPECT_EQ(located.id, 0xFFFFFFFFu);
  EXPECT_EQ(located.scale, 256u);
  // The result must also come back when both output addresses are 0, as a caller that wants no id
  // or scale passes them.
  EXPECT_EQ(game_call<GameFn::locate_walk_area>(0, 150, 150, 0, 0), 1u);
}

TEST_F(WalkAreas, APointOutsideEveryAreaGivesZeroAndWritesNothing) {
  load_areas(three_areas());
  const Located located = locate(0, 600, 400);
  EXPECT_EQ(located.result, 0u);
  EXPECT_EQ(located.id, kUntouched);
  EXPECT_EQ(located.scale, kUntouched);
}

TEST_F(WalkAreas, APointInAnAreaGivesItsIdAndItsScaleAsAWholeWord) {
  // The second area's id is 9, so the id can't be mistaken for its position. Its scale rises with
  // y, 100 at the top and 300 at y 400, which at y 200 gives 100 + 200 * 200 / 400 = 200 before
  // truncation. The marker 0x5A5A5A5A in the output word would show through if fewer than four
  // bytes were written.
  load_areas({{1, rectangle(0, 0, 100, 100)},
              {9, {{200, 0, 100}, {400, 0, 100}, {400, 400, 300}, {200, 400, 300}}}});
  const Located located = locate(0, 300, 200);
  EXPECT_EQ(located.result, 1u);
  EXPECT_EQ(located.id, 9u);
  EXPECT_EQ(located.scale, 199u);  // 200 on the plane, one unit lost to truncation
}

struct ScaleCase {
  std::int16_t vertex_scale;
  std::uint32_t scale;
};

class WalkAreaScale : public WalkAreas, public ::testing::WithParamInterface<ScaleCase> {};

// Above 300 a person is drawn at full size, not at 300, and never below 2.
TEST_P(WalkAreaScale, IsKeptBetweenItsLimits) {
  load_areas({{4, rectangle(0, 0, 100, 100, GetParam().vertex_scale)}});
  EXPECT_EQ(locate(0, 50, 50).scale, GetParam().scale);
}

// The pairs stand on both sides of each limit. 300 is kept while 301 falls back to 256, so the
// drawn scale does not rise evenly here; 2 is kept and 1 is raised to 2, as is a negative scale.
INSTANTIATE_TEST_SUITE_P(Limits, WalkAreaScale,
                         ::testing::Values(ScaleCase{400, 256}, ScaleCase{301, 256},
                                           ScaleCase{300, 300}, ScaleCase{2, 2},
                                           ScaleCase{1, 2}, ScaleCase{-40, 2}),
                         [](const auto& test) {
                           // Test names may not contain a minus sign. Adding 100 turns -40 into
                           // "Scale60" and keeps the names apart.
                           return "Scale" + std::to_string(test.param.vertex_scale + 100);
                         });

// Area 2 is disabled and holds (400, 150); area 1, enabled, ends 100 pixels
// to the left, and a third area, enabled, holds (400, 155) and below.
TEST_F(WalkAreas, TheModesTreatADisabledAreaThatHoldsThePointEachInItsWay) {
  std::vector<AreaPlan> areas = three_areas();
  areas.push_back({5, rectangle(350, 155, 450, 180)});
  load_areas(areas);
  // Mode 0 looks at enabled areas that hold the point, and there is none. Mode 1 also accepts the
  // disabled area 2. Mode 2 prefers the enabled area 5, whose top edge is 5 pixels below, to the
  // disabled area right under the point.
  EXPECT_EQ(find_at(400, 150, 0), 0u);
  EXPECT_EQ(find_at(400, 150, 1), area_entry(1));
  EXPECT_EQ(find_at(400, 150, 2), area_entry(3));
  // Only the low byte of the mode's word counts.
  EXPECT_EQ(find_at(400, 150, 0x7F000001), area_entry(1));
  // An enabled area holding the point itself wins in every mode.
  EXPECT_EQ(find_at(150, 150, 0), area_entry(0));
  EXPECT_EQ(find_at(150, 150, 2), area_entry(0));
}

TEST_F(WalkAreas, ModeOneGivesTheLastDisabledAreaThatHoldsThePoint) {
  load_areas({{1, rectangle(0, 0, 100, 100), {}, 0}, {2, rectangle(50, 50, 150, 150), {}, 0}});
  // Both disabled areas hold (75, 75), so the answer depends on the order of the table: the search
  // goes on after the first match and the later one replaces it.
  EXPECT_EQ(find_at(75, 75, 1), area_entry(1));
}

TEST_F(WalkAreas, ModeTwoFallsBackOnADisabledAreaNearby) {
  load_areas({{1, rectangle(0, 0, 100, 100), {}, 0}});
  // No enabled area exists, so mode 2 takes the disabled one if it is close: 5 pixels past the
  // right edge is near enough, 11 is not.
  EXPECT_EQ(find_at(105, 50, 2), area_entry(0));
  EXPECT_EQ(find_at(111, 50, 2), 0u);
}

TEST_F(WalkAreas, AVertexStaysWhereItIsAndAnInnerPointMovesUpAndLeft) {
  load_areas(three_areas());
  // (300, 200) is area 1's lower right corner. A point on a vertex counts as settled and is not
  // shifted.
  poke_words(kWords, {300, 200});
  EXPECT_EQ(game_call<GameFn::area_snap_point>(kWords, kWords + 4, area_entry(0)), 1u);
  EXPECT_EQ(rd32(kWords), 300u);
  EXPECT_EQ(rd32(kWords + 4), 200u);

  // A point already inside is shifted by one all the same: (150, 150) becomes (149, 149). Callers
  // therefore can't expect a valid point to come back unchanged.
  poke_words(kWords, {150, 150});
  EXPECT_EQ(game_call<GameFn::area_snap_point>(kWords, kWords + 4, area_entry(0)), 1u);
  EXPECT_EQ(rd32(kWords), 149u);
  EXPECT_EQ(rd32(kWords + 4), 149u);
}

TEST_F(WalkAreas, APointOnTheRightEdgeMovesInsideAndOneFarAwayStaysWithADebugLine) {
  load_areas(three_areas());
  // The right edge is x = 220. Moving one up and left gives (219, 309), strictly inside the area.
  poke_words(kWords, {220, 310});
  EXPECT_EQ(game_call<GameFn::area_snap_point>(kWords, kWords + 4, area_entry(2)), 1u);
  EXPECT_EQ(rd32(kWords), 219u);
  EXPECT_EQ(rd32(kWords + 4), 309u);

  // 11 pixels past the edge no inside point is found: the result is 0, x keeps its value and one
  // debug line is printed. The earlier lines are cleared so that the comparison sees just this
  // one.
  poke_words(kWords, {231, 310});
  g_service_fakes.prints.clear();
  EXPECT_EQ(game_call<GameFn::area_snap_point>(kWords, kWords + 4, area_entry(2)), 0u);
  EXPECT_EQ(rd32(kWords), 231u);
  EXPECT_EQ(g_service_fakes.prints, (std::vector<std::vector<std::uint32_t>>{{kNoInsidePointMessage}}));
}

TEST_F(WalkAreas, SnappingByIdFindsTheAreaFirst) {
  load_areas(three_areas());
  poke_words(kWords, {150, 150});
  // Only the low byte of the result is meaningful here, hence the mask. The unknown id 42 gives 0
  // there.
  EXPECT_EQ(game_call<GameFn::area_snap_point_by_id>(kWords, kWords + 4, 1) & 0xFF, 1u);
  EXPECT_EQ(rd32(kWords), 149u);
  EXPECT_EQ(game_call<GameFn::area_snap_point_by_id>(kWords, kWords + 4, 42) & 0xFF, 0u);
}

// Area 1's bottom edge lies 60 pixels away, area 3's top edge 40: the point
// goes onto area 3's edge and then inside it. Disabled area 2 is skipped.
TEST_F(WalkAreas, TheNearestPointOfAnEnabledAreaIsFoundAndMovedInside) {
  load_areas(three_areas());
  // The nearest edge point is (210, 300). Here x goes down by one but y stays, as 299 would lie
  // above area 3.
  poke_words(kWords, {210, 260});
  EXPECT_EQ(game_call<GameFn::area_nearest_point>(kWords, kWords + 4), area_entry(2));
  EXPECT_EQ(rds32(kWords), 209);
  EXPECT_EQ(rds32(kWords + 4), 300);

  // Disabled area 2 ends at x 500, just 20 pixels away, yet the point goes 220 pixels to area 1's
  // edge at 300 and from there inside to (299, 149).
  poke_words(kWords, {520, 150});
  EXPECT_EQ(game_call<GameFn::area_nearest_point>(kWords, kWords + 4), area_entry(0));
  EXPECT_EQ(rds32(kWords), 299);
  EXPECT_EQ(rds32(kWords + 4), 149);
}

TEST_F(WalkAreas, WithoutAnEnabledAreaTheNearestPointStaysAndNoAreaIsFound) {
  load_areas({{2, rectangle(300, 100, 500, 200), {}, 0}});
  // Area 2 is the one area and is disabled. The result is 0 and the point must keep its values, so
  // a caller has to check the result before it takes the point as moved.
  poke_words(kWords, {10, 20});
  EXPECT_EQ(game_call<GameFn::area_nearest_point>(kWords, kWords + 4), 0u);
  EXPECT_EQ(rd32(kWords), 10u);
  EXPECT_EQ(rd32(kWords + 4), 20u);
}

TEST_F(WalkAreas, AreasAreSwitchedOnAndOffByTheirFlagBytes) {
  load_areas(three_areas());
  EXPECT_EQ(rd8(enabled_address(1)), 0);
  // Switching takes the area's id, 2, while its byte is found by position, 1. The lookups that
  // follow show that the bytes take effect at once, without loading the view again.
  game_call<GameFn::area_enable>(2);
  EXPECT_EQ(rd8(enabled_address(1)), 1);
  EXPECT_EQ(find_at(400, 150, 0), area_entry(1));
  game_call<GameFn::area_disable>(1);
  EXPECT_EQ(rd8(enabled_address(0)), 0);
  EXPECT_EQ(find_at(150, 150, 0), 0u);
}

TEST_F(WalkAreas, AnUnknownAreaHasNoFlagAndIsNotSwitched) {
  // The format is supplied so that the recorded line carries the id 42 as its argument.
  poke_text(kNoAreaFlagMessage, "no flag %d\n");
  load_areas(three_areas());
  g_service_fakes.prints.clear();
  // The one expected line comes from this call; looking up the index of an unknown area just
  // returns -1.
  game_call<GameFn::area_enable>(42);
  EXPECT_EQ(game_call<GameFn::area_find_index>(42), 0xFFFFFFFFu);
  EXPECT_EQ(g_service_fakes.prints,
            (std::vector<std::vector<std::uint32_t>>{{kNoAreaFlagMessage, 42}}));
  // Another view of the location has no flag record yet.
  wr32(kTestLocation + kLocationScene, kWalkView + 1);
  EXPECT_EQ(game_call<GameFn::area_flag_pointer>(1), 0u);
}

TEST_F(WalkAreas, AFlagRecordWithFewerAreasThanTheTableHasNoByteForTheRest) {
  load_areas(three_areas());
  const std::uint32_t record = rd32(rd32(kTestLocation + kLocationAreaFlags));
  // The record's own count, at + 8, is lowered from 3 to 2. Area 2 at position 1 keeps its byte,
  // and area 3 at position 2 gets 0 although the table still lists it: the record's count is the
  // limit, not the table's.
  wr32(record + 8, 2);
  EXPECT_NE(game_call<GameFn::area_flag_pointer>(2), 0u);
  EXPECT_EQ(game_call<GameFn::area_flag_pointer>(3), 0u);
}

TEST_F(WalkAreas, SpotsOfAViewAreWrittenSignExtended) {
  // The view is added to the table but not loaded; spots are looked up by the view's number. The
  // negative x must arrive as the full word 0xFFFFFFFB and not as 0x0000FFFB.
  const LocationView view(add_view(5, "P.PAL", "A.WLK"));
  view.spot_set_count().set(1);
  view.spot_x(0, 3).set(-5);
  view.spot_y(0, 3).set(470);
  poke_words(kWords, {kUntouched, kUntouched});
  game_call<GameFn::location_find_spot>(5, 0, 3, kWords, kWords + 4);
  EXPECT_EQ(rds32(kWords), -5);
  EXPECT_EQ(rds32(kWords + 4), 470);
  game_call<GameFn::location_find_spot>(kWalkView, 1, 2, kWords, kWords + 4);
  EXPECT_EQ(rds32(kWords), 102);
  EXPECT_EQ(rds32(kWords + 4), 12);
}

// One request for a spot that does not exist, with the debug line it must print. The view, the set
// and the spot are passed on as they stand, negative values included.
struct SpotCase {
  std::string name;
  std::int32_t view, set, spot;
  std::uint32_t message;
  friend void PrintTo(const SpotCase& c, std::ostream* out) { *out << c.name; }
};

class MissingSpot : public WalkAreas, public ::testing::WithParamInterface<SpotCase> {};

TEST_P(MissingSpot, WritesNothingAndPrintsADebugLine) {
  const SpotCase& c = GetParam();
  poke_words(kWords, {kUntouched, kUntouched});
  game_call<GameFn::location_find_spot>(c.view, c.set, c.spot, kWords, kWords + 4);
  EXPECT_EQ(rd32(kWords), kUntouched);
  EXPECT_EQ(rd32(kWords + 4), kUntouched);
  EXPECT_EQ(g_service_fakes.prints, (std::vector<std::vector<std::uint32_t>>{{c.message}}));
}

// Spot 3 and set 1 exist in the test above, so spot 4 and set 2 are the first values past each
// limit. The negative ones must be refused too and not be used as an index. An unknown view has a
// message of its own, because it fails before its sets are looked at.
INSTANTIATE_TEST_SUITE_P(
    Cases, MissingSpot,
    ::testing::Values(SpotCase{"SpotFour", kWalkView, 0, 4, kNoSuchSpotMessage},
                      SpotCase{"NegativeSpot", kWalkView, 0, -1, kNoSuchSpotMessage},
                      SpotCase{"SetPastTheCount", kWalkView, 2, 0, kNoSuchSpotMessage},
                      SpotCase{"NegativeSet", kWalkView, -1, 0, kNoSuchSpotMessage},
                      SpotCase{"UnknownView", 77, 0, 0, kNoSpotViewMessage}),
    [](const auto& test) { return test.param.name; });

}  // namespace
