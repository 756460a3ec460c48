/*
 * Checks the trail of past positions, the heading line and the shot dots on the scanner. The tests
 * place a ship or shot, run the real drawing functions, then compare the coordinates stored in the
 * records with the pixels in the frame. Those coordinates carry over from one frame to the next,
 * where the old picture is erased.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "game/binding/game_function.h"
#include "tests/game/space/scanner/scanner_test.h"

namespace {

class ScannerTracks : public ScannerTest {
 protected:
  void draw_track(const ShipRecord& ship) {
    game_call<GameFn::scanner_draw_ship_track>(ship.address(), ship.track_history(),
                                               static_cast<std::uint32_t>(ship.colour().get()));
  }

  static std::uint32_t track_pixels_drawn(const ShipRecord& ship) {
    // A stored pixel x of 0 marks an entry with nothing drawn, so this counts the visible dots.
    std::uint32_t drawn = 0;
    for (std::uint32_t j = 0; j < ShipRecord::kTrackEntries; ++j)
      if (ship.track_pixel_x(j).get() != 0) ++drawn;
    return drawn;
  }

  static std::array<std::int32_t, 4> heading_line(const ShipRecord& ship) {
    return {ship.heading_line(0).get(), ship.heading_line(1).get(), ship.heading_line(2).get(),
            ship.heading_line(3).get()};
  }
};

// Drawing comes before sampling, and a sample needs the clock to be past the due time: the one at
// 1000 sets 1291, so 1291 takes none, 1292 takes the second and 1293 is the first frame to draw
// two.
TEST_F(ScannerTracks, TheFirstSampleIsTakenAtTheFirstMarkAndOneMoreFollowsEvery291TicksUpToFive) {
  const ShipRecord ship = add_scanner_ship(3, {}, 'R', 'S');
  const struct {
    std::uint32_t clock;
    std::uint32_t pixels;  // drawn in that frame, before its sample
  } frames[] = {{1000, 0}, {1001, 1}, {1291, 1}, {1292, 1}, {1293, 2}, {1584, 2},
                {1585, 3}, {1877, 3}, {2169, 4}, {2461, 5}, {2753, 5}};
  float x = -350;
  for (const auto& frame : frames) {
    SCOPED_TRACE(frame.clock);
    set_game_clock(frame.clock);
    const float previous = x;
    x += 50;
    ship.position().set({x, 0, 0});
    call_with_ships<GameFn::scanner_project_ships>();
    call_with_ships<GameFn::scanner_draw_marks>();
    EXPECT_EQ(track_pixels_drawn(ship), frame.pixels);
    // Holds where the frame before took a sample and this one did not, as at 1001: -300 / 5 + 141
    // gives pixel 81.
    if (frame.pixels > 0 && ship.track_entry(4).x().get() == previous) {
      EXPECT_EQ(ship.track_pixel_x(4).get(), static_cast<std::int32_t>(previous / 5) + 141);
    }
  }
  EXPECT_EQ(ship.next_track_sample().get(), 2753 + 291);
  // Seven samples were taken and five are kept, so those of clocks 1000 and 1292 have dropped out.
  EXPECT_EQ(ship.track_entry(0).x().get(), -50.0f) << "the oldest of the last five samples";
  EXPECT_EQ(ship.track_entry(4).x().get(), 200.0f);
}

TEST_F(ScannerTracks, AHistoryEntryAtXAndYZeroIsEmpty) {
  const ShipRecord ship = add_scanner_ship(3, {300, 0, 0}, 'R', 'S');
  ship.track_entry(0).set({0, 0, 100});
  ship.track_entry(1).set({0, 20, 100});
  draw_track(ship);
  EXPECT_EQ(ship.track_pixel_x(0).get(), 0);
  EXPECT_EQ(ship.track_pixel_y(0).get(), 0);
  // Height 100 is 20 pixels up, and depth 20 is one pixel right and one up: 141 + 1 across, 142 -
  // 20 - 1 down.
  EXPECT_EQ(ship.track_pixel_x(1).get(), 142);
  EXPECT_EQ(ship.track_pixel_y(1).get(), 121);
  EXPECT_EQ(region(141, 120, 3, 3), (PixelRows{"...", ".R.", "..."}));
}

// The length is speed times 10, replaced by 200 when it does not exceed the least: speed 30 gives
// 300 units, or 15 pixels at 20 a pixel, while speed 10 with a least of 100 falls back to 10
// pixels.
TEST_F(ScannerTracks, AShipAtRestShowsAHeadingLineOf200UnitsUnlessTheLeastLengthIsNegative) {
  const struct {
    float speed;
    double least;
    std::array<std::int32_t, 4> line;
  } cases[] = {
      {0, 0.0, {101, 142, 111, 132}},   {0, 3.5, {101, 142, 111, 132}},
      {0, -1.0, {101, 142, 101, 142}},  {30, 0.0, {101, 142, 116, 127}},
      {10, 100.0, {101, 142, 111, 132}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.speed << " " << c.least);
    clear_frame();
    const ShipRecord ship = add_scanner_ship(3, {-202, 10, 0}, 'R', 'S');
    ship.readout_value().set(c.speed);
    kHeadingLeast.set(c.least);
    draw_track(ship);
    EXPECT_EQ(heading_line(ship), c.line);
    EXPECT_EQ(region(c.line[2], c.line[3], 1, 1), (PixelRows{"R"})) << "the end pixel";
    if (c.line[0] != c.line[2]) {
      EXPECT_EQ(region(c.line[0] + 5, c.line[1] - 5, 1, 1), (PixelRows{"i"})) << "on the line";
    }
    ship_list().count().set(ship_list().count().get() - 1);
  }
}

TEST_F(ScannerTracks, AnOldHeadingLineIsErasedEveryFrameUntilANewOneReplacesIt) {
  const ShipRecord ship = add_scanner_ship(3, {-202, 10, 0}, 'R', 'S');
  draw_track(ship);
  const std::array<std::int32_t, 4> first = heading_line(ship);
  // Heading down out of the cube's display: no new line.
  ship.angles().angle(1).set(16384 - 4096);
  ship.readout_value().set(100);
  for (int frame = 0; frame < 2; ++frame) {
    draw_track(ship);
    EXPECT_EQ(heading_line(ship), first);
    EXPECT_EQ(region(106, 137, 1, 1), (PixelRows{"b"}));
    EXPECT_EQ(region(111, 132, 1, 1), (PixelRows{"b"}));
  }
}

TEST_F(ScannerTracks, AShotThatLeavesTheCubeOrEndsLosesItsDotInTheSameFrame) {
  // Shots 5 units apart land on neighbouring pixels, from 91 for shot 0 to 190 for shot 99.
  for (std::uint32_t k = 0; k < SpaceShot::kTableEntries; ++k)
    launch_shot(k, {-250.0f + 5.0f * static_cast<float>(k), 0, 0});
  game_call<GameFn::scanner_draw_shots>();
  EXPECT_EQ(pixels_of(164), 100u);
  for (std::uint32_t k = 0; k < SpaceShot::kTableEntries; ++k)
    ASSERT_EQ(ScannerState::shot_dot(k).get(), (91 + k) << 16 | 142) << k;

  shot(3).position().set({0, 0, 600});
  shot(7).in_use().set(0);
  shot(9).position().set({-200, 0, 40});  // moves up 8 pixels
  game_call<GameFn::scanner_draw_shots>();
  EXPECT_EQ(ScannerState::shot_dot(3).get(), 0u);
  EXPECT_EQ(ScannerState::shot_dot(7).get(), 0u);
  EXPECT_EQ(ScannerState::shot_dot(9).get(), 101u << 16 | 134);
  // Shots 3, 7 and 9 stood at 94, 98 and 100, the three gaps here; shot 9 is drawn again at 101,
  // 134.
  EXPECT_EQ(region(93, 142, 10, 1), (PixelRows{"dbdddbdbdd"}));
  EXPECT_EQ(region(101, 134, 1, 1), (PixelRows{"d"}));
  EXPECT_EQ(pixels_of(164), 98u);
}

}  // namespace
