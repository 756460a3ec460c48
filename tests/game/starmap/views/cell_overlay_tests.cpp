// The cell cube with its coordinate digits, and the route with its distance,
// markers and the journey's destination.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/interface/points.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/starmap/views/world_view_test.h"

namespace {

constexpr std::uint32_t kDistanceScaleAddress = 0x4F5032;
constexpr std::uint32_t kDistanceFormatAddress = 0x4F5029;
constexpr std::uint32_t kDestinationText = 0x6106C8;

// Replaces drawing, measuring and projection with simple fakes, so that each expected screen
// position can be worked out by hand.
class CellOverlays : public WorldViewTest {
 protected:
  void SetUp() override {
    WorldViewTest::SetUp();
    // With the travel estimate replaced, the distance a test sets stays as it is until it is
    // drawn.
    fake_all({GameFn::map3d_set_view, GameFn::draw_line_in_clip, GameFn::save_text_state,
              GameFn::restore_text_state, GameFn::select_font, GameFn::set_text_colours,
              GameFn::draw_picture_clipped, GameFn::world_travel_estimate,
              GameFn::travel_time_breakdown, GameFn::world_travel_tick});
    record_texts();
    // Six per character: "12.34" is 30 wide and "Port" 24.
    fake_neighbour(GameFn::measure_text, [](const NeighbourCall& call) {
      return static_cast<std::uint32_t>(6 * peek_text(call.arguments[0]).size());
    });
    // (x, y, z) lands at (x + z + shift, y + z).
    fake_neighbour(GameFn::map3d_project, [this](const NeighbourCall& call) {
      const auto z = static_cast<std::int16_t>(call.arguments[2]);
      const Point2D out(call.arguments[3]);
      out.x().set(
          static_cast<std::int16_t>(static_cast<std::int16_t>(call.arguments[0]) + z + shift_));
      out.y().set(static_cast<std::int16_t>(static_cast<std::int16_t>(call.arguments[1]) + z));
      return 0u;
    });
    wrf64(kDistanceScaleAddress, 100.0);
    poke_text(kDistanceFormatAddress, "%.2f");
    poke_text(kDestinationText, "Port");
  }
  // Read at the time of each projection, so a test can change it after SetUp.
  std::int16_t shift_ = 0;
};

TEST_F(CellOverlays, CubeEdgesInOrderAndDigitsBelowItsRightEdge) {
  // Cell (5, 0, 0): corners at x 100 and 120, y 0 and 20, z 0 and 20.
  game_call<GameFn::world_draw_cell_cube>();
  const auto line = [](std::uint32_t x1, std::uint32_t y1, std::uint32_t x2, std::uint32_t y2) {
    return NeighbourCall{GameFn::draw_line_in_clip, {x1, y1, x2, y2, 138}};
  };
  // First the square at z 0, then the one at z 20, which appears 20 further right and down, and
  // last the four edges that join their corners.
  EXPECT_EQ(calls_taken({GameFn::draw_line_in_clip}),
            (std::vector<NeighbourCall>{
                line(100, 0, 120, 0), line(120, 0, 120, 20), line(120, 20, 100, 20),
                line(100, 20, 100, 0), line(120, 20, 140, 20), line(140, 20, 140, 40),
                line(140, 40, 120, 40), line(120, 40, 120, 20), line(100, 0, 120, 20),
                line(120, 0, 140, 20), line(120, 20, 140, 40), line(100, 20, 120, 40)}));
  // The digits start 2 right of and 2 below the corner at (140, 40), and follow each other at
  // steps of 8.
  EXPECT_EQ(texts_, (std::vector<DrawnText>{{GameFn::draw_text, 142, 42, "5"},
                                            {GameFn::draw_text, 150, 42, "0"},
                                            {GameFn::draw_text, 158, 42, "0"}}));
  // The font is chosen once, then each of the three digits sets a colour of its own.
  EXPECT_EQ(calls_taken({GameFn::set_text_colours, GameFn::select_font}),
            (std::vector<NeighbourCall>{{GameFn::select_font, {0}},
                                        {GameFn::set_text_colours, {211, 128}},
                                        {GameFn::set_text_colours, {207, 128}},
                                        {GameFn::set_text_colours, {199, 128}}}));
  EXPECT_EQ(calls_taken({GameFn::map3d_set_view})[0].arguments[2], 0x55A0FCu);
}

// Without a shift the first digit is at 142, so shift 221 gives 363 and 222 would give 364, which
// is held at 363. The other two digits keep their distance of 8 and 16 from the first.
TEST_F(CellOverlays, DigitsStopAtX363) {
  for (const auto& [shift, x] : std::vector<std::pair<std::int16_t, std::int32_t>>{
           {219, 361}, {220, 362}, {221, 363}, {222, 363}, {400, 363}}) {
    SCOPED_TRACE(shift);
    // Drawn texts pile up over the calls and must be cleared for each shift.
    texts_.clear();
    shift_ = shift;
    game_call<GameFn::world_draw_cell_cube>();
    ASSERT_EQ(texts_.size(), 3u);
    EXPECT_EQ(texts_[0].x, x);
    EXPECT_EQ(texts_[1].x, x + 8);
    EXPECT_EQ(texts_[2].x, x + 16);
  }
}

TEST_F(CellOverlays, NoCursorOnAnAxisIsTheCharacterBelowZeroAndACellBelowTheGrid) {
  kWorldSettings.cursor_cell(1).set(-1);
  game_call<GameFn::world_draw_cell_cube>();
  ASSERT_EQ(texts_.size(), 3u);
  // The digit is made by adding the cell to the character '0', which is 48, so -1 gives 47. No
  // special case hides the missing cursor.
  EXPECT_EQ(texts_[1].text, std::string(1, static_cast<char>(47)));
  // The floor square lies at y -20 and 0.
  EXPECT_EQ(calls_taken({GameFn::draw_line_in_clip})[0].arguments,
            (std::vector<std::uint32_t>{100, static_cast<std::uint32_t>(-20), 120,
                                        static_cast<std::uint32_t>(-20), 138}));
}

TEST_F(CellOverlays, DistanceTextBesideTheMiddleOfTheRoute) {
  // One position of the ship on screen and the distance text expected for it.
  struct Case {
    std::int32_t ship_x, ship_y;
    DrawnText text;
  };
  // The ship's z is 0; the cursor point (100, 0, 0) lands at (100, 0).
  const std::vector<Case> cases = {
      {20, 60, {GameFn::draw_text, 60 + 4, 30 + 8, "12.34"}},     // rises to the right
      {180, 60, {GameFn::draw_text, 140 - 30 - 4, 30, "12.34"}},  // falls to the right
      {100, 60, {GameFn::draw_text, 100 + 4, 30 + 8, "12.34"}},   // vertical
      {20, 0, {GameFn::draw_text, 60 + 4, 0 + 8, "12.34"}},       // horizontal
      {21, 61, {GameFn::draw_text, 60 + 4, 30 + 8, "12.34"}},     // halves truncate
  };
  kWorldSettings.estimate_distance().set(12.3456);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ship " << c.ship_x << ", " << c.ship_y);
    texts_.clear();
    // The line is compared as the only one drawn, so calls of the case before must not remain.
    clear_neighbour_calls();
    world_database().position(0).set(c.ship_x);
    world_database().position(1).set(c.ship_y);
    world_database().position(2).set(0);
    game_call<GameFn::world_draw_route>();
    EXPECT_EQ(texts_, (std::vector<DrawnText>{c.text}));
    EXPECT_EQ(calls_taken({GameFn::draw_line_in_clip}),
              (std::vector<NeighbourCall>{{GameFn::draw_line_in_clip,
                                           {static_cast<std::uint32_t>(c.ship_x),
                                            static_cast<std::uint32_t>(c.ship_y), 100, 0, 144}}}));
  }
}

// 12.3456 x 100 is cut to 1234 and shown as 12.34, where the format alone would round to 12.35.
// The negative value shows that the cut is toward zero and not downward.
TEST_F(CellOverlays, DistanceIsCutTowardZeroAtTheScalesPrecision) {
  for (const auto& [distance, shown] : std::vector<std::pair<double, std::string>>{
           {12.3456, "12.34"}, {-12.3456, "-12.34"}, {0.009, "0.00"}, {7.0, "7.00"}}) {
    SCOPED_TRACE(distance);
    texts_.clear();
    kWorldSettings.estimate_distance().set(distance);
    game_call<GameFn::world_draw_route>();
    ASSERT_EQ(texts_.size(), 1u);
    EXPECT_EQ(texts_[0].text, shown);
  }
}

// The marker stands at (10, 10), where the route starts. The travel tick must not be called when
// no journey is under way.
TEST_F(CellOverlays, WithoutAJourneyOneMarkerAndNoDestination) {
  game_call<GameFn::world_draw_route>();
  EXPECT_EQ(calls_taken({GameFn::draw_picture_clipped}),
            (std::vector<NeighbourCall>{{GameFn::draw_picture_clipped, {10, 10, picture(91)}}}));
  EXPECT_TRUE(calls_of(GameFn::world_travel_tick).empty());
  EXPECT_EQ(texts_.size(), 1u);
  EXPECT_EQ(calls_taken({GameFn::map3d_set_view})[0].arguments[2], 0x55A108u);
}

TEST_F(CellOverlays, AJourneyIsAdvancedThenItsDestinationDrawn) {
  const WorldDatabase image = world_database();
  image.travelling().set(1);
  // Chosen so that the name, drawn 9 right of the marker, would end at 384.
  image.journey_destination(0).set(351);
  image.journey_destination(1).set(100);
  image.journey_destination(2).set(0);
  game_call<GameFn::world_draw_route>();
  // The tick comes first, so the estimate and everything drawn belong to the position after it.
  // The route line to the cursor is followed by the line to the destination, then the two markers.
  EXPECT_EQ(calls_taken({GameFn::world_travel_tick, GameFn::world_travel_estimate,
                         GameFn::travel_time_breakdown, GameFn::draw_line_in_clip,
                         GameFn::draw_picture_clipped}),
            (std::vector<NeighbourCall>{{GameFn::world_travel_tick, {}},
                                        {GameFn::world_travel_estimate, {}},
                                        {GameFn::travel_time_breakdown, {}},
                                        {GameFn::draw_line_in_clip, {10, 10, 100, 0, 144}},
                                        {GameFn::draw_line_in_clip, {10, 10, 351, 100, 167}},
                                        {GameFn::draw_picture_clipped, {10, 10, picture(91)}},
                                        {GameFn::draw_picture_clipped, {351, 100, picture(92)}}}));
  // "Port" is 24 wide: 351 + 24 + 9 reaches 384.
  EXPECT_EQ(texts_.back(), (DrawnText{GameFn::draw_text, 384 - 24, 100 - 12, "Port"}));
  EXPECT_EQ(calls_taken({GameFn::set_text_colours}).back().arguments,
            (std::vector<std::uint32_t>{167, 128}));
}

TEST_F(CellOverlays, AJourneyThatEndsOnItsTickDrawsNoDestination) {
  world_database().travelling().set(1);
  // This tick ends the journey as an arrival would. The travelling mark therefore has to be read
  // again after the tick: a value kept from before it would still draw the destination's line and
  // marker.
  fake_neighbour(GameFn::world_travel_tick, [](const NeighbourCall&) {
    world_database().travelling().set(0);
    return 0u;
  });
  game_call<GameFn::world_draw_route>();
  // What remains is the marker at the start and the route line to the cursor.
  EXPECT_EQ(calls_of(GameFn::draw_picture_clipped).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::draw_line_in_clip).size(), 1u);
}

}  // namespace
