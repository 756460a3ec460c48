// The estimate of the time to the map cursor, the time terms in the world's
// scale and the estimate broken down at the selected speed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "game/binding/double_result.h"
#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/starmap/database/travel_estimates.h"
#include "game/records/travel_state.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/starmap/database/journey_test.h"

namespace {

constexpr std::uint32_t kEstimateScale = 0x4F5011;
constexpr std::uint32_t kTermFactor = 0x4F5019;
constexpr std::uint32_t kTermDivisor = 0x4F5021;
constexpr std::uint32_t kButton = 0x00320000;

// Fixture with factors that leave a visible trace: a distance counts 2.0 per unit and a second of
// terms 3.0 / 2.0 = 1.5, so an expected sum shows which parts went into it.
class TravelEstimates : public JourneyTest {
 protected:
  void SetUp() override {
    JourneyTest::SetUp();
    poke_double(kEstimateScale, 2.0);
    poke_double(kTermFactor, 3.0);
    poke_double(kTermDivisor, 2.0);
  }
  // The routine returns its double in the register pair edx:eax, hence the special call; a test
  // can look at both halves right afterwards.
  static double hms(std::int32_t h, std::int32_t m, std::int32_t s) {
    return game_call_edx_eax_double<GameFn::hms_to_travel_time>(h, m, s);
  }
  static void set_cursor(const Triple& cell, const Triple& position) {
    for (std::uint32_t axis = 0; axis < 3; ++axis) {
      kWorldSettings.cursor_cell(axis).set(cell[axis]);
      kWorldSettings.cursor_position(axis).set(position[axis]);
    }
  }
  // The ship's place terms (hours, minutes, seconds) and the cursor's.
  static void set_terms(const Triple& ship, const Triple& cursor) {
    // The two sides store their terms in opposite order: the ship's hours go to place_term(2), the
    // cursor's hours to cursor_term(0). Reversing here lets tests write both as hours, minutes,
    // seconds.
    for (std::uint32_t i = 0; i < 3; ++i) {
      database().place_term(2 - i).set(ship[i]);
      kWorldSettings.cursor_term(i).set(cursor[i]);
    }
  }
  // Runs the estimate and returns the time first, then the distance.
  static std::vector<double> estimate() {
    game_call<GameFn::world_travel_estimate>();
    return {kWorldSettings.travel_estimate().get(), kWorldSettings.estimate_distance().get()};
  }
};

TEST_F(TravelEstimates, TimeTermsScaleSecondsAndNoTermIsZeroWithoutTheFactors) {
  EXPECT_EQ(hms(0, 0, 1), 1.5);
  EXPECT_EQ(hms(1, 2, 3), 3723 * 3.0 / 2.0);
  // The terms are summed with their signs before scaling: minus one minute plus 60 seconds is 0.
  EXPECT_EQ(hms(0, -1, 60), 0.0);
  // With factors that are not numbers, any use of them would spoil the result. A zero sum must
  // therefore return before it reaches them, while one second must come out as not a number.
  poke_double(kTermFactor, kNotANumber);
  poke_double(kTermDivisor, kNotANumber);
  EXPECT_EQ(hms(0, 0, 0), 0.0);
  EXPECT_EQ(g_cpu.eax, 0u);
  EXPECT_EQ(g_cpu.edx, 0u);
  EXPECT_TRUE(std::isnan(hms(0, 0, 1)));
}

TEST_F(TravelEstimates, NoCursorCellOnAnyAxisGivesNoEstimateAndNoDistance) {
  set_ship({50, 50, 50});
  set_terms({1, 0, 0}, {0, 0, 9});
  for (std::uint32_t axis = 0; axis < 3; ++axis) {
    SCOPED_TRACE(axis);
    Triple cell{1, 1, 1};
    cell[axis] = -1;
    set_cursor(cell, {3, 3, 3});
    // Nonzero values beforehand prove that the routine writes both zeros itself and does not
    // merely leave the fields alone.
    kWorldSettings.travel_estimate().set(7.0);
    kWorldSettings.estimate_distance().set(7.0);
    EXPECT_EQ(estimate(), (std::vector<double>{0.0, 0.0}));
  }
}

TEST_F(TravelEstimates, OnTheShipTheTermsDifferAndAwayTheyAddToTheDistancesTime) {
  struct Case {
    const char* what;
    Triple ship, cell, position, ship_terms, cursor_terms;
    std::vector<double> expected;
  };
  // A cursor coordinate is 20 * cell + position, so cell 1 with position 3 matches ship 23. On the
  // ship the terms count by their absolute difference, 60 - 30 = 30 seconds or 45.0, whichever
  // side is larger. Away they add: distance 5 gives 10.0, one minute 90.0 and 30 seconds 45.0.
  // Across cells the cursor is at 43, so 43 - 20 = 23 on the first axis.
  const std::vector<Case> cases = {
      {"on the ship, its place further out", {23, 44, 65}, {1, 2, 3}, {3, 4, 5}, {0, 1, 0}, {0, 0, 30}, {45.0, 0.0}},
      {"on the ship, the cursor's place further out", {3, 4, 5}, {0, 0, 0}, {3, 4, 5}, {0, 0, 30}, {0, 1, 0}, {45.0, 0.0}},
      {"on the ship without terms", {3, 4, 5}, {0, 0, 0}, {3, 4, 5}, {0, 0, 0}, {0, 0, 0}, {0.0, 0.0}},
      {"away", {0, 0, 0}, {0, 0, 0}, {3, 4, 0}, {0, 1, 0}, {0, 0, 30}, {10.0 + 90.0 + 45.0, 5.0}},
      {"away across cells", {20, 0, 0}, {2, 0, 0}, {3, 4, 0}, {0, 0, 0}, {0, 0, 0}, {2.0 * std::sqrt(23.0 * 23 + 16), std::sqrt(23.0 * 23 + 16)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set_ship(c.ship);
    set_cursor(c.cell, c.position);
    set_terms(c.ship_terms, c.cursor_terms);
    EXPECT_EQ(estimate(), c.expected);
  }
}

TEST_F(TravelEstimates, TheBreakdownTakesTheSelectedDrivesCodeAndMarksTheSpeedUpButton) {
  fake_neighbour(GameFn::travel_supply_left_1, 11);
  fake_neighbour(GameFn::travel_supply_left_2, 22);
  kSpeedUpButton.set(kButton);
  kWorldSettings.drive().set(0);
  // The drives get different speed codes, 0 and 4, so the code passed on reveals which drive was
  // read.
  kWorldSettings.drive_speed(0).set(0);
  kWorldSettings.drive_speed(1).set(4);
  kWorldSettings.travel_estimate().set(1e9);
  game_call<GameFn::travel_time_breakdown>();
  EXPECT_EQ(kWorldSettings.travel_time(0).get(), 999) << "speed code 0 takes 999 years";
  for (std::uint32_t unit = 1; unit < 6; ++unit) EXPECT_EQ(kWorldSettings.travel_time(unit).get(), 0);
  EXPECT_EQ(kWorldSettings.travel_comparison(0).get(), 11);
  EXPECT_EQ(kWorldSettings.travel_comparison(1).get(), 22);
  // Both supply routines get the travel state, the speed code and then the broken-down time,
  // starting with the 999 years. Their answers, 11 and 22, are what the comparison fields hold.
  for (const GameFn supply : {GameFn::travel_supply_left_1, GameFn::travel_supply_left_2})
    EXPECT_EQ(calls_of(supply).at(0).arguments,
              (std::vector<std::uint32_t>{kTravelState, 0, 999, 0, 0, 0}));
  EXPECT_TRUE(UiControl(kButton).has(kControlRedraw));

  // Forgets the first breakdown's calls, so that at(0) below is the call made for drive 1.
  clear_neighbour_calls();
  kWorldSettings.drive().set(1);
  game_call<GameFn::travel_time_breakdown>();
  EXPECT_EQ(calls_of(GameFn::travel_supply_left_1).at(0).arguments[1], 4u);
  EXPECT_NE(kWorldSettings.travel_time(0).get(), 999);
}

}  // namespace
