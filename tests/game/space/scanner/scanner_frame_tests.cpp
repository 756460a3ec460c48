/*
 * Projects ships onto the scanner and draws whole scanner frames, then checks the ship records,
 * globals and pixels left behind. The fixture fixes the clock and puts the next blink ahead of it,
 * so what changes comes from positions, rating or scale rather than from blinking. The rating
 * tests fake the percentage and put the rating time behind the clock, because a frame takes a new
 * rating only then. The last test feeds damaged values to the same drawing call and watches the
 * memory on both sides of the frame.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/screen/frame_globals.h"
#include "tests/game/space/scanner/scanner_test.h"
#include "tests/support/video_fixture.h"

namespace {

constexpr std::uint32_t kNow = 100000;
// Lies outside the coordinates expected below, so a field that still holds it was not written by
// the projection.
constexpr std::int32_t kUnset = 7777;

class ScannerFrame : public ScannerTest {
 protected:
  void SetUp() override {
    ScannerTest::SetUp();
    set_game_clock(kNow);
    // A blink time within 4365 ticks of the clock is left alone, so 1000 ahead keeps the phase
    // from flipping during these frames.
    ScannerState::blink_time.set(static_cast<std::int32_t>(kNow) + 1000);
  }

  // Sets only the answer of the neighbour. scanner_draw asks for it when a rating is due, so a
  // test must also put the rating time behind the clock.
  void rate_percentage(std::int32_t percentage) {
    fake_neighbour(GameFn::ship_pct_systems_8_12, static_cast<std::uint32_t>(percentage));
  }
};

// The player in the middle projects to 141, 142 with the foot at 242. The expected values amount
// to 0.2 pixels per unit across and up, and 0.05 pixels per unit of depth, both to the right and
// up: x 500 gives 141 + 100 = 241, while y 500 gives 141 + 25 = 166, 142 - 25 = 117 and a foot at
// 242 - 25 = 217. Height moves the mark but not its foot. Exactly 500 is still inside; 500.5 is
// not.
TEST_F(ScannerFrame, AShipHalfARangeAwayIsInsideTheCubeAndAnyFartherIsHidden) {
  const struct {
    Vec3fValue position;
    std::uint8_t on_scanner;
    std::int32_t x, y, floor_y;
  } cases[] = {
      {{500, 0, 0}, 1, 241, 142, 242},
      {{-500, 0, 0}, 1, 41, 142, 242},
      {{0, 500, 0}, 1, 166, 117, 217},
      {{0, -500, 0}, 1, 116, 167, 267},
      {{0, 0, 500}, 1, 141, 42, 242},
      // On the floor: inside the cube, but the mark has no room above its
      // foot.
      {{0, 0, -500}, 0, 141, 242, 242},
      {{500.5f, 0, 0}, 0, kUnset, kUnset, kUnset},
      {{0, -500.5f, 0}, 0, kUnset, kUnset, kUnset},
      {{0, 0, 500.5f}, 0, kUnset, kUnset, kUnset},
      {{0, 0, -500.5f}, 0, kUnset, kUnset, kUnset},
  };
  const ShipRecord ship = add_scanner_ship(3, {}, 'R', 'S');
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.position[0] << ", " << c.position[1] << ", "
                                    << c.position[2]);
    ship.position().set(c.position);
    // Starting from shown and unset proves two things for a ship outside the cube: the projection
    // clears the flag, and it leaves the four coordinates as they were.
    ship.on_scanner().set(1);
    ship.scanner_x().set(kUnset);
    ship.scanner_y().set(kUnset);
    ship.stalk_foot_x().set(kUnset);
    ship.stalk_foot_y().set(kUnset);
    call_with_ships<GameFn::scanner_project_ships>();
    EXPECT_EQ(ship.on_scanner().get(), c.on_scanner);
    EXPECT_EQ(ship.scanner_x().get(), c.x);
    EXPECT_EQ(ship.scanner_y().get(), c.y);
    EXPECT_EQ(ship.stalk_foot_y().get(), c.floor_y);
    // The stalk is vertical, so foot and mark share a column, also where both stay unset.
    EXPECT_EQ(ship.stalk_foot_x().get(), c.x);
  }
  EXPECT_EQ(player().on_scanner().get(), 1) << "the player's ship marks the middle";
  EXPECT_EQ(player().scanner_x().get(), 141);
}

TEST_F(ScannerFrame, AFadedShipIsHiddenButThePlayersShipNever) {
  const ShipRecord ship = add_scanner_ship(3, {100, 0, 0}, 'R', 'S');
  // Both records get the same fade state, so the different results can only come from one of them
  // being the player's.
  for (const ShipRecord& faded : {ship, player()}) {
    faded.flags().set(kShipCanFade);
    faded.fade_level().set(kShipFullyFaded);
  }
  call_with_ships<GameFn::scanner_project_ships>();
  EXPECT_EQ(ship.on_scanner().get(), 0);
  EXPECT_EQ(player().on_scanner().get(), 1);
}

// The cases fit these bands: above 75 the quality is 100, from 15 to 75 it is the percentage
// itself, and below 15 it is 0. The rating is good from 40 up, the toggle goes off below 30, the
// degraded bit is set from 15 to 39 and the dead bit below 15. Each edge is tested on both sides,
// as with 40 and 39.
TEST_F(ScannerFrame, TheSensorPercentageGivesTheQualityAndItsSignals) {
  const struct {
    std::int32_t percentage, quality;
    bool good, toggle_off;
    std::uint8_t dead, degraded;  // the player's +42 bit 7 and +43 bit 0 after
  } cases[] = {
      {100, 100, true, false, 0, 0}, {76, 100, true, false, 0, 0}, {75, 75, true, false, 0, 0},
      {40, 40, true, false, 0, 0},   {39, 39, false, false, 0, 1}, {30, 30, false, false, 0, 1},
      {29, 29, false, true, 0, 1},   {15, 15, false, true, 0, 1},  {14, 0, false, true, 1, 0},
      {0, 0, false, true, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percentage);
    clear_neighbour_calls();
    rate_percentage(c.percentage);
    // With a poor rating the frame also draws a random number, so one has to be scripted.
    if (!c.good) script_random_draws({100});
    // One tick behind the clock is enough to make the rating due in this frame.
    ScannerState::rating_time.set(static_cast<std::int32_t>(kNow) - 1);
    kCategory12On.set(1);
    kSelectedShipMarker.set(1);
    // Starts as the opposite of the expected value, so a frame that left it untouched would fail.
    // The two switches above start on, which shows whether the frame turns them off.
    kScannerBoxAllowed.set(c.good ? 0 : 1);
    // A good rating clears both bits; a poor one sets one and clears none.
    player().flag_byte(2).set(c.good ? 0xFF : 0x7F);
    player().flag_byte(3).set(c.good ? 0xFF : 0xFE);

    game_call<GameFn::scanner_draw>();

    EXPECT_EQ(ScannerState::quality.get(), c.quality);
    EXPECT_EQ(ScannerState::good_rating.get(), c.good ? 1 : 0);
    EXPECT_EQ(ScannerState::rating_time.get(), static_cast<std::int32_t>(kNow) + 2910);
    EXPECT_EQ(kScannerBoxAllowed.get(), c.good ? 1 : 0);
    EXPECT_EQ(kSelectedShipMarker.get(), c.good ? 1 : 0);
    EXPECT_EQ(kCategory12On.get(), c.toggle_off ? 0 : 1);
    EXPECT_EQ(calls_of(GameFn::mode7_toggle_groups_1_2).size(), c.toggle_off ? 1u : 0u);
    if (c.good) {
      EXPECT_EQ(player().flag_byte(2).get(), 0x7F);
      EXPECT_EQ(player().flag_byte(3).get(), 0xFE);
    } else {
      // From 0x7F, setting bit 7 gives 0xFF; from 0xFE, setting bit 0 gives 0xFF. At 14 percent
      // only the first happens, at 15 only the second.
      EXPECT_EQ(player().flag_byte(2).get(), c.dead ? 0xFF : 0x7F);
      EXPECT_EQ(player().flag_byte(3).get(), c.degraded ? 0xFF : 0xFE);
    }
  }
}

// A rating is due once its time is strictly behind the clock, by 1 to 2910 ticks; it then moves to
// 2910 ahead. A time farther off on either side is set to the clock without a rating, so the next
// rating waits until the clock has moved on. This keeps a stale time from blocking ratings for
// long.
TEST_F(ScannerFrame, ARatingTimeTooFarFromTheClockIsOnlyPulledToIt) {
  const struct {
    std::int32_t offset;  // of the rating time from the clock
    bool rated;
    std::int32_t after;   // the rating time after, from the clock
  } cases[] = {
      {2911, false, 0}, {-2911, false, 0}, {2910, false, 2910},
      {0, false, 0},    {-1, true, 2910},  {-2910, true, 2910},
  };
  rate_percentage(90);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    clear_neighbour_calls();
    ScannerState::rating_time.set(static_cast<std::int32_t>(kNow) + c.offset);
    game_call<GameFn::scanner_draw>();
    EXPECT_EQ(calls_of(GameFn::ship_pct_systems_8_12).size(), c.rated ? 1u : 0u);
    EXPECT_EQ(ScannerState::rating_time.get(), static_cast<std::int32_t>(kNow) + c.after);
  }
}

TEST_F(ScannerFrame, WithNoQualityNothingButTheGridIsDrawnAndTheGridStillScrolls) {
  add_scanner_ship(3, {100, 0, 0}, 'R', 'S');
  launch_shot(0, {0, 0, 200});
  ship_list().selected().set(ship_list().ship(1).get());
  rate_percentage(10);
  ScannerState::rating_time.set(static_cast<std::int32_t>(kNow) - 1);
  // The draws run from 0 to 100 to show that at quality 0 no draw lets a mark through.
  script_random_draws({0, 37, 100, 0, 0});
  // The player's x, frame by frame, and the grid's phase across after it:
  // 0.2 pixels of phase per unit times the spacing of 16, wrapped into
  // 0..16, where a multiple of 16 above ends at 16 and one below 0 at 0.
  const struct {
    float x;
    std::int32_t phase;
  } frames[] = {{2.5f, 8}, {5.0f, 16}, {10.0f, 16}, {2.5f, 8}, {-5.0f, 0}};
  // Each frame adds the player's move since the last one times 0.2 times 16, or 3.2 per unit. From
  // 0, a move of 2.5 gives 8, and another 2.5 gives 16, which stays. A move of 5 gives 32, wrapped
  // to 16. The move of -7.5 to 2.5 gives 16 - 24 = -8, wrapped to 8, and the last -7.5 gives 8 -
  // 24 = -16, wrapped to 0.
  for (const auto& frame : frames) {
    SCOPED_TRACE(frame.x);
    player().position().set({frame.x, 0, 0});
    game_call<GameFn::scanner_draw>();
    EXPECT_EQ(ScannerState::whole_phase(ScannerState::kPhaseAcross).get(), frame.phase);
    EXPECT_EQ(pixels_of('R') + pixels_of('S') + pixels_of('P') + pixels_of(133) + pixels_of(164),
              0u);
  }
  EXPECT_EQ(ScannerState::quality.get(), 0);
  EXPECT_GT(pixels_of(131), 0u);
  // At phase 0 the lines stand at columns 81 and 97. A line left over from phase 8 would show at
  // column 89.
  EXPECT_EQ(region(81, 100, 16, 1), (PixelRows{"gbbbbbbbbbbbbbbb"}))
      << "the lines of the frames before are gone";
}

// Damaged scales, positions and histories: whatever they give, the frame
// around it stays untouched and a far jump of the player still ends the
// grid's scroll at once.
TEST_F(ScannerFrame, BadInputDrawsNothingOutsideTheFrame) {
  // A band of 16384 bytes covers 25 full rows of 640 pixels, so a write that runs some rows past
  // either end of the frame is still caught.
  constexpr std::uint32_t kGuardBytes = 0x4000;
  constexpr std::uint8_t kGuard = 0x5A;
  const std::uint32_t below = VideoFixture::kFrame - kGuardBytes;
  const std::uint32_t above = VideoFixture::kFrame + kFrameBytes;
  const ShipRecord ship = add_scanner_ship(3, {}, 'R', 'S');
  ship_list().selected().set(ship.address());
  const struct {
    const char* name;
    std::function<void()> damage;
  } cases[] = {
      {"a mark taller than the rows above it",
       [&] {
         // At height 500 the mark's centre is on row 42, so a half size of 100 puts its top edge
         // at row -58, before the start of the frame.
         ScannerState::scale.mark_half_size().set(100);
         ship.position().set({100, 0, 500});
       }},
      {"a negative mark size", [&] { ScannerState::scale.mark_half_size().set(-50); }},
      {"divisors of zero",
       [&] {
         for (std::uint32_t i = 0; i < ScannerScale::kDivisors; ++i)
           ScannerState::scale.divisor(i).set(0.0f);
       }},
      {"the largest range", [&] {
         ScannerState::scale.range().set(0x7FFFFFFF);
         ship.position().set({1e9f, -1e9f, 1e9f});
       }},
      {"a ship far away", [&] { ship.position().set({1e30f, 0, 0}); }},
      {"a history far away",
       [&] {
         ship.track_entry(0).set({1e30f, -1e30f, 0});
         ship.track_entry(1).set({-3e9f, 5e9f, 1e9f});
       }},
      {"a grid spacing of 0", [&] { ScannerState::scale.grid_spacing().set(0); }},
      {"a negative grid spacing", [&] { ScannerState::scale.grid_spacing().set(-16); }},
      {"a grid spacing of 1", [&] { ScannerState::scale.grid_spacing().set(1); }},
      {"the player jumps far", [&] { player().position().set({3e9f, -2e9f, 1e30f}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Everything a case may damage is put back first, the last position and phases included, so
    // that no case inherits the scroll or scale of the one before.
    set_standard_scale();
    ship.position().set({});
    ship.track_entry(0).set({});
    ship.track_entry(1).set({});
    player().position().set({});
    ScannerState::last_position.set({});
    for (std::uint32_t axis = 0; axis < 3; ++axis) ScannerState::phase(axis).set(0);
    poke_bytes(below, std::vector<std::uint8_t>(kGuardBytes, kGuard));
    poke_bytes(above, std::vector<std::uint8_t>(kGuardBytes, kGuard));
    c.damage();
    // The second frame also has to erase what the first one recorded from the damaged values.
    for (std::uint32_t frame = 0; frame < 2; ++frame) {
      set_game_clock(kNow + 100 * frame);
      game_call<GameFn::scanner_draw>();
    }
    EXPECT_EQ(peek_bytes(below, kGuardBytes), std::vector<std::uint8_t>(kGuardBytes, kGuard));
    EXPECT_EQ(peek_bytes(above, kGuardBytes), std::vector<std::uint8_t>(kGuardBytes, kGuard));
    for (std::uint32_t axis = 0; axis < 3; ++axis) {
      const float phase = ScannerState::phase(axis).get();
      const auto spacing = static_cast<float>(ScannerState::scale.grid_spacing().get());
      // A spacing of zero or less gives no range to wrap into, so only the guard bands are checked
      // there. A NaN phase fails too, since it compares false with both ends.
      if (spacing > 0) {
        EXPECT_TRUE(phase >= 0 && phase <= spacing) << axis << ": " << phase;
      }
    }
  }
}

}  // namespace
