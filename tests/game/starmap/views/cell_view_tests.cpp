// The cell view: marks sorted by depth through the library's qsort, their
// sizes and pictures, the ship, the lattice and stalks, the square around the
// current place and the target marker.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "game/binding/game_function.h"
#include "game/crt/sorting.h"
#include "game/interface/points.h"
#include "game/screen/draw_primitives.h"
#include "game/starmap/database/world_database.h"
#include "game/records/world_records.h"
#include "game/starmap/views/cell_view.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/starmap/views/world_view_test.h"
#include "tests/support/video_fixture.h"

namespace {

// The two marks compared directly lie 32 bytes apart, more than the 20 bytes the view's sort steps
// by, so setting one leaves the other alone.
constexpr std::uint32_t kMarkA = 0x00378000;
constexpr std::uint32_t kMarkB = 0x00378020;

using Point3 = std::tuple<std::int32_t, std::int32_t, std::int32_t>;

// Runs the cell view with drawing, projection and the place lookup replaced by fakes, so a test
// reads the result from the recorded calls and from the screen points written back to the item
// list. Two members steer it: current_item_ is the answer of the place lookup, and screen_
// overrides where a world point lands.
class CellView : public WorldViewTest {
 protected:
  void SetUp() override {
    WorldViewTest::SetUp();
    kWorldSettings.map_kind().set(1);
    fake_all({GameFn::map3d_set_view, GameFn::map3d_draw_wire_box, GameFn::draw_line_in_clip,
              GameFn::draw_picture_clipped, GameFn::draw_picture_scaled, GameFn::fill_hspan,
              GameFn::draw_vline, GameFn::world_draw_target_marker});
    // The answer is an index into the item list, with -1 for no current place. The member is read
    // at the time of the call, so a test may change it between two draws.
    fake_neighbour(GameFn::map_item_find_place, [this](const NeighbourCall&) {
      return static_cast<std::uint32_t>(current_item_);
    });
    // (x, y, z) lands at (x + z, y + z) unless a test places it; the depth
    // is x and seven tenths.
    fake_neighbour(GameFn::map3d_project, [this](const NeighbourCall& call) {
      project(call, static_cast<std::int16_t>(call.arguments[0]),
              static_cast<std::int16_t>(call.arguments[1]),
              static_cast<std::int16_t>(call.arguments[2]));
      return 0u;
    });
    // The depth depends on x alone, so the drawing order can be read off the x coordinates: a mark
    // at x = 30 is drawn before one at x = 10.
    fake_neighbour(GameFn::map3d_project_with_depth, [this](const NeighbourCall& call) {
      const auto x = static_cast<std::int32_t>(call.arguments[0]);
      project(call, x, static_cast<std::int32_t>(call.arguments[1]),
              static_cast<std::int32_t>(call.arguments[2]));
      wrf32(call.arguments[4], static_cast<float>(x) + 0.7f);
      return 0u;
    });
    // The sort has to be a working one, since a fake that merely returned would leave the marks in
    // list order. All four arguments are passed on unchanged, the comparison function included.
    fake_neighbour(GameFn::qsort, [](const NeighbourCall& call) {
      crt_qsort(call.arguments[0], call.arguments[1], call.arguments[2], call.arguments[3]);
      return 0u;
    });
    // The ship far away.
    world_database().position(0).set(500);
  }

  // Writes the screen point to the address in the fourth argument, which has the same place in
  // both projection calls. An entry in screen_ wins over the default: (10, 20, 30) gives (40, 50)
  // unless a test lists that point.
  void project(const NeighbourCall& call, std::int32_t x, std::int32_t y, std::int32_t z) {
    const Point2D out(call.arguments[3]);
    const auto placed = screen_.find({x, y, z});
    out.x().set(static_cast<std::int16_t>(placed != screen_.end() ? placed->second.first : x + z));
    out.y().set(static_cast<std::int16_t>(placed != screen_.end() ? placed->second.second : y + z));
  }

  // The pictures drawn, in order: the picture's index, and the size for a
  // scaled one (256 for one drawn unscaled).
  std::vector<std::pair<std::int32_t, std::int32_t>> pictures() const {
    std::vector<std::pair<std::int32_t, std::int32_t>> drawn;
    for (const NeighbourCall& call :
         calls_among({GameFn::draw_picture_clipped, GameFn::draw_picture_scaled})) {
      // The third argument of both calls is the address of a 16-byte picture record, so the
      // distance from record 0 gives the index: 576 bytes is picture 36.
      const auto index = static_cast<std::int32_t>((call.arguments[2] - picture(0)) / 16);
      // A scaled call of size 256 and an unscaled call give the same pair, so an expected 256 does
      // not tell which of the two was used.
      drawn.emplace_back(index, call.function == GameFn::draw_picture_clipped
                                    ? 256
                                    : static_cast<std::int32_t>(call.arguments[4]));
    }
    return drawn;
  }

  static SystemEntry system(std::int32_t index) { return linked_system(kTables, kCell, index); }
  static CellObject object() { return linked_cell_object(kTables, kCell, 0); }

  std::int32_t current_item_ = -1;
  std::map<Point3, std::pair<std::int16_t, std::int16_t>> screen_;
};

TEST_F(CellView, ComparisonPutsLargerDepthsFirst) {
  struct Case {
    std::int32_t a, b, order;
  };
  // The last two cases rule out a comparison by subtraction: INT_MAX - INT_MIN wraps to -1, where
  // the order wanted for INT_MIN against INT_MAX is 1.
  for (const Case& c : {Case{5, 3, -1}, Case{3, 5, 1}, Case{4, 4, 0}, Case{-1, 1, 1},
                        Case{INT_MIN, INT_MAX, 1}, Case{INT_MAX, INT_MIN, -1}}) {
    SCOPED_TRACE(testing::Message() << c.a << " against " << c.b);
    MapMark(kMarkA).depth().set(c.a);
    MapMark(kMarkB).depth().set(c.b);
    EXPECT_EQ(static_cast<std::int32_t>(game_call<GameFn::compare_marks_by_depth>(kMarkA, kMarkB)),
              c.order);
  }
}

// In an item the second number names a system, the fifth a feature and the sixth an object, with
// -1 for none. The list runs through x = 10, 30, 70, 50, which is not the drawing order, so a view
// that skipped the sort would fail here.
TEST_F(CellView, MarksAreSortedFarthestFirstThroughTheLibrarysQsort) {
  // Depths: system 0 at 10, system 1 at 30, object at 50, feature at 70.
  set_items({{{{kCell, 0, -1, -1, -1, -1}}},
             {{{kCell, 1, -1, -1, -1, -1}}},
             {{{kCell, -1, -1, -1, 0, -1}}},
             {{{kCell, -1, -1, -1, -1, 0}}}});
  game_call<GameFn::world_draw_cell_view>();
  const std::vector<NeighbourCall> sorts = calls_of(GameFn::qsort);
  ASSERT_EQ(sorts.size(), 1u);
  EXPECT_EQ(sorts[0].arguments[1], 4u);
  EXPECT_EQ(sorts[0].arguments[2], 20u);
  EXPECT_EQ(sorts[0].arguments[3], 0x44AEFDu);
  // Feature kind 128: picture 47; object kind 'A': picture 40; system 1
  // class 12, tenths 200: picture 33 at the smallest size; system 0 class
  // 42, tenths -5: picture 36 at 229.
  EXPECT_EQ(pictures(), (std::vector<std::pair<std::int32_t, std::int32_t>>{
                            {47, 256}, {40, 256}, {33, 64}, {36, 229}}));
  // A scaled picture is moved up and left by size * 14 / 256.
  const NeighbourCall scaled = calls_taken({GameFn::draw_picture_scaled}).back();
  // System 0 is nearest and so drawn last, which is why the last scaled call is taken. 229 * 14 /
  // 256 is 12.5, cut to 12, and that moves its point (40, 50) to (28, 38).
  EXPECT_EQ(scaled.arguments,
            (std::vector<std::uint32_t>{40 - 12, 50 - 12, picture(36), 788, 229, 0}));
  // Every item's screen point is kept in the list.
  EXPECT_EQ(map_item(1).centre_x().get(), 80);
  // System 1 at (30, 40, 50) lands at (30 + 50, 40 + 50).
  EXPECT_EQ(map_item(1).centre_y().get(), 90);
}

TEST_F(CellView, SizeFollowsTheTenthsValue) {
  struct Case {
    std::int16_t tenths;
    std::int32_t size;
  };
  // The size is 224 minus the tenths value, held between 64 and 256: 159 gives 65, 160 gives 64
  // and 161 stays there, while -31 gives 255, -32 gives 256 and -300 stays there.
  for (const Case& c : {Case{160, 64}, Case{161, 64}, Case{159, 65}, Case{0, 224}, Case{-31, 255},
                        Case{-32, 256}, Case{-300, 256}}) {
    SCOPED_TRACE(c.tenths);
    // Recorded calls pile up from one draw to the next. Without this the list would still hold the
    // pictures of the cases before.
    clear_neighbour_calls();
    system(0).tenths().set(c.tenths);
    set_items({{{{kCell, 0, -1, -1, -1, -1}}}});
    game_call<GameFn::world_draw_cell_view>();
    EXPECT_EQ(pictures(), (std::vector<std::pair<std::int32_t, std::int32_t>>{{36, c.size}}));
  }
}

TEST_F(CellView, PictureIndexesOutsideTheBundleDrawNothing) {
  struct Case {
    std::int16_t class_code;
    std::int16_t pictures;
    std::vector<std::pair<std::int32_t, std::int32_t>> drawn;
  };
  // The object (kind 'A') shows picture 40, system 0 picture 32 + class / 10.
  const std::vector<Case> cases = {
      {42, 100, {{40, 256}, {36, 229}}},
      {670, 100, {{40, 256}, {99, 229}}},
      {680, 100, {{40, 256}}},
      {-330, 100, {{40, 256}}},
      {42, 41, {{40, 256}, {36, 229}}},
      {42, 40, {{36, 229}}},
      {42, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "class " << c.class_code << ", " << c.pictures << " pictures");
    clear_neighbour_calls();
    system(0).class_code().set(c.class_code);
    set_picture_count(c.pictures);
    set_items({{{{kCell, 0, -1, -1, -1, -1}}}, {{{kCell, -1, -1, -1, -1, 0}}}});
    game_call<GameFn::world_draw_cell_view>();
    EXPECT_EQ(pictures(), c.drawn);
  }
}

TEST_F(CellView, AnItemWithoutPositionOrPictureTakesThoseOfTheItemBefore) {
  // The first names nothing and has nothing to carry over; the third takes
  // the second's picture at its position.
  set_items({{{{kCell, -1, -1, -1, -1, -1}}},
             {{{kCell, 1, -1, -1, -1, -1}}},
             {{{kCell, -1, -1, -1, -1, -1}}}});
  game_call<GameFn::world_draw_cell_view>();
  // The picture is carried over but the size is not: the second item is drawn at 64, from its
  // tenths value of 200, and the third at 256. The first item leaves no mark at all.
  EXPECT_EQ(pictures(), (std::vector<std::pair<std::int32_t, std::int32_t>>{{33, 64}, {33, 256}}));
  EXPECT_EQ(map_item(2).centre_x().get(), 80);
}

TEST_F(CellView, KindSeventyThreeGetsAPointButNoPictureAndNoSquare) {
  object().kind().set(73);
  set_items({{{{kCell, 0, -1, -1, -1, -1}}}, {{{kCell, -1, -1, -1, -1, 0}}}});
  // Item 1 is the object of kind 73. While it is current the view draws the target marker, just as
  // with no current place; with system 0 current the square takes the marker's place.
  for (const std::int32_t current : {1, 0, -1}) {
    SCOPED_TRACE(current);
    clear_neighbour_calls();
    current_item_ = current;
    game_call<GameFn::world_draw_cell_view>();
    EXPECT_EQ(pictures(), (std::vector<std::pair<std::int32_t, std::int32_t>>{{36, 229}}));
    // The object stands at (50, 60, 70), so x is 50 + 70 even though no picture is drawn there.
    EXPECT_EQ(map_item(1).centre_x().get(), 120);
    EXPECT_EQ(calls_of(GameFn::world_draw_target_marker).size(), current == 0 ? 0u : 1u);
    // The two spans are the top and bottom rows of the square.
    EXPECT_EQ(calls_of(GameFn::fill_hspan).size(), current == 0 ? 2u : 0u);
  }
}

TEST_F(CellView, TheShipIsMarkedOnlyInsideTheCursorCell) {
  struct Case {
    std::int32_t x, y, z;
    bool marked;
  };
  // The cursor cell runs from 100 to 119 on x. On y and z it is cell 0, which here takes in -19 as
  // well as 19, as a division by 20 that cuts towards zero would have it. The x of 500 from SetUp
  // lies outside, so tests that do not place the ship get no picture of it.
  for (const Case& c : {Case{100, 0, 0, true}, Case{119, 19, 19, true}, Case{120, 0, 0, false},
                        Case{99, 0, 0, false}, Case{110, -1, -19, true}, Case{110, 20, 0, false}}) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.z);
    clear_neighbour_calls();
    for (std::uint32_t axis = 0; axis < 3; ++axis)
      world_database().position(axis).set(axis == 0 ? c.x : axis == 1 ? c.y : c.z);
    game_call<GameFn::world_draw_cell_view>();
    EXPECT_EQ(pictures(), c.marked ? (std::vector<std::pair<std::int32_t, std::int32_t>>{{46, 256}})
                                   : (std::vector<std::pair<std::int32_t, std::int32_t>>{}));
    // An empty list: the target marker all the same.
    EXPECT_EQ(calls_of(GameFn::world_draw_target_marker).size(), 1u);
  }
}

TEST_F(CellView, FlagBitZeroDrawsLatticeAndStalks) {
  set_items({{{{kCell, 0, -1, -1, -1, -1}}}});
  for (const std::uint16_t flags : {0, 1}) {
    SCOPED_TRACE(flags);
    clear_neighbour_calls();
    kWorldSettings.map_flags().set(flags);
    game_call<GameFn::world_draw_cell_view>();
    if (flags == 0) {
      EXPECT_TRUE(calls_of(GameFn::map3d_draw_wire_box).empty());
      EXPECT_TRUE(calls_of(GameFn::draw_line_in_clip).empty());
      continue;
    }
    // System 0 at (10, 20, 30) stands on the floor point (10, 0, 30).
    EXPECT_EQ(calls_taken({GameFn::draw_line_in_clip}),
              (std::vector<NeighbourCall>{{GameFn::draw_line_in_clip, {40, 50, 40, 30, 134}}}));
    // The floor point is written back beside the centre: (10, 0, 30) lands at (40, 30), and the
    // stalk runs down to it from the mark at (40, 50).
    EXPECT_EQ(map_item(0).floor_x().get(), 40);
    EXPECT_EQ(map_item(0).floor_y().get(), 30);
    const std::vector<NeighbourCall> boxes = calls_of(GameFn::map3d_draw_wire_box);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].arguments, (std::vector<std::uint32_t>{4, 5, 5, 5, 4, 100}));
  }
}

TEST_F(CellView, LatticeGoesBehindOrInFrontBySideOfTheFloorEdge) {
  // The corner A0 = (100, 0, 0), A1 = (120, 0, 0), A2 = (120, 0, 20).
  struct Case {
    std::pair<std::int16_t, std::int16_t> a0, a1, a2;
    bool behind;
  };
  // The side that counts turns with the direction of the edge from A1 to A2. From (90, 0) to (110,
  // 20) the edge has y = 10 at x = 100, so an A0 at y = 5 puts the lattice behind, and 10 or 30
  // puts it in front. With A1 and A2 swapped, 30 is behind. An edge within one column has no y to
  // compare at a given x, so there the x values decide.
  const std::vector<Case> cases = {
      {{100, 5}, {90, 0}, {110, 20}, true},    // A2 right of A1: A0 above the edge
      {{100, 10}, {90, 0}, {110, 20}, false},  // on it
      {{100, 30}, {90, 0}, {110, 20}, false},
      {{100, 30}, {110, 20}, {90, 0}, true},  // A2 left of A1: A0 below the edge
      {{100, 10}, {110, 20}, {90, 0}, false},
      {{101, 0}, {100, 0}, {100, 20}, true},  // one column: right of it
      {{100, 0}, {100, 0}, {100, 20}, false},
  };
  set_items({{{{kCell, 0, -1, -1, -1, -1}}}});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "A0 " << c.a0.first << "," << c.a0.second);
    clear_neighbour_calls();
    // System 0 is not listed and keeps its default point (40, 50). The map flags are not set here,
    // so the test depends on the fixture leaving bit 0 on; otherwise no lattice would be drawn.
    screen_ = {{{100, 0, 0}, c.a0}, {{120, 0, 0}, c.a1}, {{120, 0, 20}, c.a2}};
    game_call<GameFn::world_draw_cell_view>();
    const std::vector<NeighbourCall> order =
        calls_among({GameFn::map3d_draw_wire_box, GameFn::draw_picture_scaled});
    ASSERT_EQ(order.size(), 2u);
    // Behind means drawn earlier, so the box comes before the one picture; in front, it comes
    // after it.
    EXPECT_EQ(order[0].function == GameFn::map3d_draw_wire_box, c.behind);
  }
}

// The side of 33 is the centre and 16 pixels each way, so (40, 50) gives rows 34 and 66 and
// columns 24 and 56. A span is given as row, first and last column, a vertical line as column,
// first and last row, with both ends included.
TEST_F(CellView, TheCurrentPlaceIsFramedBySquareOfSide33) {
  set_items({{{{kCell, 0, -1, -1, -1, -1}}}});
  current_item_ = 0;
  game_call<GameFn::world_draw_cell_view>();
  // The item is at (40, 50).
  EXPECT_EQ(calls_taken({GameFn::fill_hspan, GameFn::draw_vline}),
            (std::vector<NeighbourCall>{{GameFn::fill_hspan, {34, 24, 56, 172}},
                                        {GameFn::fill_hspan, {66, 24, 56, 172}},
                                        {GameFn::draw_vline, {24, 34, 66, 172}},
                                        {GameFn::draw_vline, {56, 34, 66, 172}}}));
  EXPECT_TRUE(calls_of(GameFn::world_draw_target_marker).empty());
  EXPECT_EQ(calls_taken({GameFn::map_item_find_place})[0].arguments[1], 1u);

  // Near the frame's corner only the parts inside it are drawn.
  clear_neighbour_calls();
  // Around (5, 470) the rows are 454 and 486 and the columns -11 and 21. Row 486 and column -11
  // lie outside the 640 by 480 frame and are dropped whole, while the other two lines are cut at
  // its edges.
  screen_ = {{{10, 20, 30}, {5, 470}}};
  game_call<GameFn::world_draw_cell_view>();
  EXPECT_EQ(calls_taken({GameFn::fill_hspan, GameFn::draw_vline}),
            (std::vector<NeighbourCall>{{GameFn::fill_hspan, {454, 0, 21, 172}},
                                        {GameFn::draw_vline, {21, 454, 479, 172}}}));
}

TEST_F(CellView, TheSquareAtTheFramesCornersChangesNothingOutsideTheFrame) {
  VideoFixture::poke_drawing_image();
  VideoFixture::describe_frame();
  constexpr std::uint32_t kFrame = VideoFixture::kFrame;
  constexpr std::uint32_t kFrameEnd = kFrame + VideoFixture::kWidth * VideoFixture::kHeight;
  // 64 KB covers about 102 rows of 640 bytes on each side. The centre (650, -5) puts the top row
  // at -21, some 13440 bytes before the frame, so an unclipped row would show up in the guard.
  constexpr std::uint32_t kGuard = 64 * 1024;
  for (std::uint32_t i = 0; i < kGuard; ++i) {
    wr8(kFrame - kGuard + i, 0x5A);
    wr8(kFrameEnd + i, 0x5A);
  }
  // The real primitives draw the square.
  fake_neighbour(GameFn::fill_hspan, [](const NeighbourCall& call) {
    fill_hspan(call.arguments[0], call.arguments[1], call.arguments[2], call.arguments[3]);
    return 0u;
  });
  fake_neighbour(GameFn::draw_vline, [](const NeighbourCall& call) {
    draw_vline(call.arguments[0], call.arguments[1], call.arguments[2], call.arguments[3]);
    return 0u;
  });
  set_items({{{{kCell, 0, -1, -1, -1, -1}}}});
  current_item_ = 0;
  // The centres push the square over different edges of the frame. At (-40, 100) both columns, -56
  // and -24, are off to the left, so rows 84 and 116 have no part inside even though their y
  // values are valid.
  for (const auto& [x, y] : std::vector<std::pair<std::int16_t, std::int16_t>>{
           {0, 0}, {639, 479}, {-10, 470}, {650, -5}, {-40, 100}, {5, 8}}) {
    SCOPED_TRACE(testing::Message() << x << ", " << y);
    screen_ = {{{10, 20, 30}, {x, y}}};
    game_call<GameFn::world_draw_cell_view>();
  }
  for (std::uint32_t i = 0; i < kGuard; ++i) {
    ASSERT_EQ(rd8(kFrame - kGuard + i), 0x5A) << "before the frame, byte " << i;
    ASSERT_EQ(rd8(kFrameEnd + i), 0x5A) << "after the frame, byte " << i;
  }
  // The parts inside the frame are drawn: of the square at (5, 8) its
  // bottom row and its right column.
  EXPECT_EQ(VideoFixture::frame_row(24)[0], 172);
  EXPECT_EQ(VideoFixture::frame_row(24)[21], 172);
  EXPECT_EQ(VideoFixture::frame_row(0)[21], 172);
  // These two pixels come from the centre (639, 479), whose left column is 639 - 16 = 623 and
  // whose top row is 479 - 16 = 463.
  EXPECT_EQ(VideoFixture::frame_row(479)[623], 172);
  EXPECT_EQ(VideoFixture::frame_row(463)[639], 172);
}

// The cursor point projects to (108, 9), and each square reaches one unit from it along two axes:
// x and y in colour 174, y and z in 166, x and z in 198. The first has four sides alone and the
// other two add a cross, 16 lines in all. A step in z moves a point both right and down, so the
// squares that use z come out slanted.
TEST_F(CellView, TargetMarkerCrossesThreePlanesAtTheCursorPoint) {
  GameCallRecorder lines;
  lines.fake(GameFn::draw_line_in_clip, 5);
  // The cursor point (103, 4, 5).
  for (std::uint32_t axis = 0; axis < 3; ++axis)
    kWorldSettings.cursor_position(axis).set(static_cast<std::int32_t>(3 + axis));
  // The fixture fakes the marker for the cell view's tests: the real one.
  world_draw_target_marker();
  const auto line = [](std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2,
                       std::uint32_t colour) {
    return RecordedCall{GameFn::draw_line_in_clip, {x1, y1, x2, y2, colour}};
  };
  EXPECT_EQ(
      lines.calls(),
      (std::vector<RecordedCall>{
          line(107, 10, 109, 10, 174), line(109, 10, 109, 8, 174), line(109, 8, 107, 8, 174),
          line(107, 8, 107, 10, 174),  //
          line(107, 9, 109, 11, 166), line(109, 11, 109, 9, 166), line(109, 9, 107, 7, 166),
          line(107, 7, 107, 9, 166), line(108, 10, 108, 8, 166), line(107, 8, 109, 10, 166),
          line(108, 10, 110, 10, 198), line(110, 10, 108, 8, 198), line(108, 8, 106, 8, 198),
          line(106, 8, 108, 10, 198), line(109, 10, 107, 8, 198), line(107, 9, 109, 9, 198)}));
}

}  // namespace

// The view keeps a place reference of its own for the time it draws: made
// before the first mark and released once the last is drawn.
TEST_F(CellView, ItsOwnPlaceReferenceIsMadeBeforeTheDrawingAndReleasedAfterIt) {
  // No place is current, so the target marker is drawn even with an empty list, and its call
  // stands for the drawing between the two others.
  fake_all({GameFn::place_ref_construct, GameFn::map_point_release});
  game_call<GameFn::world_draw_cell_view>();
  const std::vector<NeighbourCall> calls = calls_among(
      {GameFn::place_ref_construct, GameFn::world_draw_target_marker, GameFn::map_point_release});
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].function, GameFn::place_ref_construct);
  EXPECT_EQ(calls[1].function, GameFn::world_draw_target_marker);
  EXPECT_EQ(calls[2].function, GameFn::map_point_release);
  // Equal addresses show that the reference released is the one made at the start.
  EXPECT_EQ(calls[2].arguments[0], calls[0].arguments[0]);
}
