// The world screen's pass: the view's spin, the globe of the system view,
// the work of every 16th pass, the guard against a pass inside a pass, and
// a destination jump taken in and started over two eligible passes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/planets/planet_view.h"
#include "game/planets/world_locations.h"
#include "game/records/game_clock.h"
#include "game/scripts/dialogue_message_ops.h"
#include "game/location_objects/object_moves.h"
#include "game/starmap/database/journey_panel.h"
#include "game/starmap/database/world_database.h"
#include "game/starmap/database/world_screen_state.h"
#include "game/starmap/screen/world_screen_globals.h"
#include "game/starmap/views/planet_globe.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/starmap/screen/world_screen_test.h"

namespace {

// Stands for the engage button. The faked click receives it as a plain number, so no control has
// to exist at this address.
constexpr std::uint32_t kEngage = 0x00370000;

// Calls the pass directly, without a dialog loop. The map area and the three leave buttons are
// real control records, because the tests read the flags the pass sets in them; what the pass
// calls is faked and counted.
class WorldScreenPass : public WorldScreenTest {
 protected:
  void SetUp() override {
    WorldScreenTest::SetUp();
    kMapArea.set(heap_control(10, 19, 383, 366));
    for (std::uint32_t i = 0; i < 3; ++i) leave_button(i).set(heap_control(490, 369, 608, 401));
    kEngageButton.set(kEngage);
    fake_all({GameFn::world_travel_tick, GameFn::object_moves_update, GameFn::service_sound_and_ui,
              GameFn::events_run_due, GameFn::mode0_subscreen_run,
              GameFn::world_draw_position_panel, GameFn::map_list_build_grid,
              GameFn::map_list_build_cell, GameFn::map_list_build_system,
              GameFn::journey_panel_open, GameFn::world_announce_place,
              GameFn::world_draw_map_kind_buttons, GameFn::globe_stamp_time,
              GameFn::planet_render_globe});
    // Any value other than -1 would do: it lets a test tell the result of a started journey from
    // that of an ordinary pass.
    fake_neighbour(GameFn::journey_engage_click, 7);
    fake_highest_speed();
    fake_neighbour(GameFn::planet_globe_buffer, 0x00380000);
    kScriptRequestFirstWord.set(-1);
    kPassGuard.set(0);
    kPassCounter.set(0);
    kLeaveLock.set(0);
    kPlaceChangePending.set(0);
    // An empty list of object moves and no journey mean that nothing moves, so a redraw of the map
    // must have been caused by what the test itself sets.
    wr32(kObjectMoves, 0);
    world_database().travelling().set(0);
    set_place_words(kCurrentPlace.address(), {});
  }

  // The result is made signed so that it can be compared with -1, the answer that keeps the dialog
  // running.
  static std::int32_t pass() {
    return static_cast<std::int32_t>(game_call<GameFn::world_screen_pass>(0u, 0u, 0u));
  }

  // Runs passes until the next one that events run on; its result.
  std::int32_t eligible_pass() {
    const std::size_t runs = calls_of(GameFn::events_run_due).size();
    for (int i = 0; i < 16; ++i) {
      const std::int32_t result = pass();
      if (calls_of(GameFn::events_run_due).size() > runs) return result;
      EXPECT_EQ(result, -1);
    }
    ADD_FAILURE() << "no eligible pass";
    return -1;
  }

  // Writes a jump the way a script leaves it: five location words, then the pending flag and the
  // speed code. The fourth word tells what the index in the fifth counts: with 0x40 it goes to the
  // last of the six place words, with 0 to the one before.
  static void set_destination(std::int16_t top, std::int16_t system, std::int16_t planet,
                              std::uint16_t kind_word, std::int16_t index, std::int32_t speed) {
    const WorldLocation location = kCurrentWorldLocation;
    location.place_word(0).set(top);
    location.place_word(1).set(system);
    location.place_word(2).set(planet);
    location.place_word(3).set(static_cast<std::int16_t>(kind_word));
    location.place_word(4).set(index);
    kPlaceChangePending.set(1);
    kDestinationSpeed.set(speed);
  }

  // True when all three buttons are disabled, false as soon as one of them is enabled.
  static bool leave_buttons_disabled() {
    bool disabled = true;
    for (std::uint32_t i = 0; i < 3; ++i)
      disabled = disabled && UiControl(leave_button(i).get()).has(kControlDisabled);
    return disabled;
  }
};

// The angle is worked out from the base angle and the time since the start, not from the angle
// before. 190 units after the start make 10 degrees, so 355 becomes 365 and wraps to 5; 20 degrees
// backwards from 10 give -10, which wraps to 350. After 18 units no whole degree has passed yet.
TEST_F(WorldScreenPass, TheSpinTurnsTheViewADegreePer19UnitsAndWraps) {
  struct Case {
    std::int32_t elapsed;
    std::int16_t base, direction;
    std::int16_t angle;
  };
  for (const Case& c :
       {Case{18, 100, 3, 100}, Case{19, 100, 3, 101}, Case{190, 355, 3, 5}, Case{19, 0, -3, 359},
        Case{19 * 365, 10, 3, 15}, Case{19 * 20, 10, -3, 350}}) {
    // Each case runs for both angles in turn, which shows that they are computed independently.
    for (std::uint32_t angle = 0; angle < 2; ++angle) {
      SCOPED_TRACE(testing::Message()
                   << "angle " << angle << " after " << c.elapsed << " from " << c.base);
      kWorldSettings.map_kind().set(1);
      kWorldSettings.spin().set(1);
      kViewSpinStart.set(5000);
      wr32(kGameClock, 5000 + static_cast<std::uint32_t>(c.elapsed));
      // 77 is in none of the cases. The turning angle must lose it, since it is set from its base,
      // and the one with direction 0 must keep it, since a still angle is not rewritten.
      kWorldSettings.view_angle(0).set(77);
      kWorldSettings.view_angle(1).set(77);
      view_base_angle(angle).set(c.base);
      view_spin_direction(angle).set(c.direction);
      view_spin_direction(1 - angle).set(0);
      // Clears the redraw flag of the round before, which would otherwise satisfy the check below.
      UiControl(kMapArea.get()).flags().set(0);
      pass();
      EXPECT_EQ(kWorldSettings.view_angle(angle).get(), c.angle);
      EXPECT_EQ(kWorldSettings.view_angle(1 - angle).get(), 77);
      EXPECT_TRUE(UiControl(kMapArea.get()).has(kControlRedraw));
    }
  }
}

TEST_F(WorldScreenPass, TheMapIsRedrawnWhileSomethingMovesAndTheGlobeTurnsInTheSystemView) {
  kWorldSettings.map_kind().set(1);
  kWorldSettings.spin().set(0);
  pass();
  EXPECT_FALSE(UiControl(kMapArea.get()).has(kControlRedraw));
  // A journey alone is reason enough for a redraw, even with the spin off. In the cell view, kind
  // 1, it brings no globe.
  world_database().travelling().set(1);
  pass();
  EXPECT_TRUE(UiControl(kMapArea.get()).has(kControlRedraw));
  EXPECT_TRUE(calls_of(GameFn::planet_render_globe).empty());

  kWorldSettings.map_kind().set(2);
  // While the planet's picture still has to be generated there is nothing to turn, so the globe is
  // rendered only once this flag is 0 again.
  PlanetView(kWorldPlanetView).regenerate().set(1);
  pass();
  EXPECT_TRUE(calls_of(GameFn::planet_render_globe).empty());
  PlanetView(kWorldPlanetView).regenerate().set(0);
  pass();
  EXPECT_EQ(calls_of(GameFn::planet_render_globe).at(0).arguments[1], 128u);
  EXPECT_EQ(words(calls_of(GameFn::draw_picture).at(0), 3),
            (std::vector<std::uint32_t>{140, 176, 0x00380000}));
  // The dirty rectangle starts where the globe is drawn and its corners are 120 apart in both
  // directions: 140 + 120 = 260 and 176 + 120 = 296.
  EXPECT_EQ(words(calls_of(GameFn::mark_rect_dirty).at(0), 4),
            (std::vector<std::uint32_t>{140, 176, 260, 296}));
}

TEST_F(WorldScreenPass, EventsRunOnEverySixteenthPassOrAtOnceForARequest) {
  for (int i = 1; i <= 32; ++i) EXPECT_EQ(pass(), -1);
  EXPECT_EQ(calls_of(GameFn::events_run_due).size(), 2u);
  // Each pass ticks the journey once and an eligible pass once more: 32 passes and the two
  // eligible ones, the 16th and the 32nd, make 34.
  EXPECT_EQ(calls_of(GameFn::world_travel_tick).size(), 34u);
  EXPECT_EQ(calls_of(GameFn::service_sound_and_ui).at(0).arguments[0], 1u);
  EXPECT_EQ(calls_of(GameFn::mode0_subscreen_run).size(), 2u);
  // The 33rd pass would not be due by the counter; the waiting request makes it eligible.
  kScriptRequestFirstWord.set(3);
  pass();
  EXPECT_EQ(calls_of(GameFn::events_run_due).size(), 3u);
  EXPECT_EQ(calls_of(GameFn::mode0_subscreen_run).size(), 3u);
  EXPECT_EQ(kPassGuard.get(), 0);
}

TEST_F(WorldScreenPass, APassInsideAPassReturnsAtOnce) {
  std::vector<std::int32_t> nested;
  // The nested pass is started from inside the event run, a point where the outer pass holds the
  // guard.
  fake_neighbour(GameFn::events_run_due, [&nested](const NeighbourCall&) {
    nested.push_back(pass());
    return 0u;
  });
  // With 15 on the counter the very next pass is the 16th, so the event run and with it the nested
  // pass happen in one call.
  kPassCounter.set(15);
  kWorldSettings.map_kind().set(1);
  kWorldSettings.spin().set(1);
  view_spin_direction(0).set(3);
  EXPECT_EQ(pass(), -1);
  EXPECT_EQ(nested, std::vector<std::int32_t>{-1});
  // The nested pass kept the view alive but did none of the pass's work.
  EXPECT_EQ(calls_of(GameFn::world_travel_tick).size(), 2u);
  // The counter went from 15 to 16, so the nested pass did not count itself. The guard is 0
  // because the outer pass releases it when it is done.
  EXPECT_EQ(kPassCounter.get(), 16);
  EXPECT_EQ(kPassGuard.get(), 0);
  // The next pass runs again.
  pass();
  EXPECT_EQ(calls_of(GameFn::world_travel_tick).size(), 3u);
}

TEST_F(WorldScreenPass, ADestinationJumpIsTakenInAndItsJourneyStartedOnTheNextEligiblePass) {
  struct Case {
    std::int32_t speed, drive0;
  };
  // Code 990 selects the highest speed, 730 is taken as it is, and 0 leaves the 123 that was set
  // before. The cases share one fixture, so each has to end with the lock and the guard released
  // for the next to start.
  for (const Case& c : {Case{990, kHighestSpeed}, Case{730, 730}, Case{0, 123}}) {
    SCOPED_TRACE(testing::Message() << "speed code " << c.speed);
    clear_neighbour_calls();
    kWorldSettings.drive_speed(0).set(123);
    kWorldSettings.drive().set(1);
    set_destination(kCell, 0, 1, 0x0040, 0, c.speed);
    // Taking in and starting are two steps. This pass only moves the destination into the current
    // place, opens the journey panel and locks the leave buttons; the journey waits for the next
    // eligible pass.
    EXPECT_EQ(eligible_pass(), -1);
    EXPECT_EQ(kPlaceChangePending.get(), 0);
    EXPECT_EQ(kDestinationSpeed.get(), 0);
    EXPECT_EQ(kWorldSettings.drive_speed(0).get(), c.drive0);
    EXPECT_EQ(current_place(), (PlaceWords{{kCell, 0, 1, -1, -1, 0}}));
    // The destination names planet 1, so the system view, kind 2, is chosen.
    EXPECT_EQ(kWorldSettings.map_kind().get(), 2);
    EXPECT_EQ(kWorldSettings.open_panel().get(), 1);
    EXPECT_EQ(calls_of(GameFn::journey_panel_open).size(), 1u);
    EXPECT_EQ(calls_of(GameFn::map_list_build_system).size(), 1u);
    EXPECT_EQ(kLeaveLock.get(), 1);
    EXPECT_TRUE(leave_buttons_disabled());
    EXPECT_EQ(kWorldSettings.drive().get(), 0);
    EXPECT_TRUE(calls_of(GameFn::journey_engage_click).empty());
    // The 7 of the faked click comes back through the pass, and lock and buttons are free again.
    EXPECT_EQ(eligible_pass(), 7);
    EXPECT_EQ(words(calls_of(GameFn::journey_engage_click).at(0), 3),
              (std::vector<std::uint32_t>{kEngage, 0, 0}));
    EXPECT_EQ(kLeaveLock.get(), 0);
    EXPECT_FALSE(leave_buttons_disabled());
    EXPECT_EQ(kPassGuard.get(), 0);
  }
}

// A first word of -1 means there is no new place to copy. The rest of the work is still done for
// the place that is kept: its view is chosen, its list rebuilt, its name announced.
TEST_F(WorldScreenPass, ADestinationWithoutATopEntryKeepsThePlaceButRefreshes) {
  set_place_words(kCurrentPlace.address(), {{kCell, -1, -1, -1, 0, -1}, 12});
  kWorldSettings.map_kind().set(0);
  set_destination(-1, 0, 1, 0, 0, 0);
  // Some other globe identity, so that the -1 expected below must have been written by the call.
  kShownGlobeFirst.set(5);
  game_call<GameFn::world_enter_destination>();
  EXPECT_EQ(current_place(), (PlaceWords{{kCell, -1, -1, -1, 0, -1}, 12}));
  EXPECT_EQ(kWorldSettings.map_kind().get(), 1);
  EXPECT_EQ(kShownGlobeFirst.get(), 0xFFFFFFFFu);
  EXPECT_EQ(calls_of(GameFn::map_list_build_cell).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::journey_panel_open).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::world_cursor_from_place).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::world_draw_map_kind_buttons).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::world_announce_place).at(0).arguments[2], kPlaceNameBuffer);
  EXPECT_EQ(peek_text(kPlaceNameBuffer), "Cloud");
  EXPECT_EQ(place_words_at(kAnnouncedPlace.address()), current_place());
  EXPECT_TRUE(UiControl(kMapArea.get()).has(kControlRedraw));
}

// The destination's names: an object is named whether its place is known or
// not, a cell by its line.
TEST_F(WorldScreenPass, TheDestinationIsNamedByItsKind) {
  // One row for each way to a name. Index 0 under kind word 0x40 is an object, named Cache with
  // code 'A'; the same index under kind word 0 is Cloud with code 0x83. With neither system nor
  // index the cell's line is used and the code is -1.
  struct Case {
    std::int16_t system, planet;
    std::uint16_t kind_word;
    std::int16_t index;
    std::string name;
    std::int32_t code;
  };
  for (const Case& c : {Case{0, -1, 0, -1, "Vela", -1}, Case{0, 1, 0, -1, "Planet", 33},
                        Case{-1, -1, 0x40, 0, "Cache", 'A'}, Case{-1, -1, 0, 0, "Cloud", 0x83},
                        Case{-1, -1, 0, -1, "Cell line", -1}}) {
    SCOPED_TRACE(c.name);
    clear_neighbour_calls();
    // A known text in the buffer shows up in the comparison if a case writes no name.
    poke_text(kPlaceNameBuffer, "before");
    set_place_words(kCurrentPlace.address(), {});
    set_destination(kCell, c.system, c.planet, c.kind_word, c.index, 0);
    game_call<GameFn::world_enter_destination>();
    EXPECT_EQ(peek_text(kPlaceNameBuffer), c.name);
    EXPECT_EQ(static_cast<std::int32_t>(calls_of(GameFn::world_announce_place).at(0).arguments[1]),
              c.code);
  }
}

}  // namespace
