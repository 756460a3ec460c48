// The world screen's buttons: the map kinds, the view buttons' turns, spin
// and reset, the cursor arrows in each map kind, the map area's click, and
// the leave buttons.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/planets/planet_view.h"
#include "game/records/game_clock.h"
#include "game/starmap/database/map_items.h"
#include "game/starmap/database/world_database.h"
#include "game/starmap/database/world_screen_state.h"
#include "game/starmap/screen/world_screen_globals.h"
#include "game/starmap/views/planet_globe.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/starmap/screen/world_screen_test.h"

namespace {

// Calls the world screen's handlers directly, without a running screen: a test sets the settings
// and globals, calls a handler, then reads back the settings, the redraw flags and the recorded
// calls to neighbouring routines. Click and draw handlers go through handle, which fills in a
// handler entry and an event at fixed guest addresses; the arrows and the leave routines need
// neither and go through press. Where calls are counted for each case of a loop, the record is
// cleared first, or the counts would add up.
constexpr std::uint32_t kHandlerEntry = 0x00360000;
constexpr std::uint32_t kEvent = 0x00361000;

class WorldScreenButtons : public WorldScreenTest {
 protected:
  void SetUp() override {
    WorldScreenTest::SetUp();
    kMapArea.set(heap_control(10, 19, 383, 366));
    // The buttons stand 32 apart: k = 2 gives the rectangle 124, 440 to 171, 471 that the drawing
    // test looks for.
    for (std::uint32_t k = 0; k < 3; ++k)
      map_kind_button(k).set(heap_control(124, 376 + 32 * static_cast<std::int32_t>(k), 171,
                                          407 + 32 * static_cast<std::int32_t>(k)));
    view_button_ = heap_control(300, 380, 307, 385);
    fake_all({GameFn::map_list_build_grid, GameFn::map_list_build_cell,
              GameFn::map_list_build_system, GameFn::place_ref_locate_position});
    wr32(kGameClock, 1000);
    // With the clock at 1000, the first view click of a test is far outside the sixty units that
    // make a second click.
    kLastViewClick.set(0);
  }

  // Calls a handler with the entry's value and the mouse at (x, y).
  template <GameFn Handler>
  static std::int32_t handle(std::uint32_t control, std::uint32_t value, std::int32_t x = 0,
                             std::int32_t y = 0) {
    // A handler gets the entry's address and reads the value from there, so the value must be in
    // guest memory before the call.
    UiHandler(kHandlerEntry).caller_value().set(value);
    UiEvent(kEvent).mouse_x().set(x);
    UiEvent(kEvent).mouse_y().set(y);
    return static_cast<std::int32_t>(game_call<Handler>(control, kHandlerEntry, kEvent));
  }

  static bool redraw_asked(std::uint32_t control) { return UiControl(control).has(kControlRedraw); }
  // Clears all flags of the four controls, not just the redraw request, so a request seen later
  // comes from the handler under test.
  static void forget_redraws() {
    for (const std::uint32_t control : {kMapArea.get(), map_kind_button(0).get(),
                                        map_kind_button(1).get(), map_kind_button(2).get()})
      UiControl(control).flags().set(0);
  }

  std::uint32_t view_button_ = 0;
};

TEST_F(WorldScreenButtons, AMapKindButtonSwitchesTheListAndAsksForRedraws) {
  const GameFn builders[] = {GameFn::map_list_build_grid, GameFn::map_list_build_cell,
                             GameFn::map_list_build_system};
  for (std::uint32_t kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE(testing::Message() << "map kind " << kind);
    clear_neighbour_calls();
    forget_redraws();
    // These two start values show who writes them: kinds 0 and 1 must leave the 0 and the 7 alone,
    // while kind 2 sets both bytes of the word to 1 and the other field to all ones.
    wr16(kWorldPlanetView, 0);
    kShownGlobeFirst.set(7);
    const std::uint32_t button = map_kind_button(kind).get();
    // Only the low byte of the value counts: 0x302 selects map kind 2.
    EXPECT_EQ(handle<GameFn::world_map_kind_click>(button, 0x300 + kind), -2);
    EXPECT_EQ(kWorldSettings.map_kind().get(), kind);
    // Counting over all three builders shows that no list of another kind is built as well.
    EXPECT_EQ(calls_among({builders[0], builders[1], builders[2]}).size(), 1u);
    EXPECT_EQ(calls_of(builders[kind]).size(), 1u);
    EXPECT_EQ(calls_of(GameFn::world_draw_place_panel).size(), 1u);
    EXPECT_TRUE(redraw_asked(kMapArea.get()));
    EXPECT_TRUE(redraw_asked(button));
    EXPECT_EQ(rd16(kWorldPlanetView), kind == 2 ? 0x0101 : 0);
    EXPECT_EQ(kShownGlobeFirst.get(), kind == 2 ? 0xFFFFFFFFu : 7u);
  }
}

TEST_F(WorldScreenButtons, TheMapKindButtonsAreDrawnWithTheSelectedOneMarked) {
  // The first table holds the pictures of a selected button and the second those of the others:
  // with kind 1 selected, one call draws 50, 41 and 52.
  poke_words(0x559D68, {40, 41, 42});
  poke_words(0x559D74, {50, 51, 52});
  kWorldSettings.map_kind().set(1);
  EXPECT_EQ(handle<GameFn::world_draw_map_kind_buttons>(map_kind_button(0).get(), 0), -1);
  std::vector<std::uint32_t> pictures;
  for (const NeighbourCall& call : calls_of(GameFn::draw_picture)) {
    pictures.push_back(call.arguments[2] - kPictureBase);
    EXPECT_EQ(call.arguments[0], 124u);
  }
  EXPECT_EQ(pictures, (std::vector<std::uint32_t>{50, 41, 52}));
  EXPECT_EQ(words(calls_of(GameFn::mark_rect_dirty).at(2), 4),
            (std::vector<std::uint32_t>{124, 440, 171, 471}));
}

TEST_F(WorldScreenButtons, AViewClickTurnsItsAngleByThreeDegreesWrapping) {
  // Buttons 0 and 1 turn angle 1 up and down, buttons 2 and 3 angle 0, within 0 to 359: 358 + 3 =
  // 361 becomes 1, 1 - 3 = -2 becomes 358, 357 + 3 = 360 becomes 0 and 2 - 3 = -1 becomes 359. The
  // last field is the picture shown while the button is pressed.
  struct Case {
    std::uint32_t button;
    std::int16_t angle100, angle102, after100, after102;
    std::uint32_t pressed;
  };
  for (const Case& c : {Case{0, 10, 358, 10, 1, 11}, Case{1, 10, 1, 10, 358, 13},
                        Case{2, 357, 20, 0, 20, 17}, Case{3, 2, 20, 359, 20, 15}}) {
    SCOPED_TRACE(testing::Message() << "view button " << c.button);
    clear_neighbour_calls();
    forget_redraws();
    // All cases run at clock 1000, so without this a later case could count as a second click and
    // start a spin.
    kLastViewClick.set(0);
    // The spin is on and both directions are set beforehand, because an ordinary click has to stop
    // the spin and clear the direction of the angle it turns.
    kWorldSettings.spin().set(1);
    kWorldSettings.view_angle(0).set(c.angle100);
    kWorldSettings.view_angle(1).set(c.angle102);
    view_spin_direction(0).set(3);
    view_spin_direction(1).set(3);
    EXPECT_EQ(handle<GameFn::world_view_button_click>(view_button_, c.button), -1);
    EXPECT_EQ(kWorldSettings.view_angle(0).get(), c.after100);
    EXPECT_EQ(kWorldSettings.view_angle(1).get(), c.after102);
    EXPECT_EQ(kWorldSettings.spin().get(), 0);
    EXPECT_EQ(view_spin_direction(c.button < 2 ? 1 : 0).get(), 0);
    // Both angles are stored as base angles, the one that did not turn too, with the clock as the
    // start of the spin.
    EXPECT_EQ(view_base_angle(0).get(), c.after100);
    EXPECT_EQ(view_base_angle(1).get(), c.after102);
    EXPECT_EQ(kViewSpinStart.get(), 1000);
    EXPECT_EQ(played_sounds(), std::vector<std::uint32_t>{kConfirm});
    // The click draws the pressed picture itself, flushes it to the screen and waits a tenth; the
    // redraw it asks for would come too late to show it.
    EXPECT_EQ(calls_of(GameFn::draw_picture).at(0).arguments[2], kPictureBase + c.pressed);
    EXPECT_EQ(calls_of(GameFn::N_hr_flush).size(), 1u);
    EXPECT_EQ(calls_of(GameFn::wait_tenths).at(0).arguments[0], 1u);
    EXPECT_TRUE(redraw_asked(kMapArea.get()));
    EXPECT_TRUE(redraw_asked(view_button_));
  }
}

TEST_F(WorldScreenButtons, ASecondClickWithinSixtyUnitsStartsTheSpin) {
  kWorldSettings.view_angle(1).set(100);
  handle<GameFn::world_view_button_click>(view_button_, 0);
  EXPECT_EQ(kWorldSettings.view_angle(1).get(), 103);
  // 1059 - 1000 = 59 is just inside the sixty units. This click does not turn the angle again: it
  // stays at 103 and becomes the base of the spin, whose direction is the button's own step, 3 for
  // button 0.
  wr32(kGameClock, 1059);
  handle<GameFn::world_view_button_click>(view_button_, 0);
  EXPECT_EQ(kWorldSettings.view_angle(1).get(), 103);
  EXPECT_EQ(kWorldSettings.spin().get(), 1);
  EXPECT_EQ(view_spin_direction(1).get(), 3);
  EXPECT_EQ(kViewSpinStart.get(), 1059);
  EXPECT_EQ(view_base_angle(1).get(), 103);
  // Sixty units after the last click is an ordinary click again.
  wr32(kGameClock, 1119);
  handle<GameFn::world_view_button_click>(view_button_, 3);
  EXPECT_EQ(kWorldSettings.spin().get(), 0);
  EXPECT_EQ(kLastViewClick.get(), 1119);
}

TEST_F(WorldScreenButtons, ViewButtonFourStopsTheSpinOrResetsTheAngles) {
  kWorldSettings.map_kind().set(2);
  kWorldSettings.spin().set(1);
  kWorldSettings.view_angle(0).set(40);
  kWorldSettings.view_angle(1).set(50);
  view_spin_direction(0).set(-3);
  view_spin_direction(1).set(3);
  // While a spin is on, this button only stops it: both directions go to zero, the angles stay at
  // 40 and 50, and no redraw of the map is asked for.
  handle<GameFn::world_view_button_click>(view_button_, 4);
  EXPECT_EQ(kWorldSettings.spin().get(), 0);
  EXPECT_EQ(view_spin_direction(0).get(), 0);
  EXPECT_EQ(view_spin_direction(1).get(), 0);
  EXPECT_EQ(kWorldSettings.view_angle(0).get(), 40);
  EXPECT_EQ(kWorldSettings.view_angle(1).get(), 50);
  EXPECT_FALSE(redraw_asked(kMapArea.get()));
  EXPECT_EQ(calls_of(GameFn::draw_picture).at(0).arguments[2], kPictureBase + 19);
  // With the spin off, the same button resets the angles to 3 and 6, even though the clock has not
  // moved since the press before.
  handle<GameFn::world_view_button_click>(view_button_, 4);
  EXPECT_EQ(kWorldSettings.view_angle(0).get(), 3);
  EXPECT_EQ(kWorldSettings.view_angle(1).get(), 6);
}

TEST_F(WorldScreenButtons, ViewButtonsAreDrawnWithTheirOwnPictures) {
  // Indexed by view button and not in rising order: button 2 has 16 and button 3 has 14. The
  // pressed picture follows the normal one, so a click on button 2 shows 17.
  const std::uint32_t pictures[] = {10, 12, 16, 14, 18};
  for (std::uint32_t u = 0; u < 5; ++u) {
    clear_neighbour_calls();
    EXPECT_EQ(handle<GameFn::world_draw_view_button>(view_button_, u), -1);
    EXPECT_EQ(words(calls_of(GameFn::draw_picture).at(0), 3),
              (std::vector<std::uint32_t>{300, 380, kPictureBase + pictures[u]}));
    EXPECT_EQ(words(calls_of(GameFn::mark_rect_dirty).at(0), 4),
              (std::vector<std::uint32_t>{300, 380, 307, 385}));
  }
}

// An arrow's routine, its axis and its step.
struct Arrow {
  GameFn function;
  std::uint32_t axis;
  std::int32_t step;
};
constexpr Arrow kArrows[] = {
    {GameFn::world_cursor_x_up, 0, 1}, {GameFn::world_cursor_x_down, 0, -1},
    {GameFn::world_cursor_y_up, 1, 1}, {GameFn::world_cursor_y_down, 1, -1},
    {GameFn::world_cursor_z_up, 2, 1}, {GameFn::world_cursor_z_down, 2, -1}};

std::int32_t press(GameFn arrow) {
  // Which routine to call is known only at run time here, so it is called by its address instead
  // of through the typed game_call.
  return static_cast<std::int32_t>(game_call_address(guest_address_of(arrow), 0u, 0u, 0u));
}

TEST_F(WorldScreenButtons, ArrowsInTheGridMapWrapTheCellAndMakeItsTopEntryCurrent) {
  kWorldSettings.map_kind().set(0);
  for (const Arrow& arrow : kArrows) {
    // Both ends of the range 0 to 7 are tried with each step: up from 7 wraps to 0 and down from 0
    // to 7, while the other two starts show a plain step.
    for (const auto& [from, to] :
         {std::pair{7, arrow.step > 0 ? 0 : 6}, std::pair{0, arrow.step > 0 ? 1 : 7}}) {
      SCOPED_TRACE(testing::Message()
                   << "axis " << arrow.axis << " step " << arrow.step << " from " << from);
      clear_neighbour_calls();
      for (std::uint32_t axis = 0; axis < 3; ++axis) kWorldSettings.cursor_cell(axis).set(2);
      for (std::uint32_t axis = 0; axis < 3; ++axis) kWorldSettings.cursor_position(axis).set(5);
      kWorldSettings.cursor_cell(arrow.axis).set(from);
      set_place_words(kCurrentPlace.address(), {{kCell, 0, 1, -1, -1, -1}, 44});
      EXPECT_EQ(press(arrow.function), -2);
      EXPECT_EQ(kWorldSettings.cursor_cell(arrow.axis).get(), to);
      std::int32_t cell[3] = {2, 2, 2};
      cell[arrow.axis] = to;
      // The axes count by 1, 8 and 64: the first axis stepped up from 7 gives cell 0, 2, 2 and so
      // 0 + 16 + 128 = 144. The same number is expected as the selected top entry and as the first
      // word of the current place, whose lower words all become -1.
      const std::int32_t index = cell[0] + 8 * cell[1] + 64 * cell[2];
      EXPECT_EQ(kWorldSettings.selected_top_entry().get(), index);
      EXPECT_EQ(current_place(),
                (PlaceWords{{static_cast<std::int16_t>(index), -1, -1, -1, -1, -1}}));
      EXPECT_EQ(played_sounds(), std::vector<std::uint32_t>{kClick});
      EXPECT_EQ(calls_among({GameFn::world_cursor_from_place,
                             GameFn::world_store_cursor_place_terms, GameFn::world_draw_place_panel,
                             GameFn::world_travel_estimate, GameFn::travel_time_breakdown})
                    .size(),
                5u);
      EXPECT_TRUE(calls_of(GameFn::place_ref_locate_position).empty());
    }
  }
}

TEST_F(WorldScreenButtons, ArrowsInTheCellViewWrapThePositionAndLocateThePlace) {
  kWorldSettings.map_kind().set(1);
  for (const Arrow& arrow : kArrows) {
    // Within a cell the position runs from 0 to 19 and wraps without a carry: up from 19 gives 0
    // in the same cell.
    for (const auto& [from, to] :
         {std::pair{19, arrow.step > 0 ? 0 : 18}, std::pair{0, arrow.step > 0 ? 1 : 19}}) {
      SCOPED_TRACE(testing::Message()
                   << "axis " << arrow.axis << " step " << arrow.step << " from " << from);
      clear_neighbour_calls();
      for (std::uint32_t axis = 0; axis < 3; ++axis) kWorldSettings.cursor_cell(axis).set(1);
      for (std::uint32_t axis = 0; axis < 3; ++axis) kWorldSettings.cursor_position(axis).set(4);
      kWorldSettings.cursor_position(arrow.axis).set(from);
      set_place_words(kCurrentPlace.address(), {{kCell, 0, 1, -1, -1, -1}});
      EXPECT_EQ(press(arrow.function), -2);
      EXPECT_EQ(kWorldSettings.cursor_position(arrow.axis).get(), to);
      // A point is 20 times the cell plus the position, so cell 1 and position 4 give 24. The wrap
      // from 19 to 0 therefore goes from 39 back to 20, not on to 40.
      std::uint32_t point[3] = {24, 24, 24};
      point[arrow.axis] = 20 + static_cast<std::uint32_t>(to);
      EXPECT_EQ(
          words(calls_of(GameFn::place_ref_locate_position).at(0), 4),
          (std::vector<std::uint32_t>{point[0], point[1], point[2], kCurrentPlace.address()}));
      // The locating routine is a fake that leaves the place alone, so this is the place as the
      // arrow hands it over: the first word kept and the others cleared to -1, with nothing left
      // of the old place.
      EXPECT_EQ(current_place(), (PlaceWords{{kCell, -1, -1, -1, -1, -1}}));
      EXPECT_TRUE(calls_of(GameFn::world_cursor_from_place).empty());
    }
  }
}

TEST_F(WorldScreenButtons, ArrowsDoNothingInTheSystemView) {
  kWorldSettings.map_kind().set(2);
  kWorldSettings.cursor_cell(0).set(3);
  for (const Arrow& arrow : kArrows) EXPECT_EQ(press(arrow.function), -2);
  EXPECT_EQ(kWorldSettings.cursor_cell(0).get(), 3);
  // Returning -2 is all an arrow does in this map kind: it starts no drawing and no travel
  // estimate.
  EXPECT_TRUE(neighbour_calls().empty());
}

TEST_F(WorldScreenButtons, AGridClickSelectsTheCellUnderThePointer) {
  kMapItems.set(kItems);
  kMapItemCount.set(1);
  set_place_words(kItems, {{kCell, 1, -1, -1, -1, -1}});
  struct Case {
    std::int32_t x, y;
    std::int32_t cell_x, cell_y;
    // The index that map_item_at_point answers, or -1 for no item under the pointer.
    std::int32_t item;
    PlaceWords place;
  };
  // The third axis stays at 4, so the place is x + 8y + 256. Rows count from the bottom: a click
  // at 100, 90 is in column 0 and row 7, which gives 0 + 56 + 256 = 312. A click at y = 400, below
  // the map area, is held to row 0 and gives 256. In the last case an item is hit, and its place
  // is taken instead of the bare cell.
  for (const Case& c : {Case{100, 90, 0, 7, -1, {{312, -1, -1, -1, -1, -1}}},
                        Case{350, 300, 7, 0, -1, {{263, -1, -1, -1, -1, -1}}},
                        Case{50, 400, 0, 0, -1, {{256, -1, -1, -1, -1, -1}}},
                        Case{224, 180, 4, 3, 0, {{kCell, 1, -1, -1, -1, -1}}}}) {
    SCOPED_TRACE(testing::Message() << "click at " << c.x << "," << c.y);
    clear_neighbour_calls();
    kWorldSettings.map_kind().set(0);
    kWorldSettings.cursor_cell(2).set(4);
    fake_neighbour(GameFn::map_item_at_point, static_cast<std::uint32_t>(c.item));
    UiControl(kMapArea.get()).flags().set(0);
    EXPECT_EQ(handle<GameFn::world_map_area_click>(kMapArea.get(), 1, c.x, c.y), -1);
    EXPECT_EQ(kWorldSettings.cursor_cell(0).get(), c.cell_x);
    EXPECT_EQ(kWorldSettings.cursor_cell(1).get(), c.cell_y);
    EXPECT_EQ(kWorldSettings.cursor_cell(2).get(), 4);
    EXPECT_EQ(current_place(), c.place);
    EXPECT_EQ(calls_of(GameFn::map_item_at_point).at(0).arguments[0],
              static_cast<std::uint32_t>(c.x));
    EXPECT_EQ(calls_among({GameFn::world_cursor_from_place, GameFn::world_store_cursor_place_terms,
                           GameFn::world_travel_estimate, GameFn::travel_time_breakdown,
                           GameFn::world_draw_place_panel})
                  .size(),
              5u);
    EXPECT_TRUE(redraw_asked(kMapArea.get()));
  }
}

TEST_F(WorldScreenButtons, AnItemClickInTheViewsMakesTheItemCurrent) {
  kMapItems.set(kItems);
  kMapItemCount.set(2);
  set_place_words(kItems, {{kCell, 0, 1, -1, -1, -1}});
  // Items lie 32 bytes apart, so this is item 1.
  set_place_words(kItems + 32, {{kCell, -1, -1, -1, -1, 0}});
  struct Case {
    std::uint8_t kind;
    std::int32_t item;
    PlaceWords place;
    bool cursor_moved;
    bool refreshed;
  };
  const PlaceWords before{{kCell, 1, -1, -1, -1, -1}};
  // In map kind 1 either item is taken and the cursor follows it. In kind 2 the cursor stays where
  // it is, and item 1, whose second word is -1, is not taken, though the place panel is still
  // drawn. When no item is hit, nothing changes.
  for (const Case& c : {Case{1, 0, {{kCell, 0, 1, -1, -1, -1}}, true, true},
                        Case{1, 1, {{kCell, -1, -1, -1, -1, 0}}, true, true},
                        Case{2, 0, {{kCell, 0, 1, -1, -1, -1}}, false, true},
                        Case{2, 1, before, false, true}, Case{1, -1, before, false, false}}) {
    SCOPED_TRACE(testing::Message() << "map kind " << int{c.kind} << " item " << c.item);
    clear_neighbour_calls();
    set_place_words(kCurrentPlace.address(), before);
    kWorldSettings.map_kind().set(c.kind);
    fake_neighbour(GameFn::map_item_at_point, static_cast<std::uint32_t>(c.item));
    EXPECT_EQ(handle<GameFn::world_map_area_click>(kMapArea.get(), 1, 200, 200), -1);
    EXPECT_EQ(current_place(), c.place);
    EXPECT_EQ(calls_of(GameFn::world_cursor_from_place).size(), c.cursor_moved ? 1u : 0u);
    EXPECT_EQ(calls_of(GameFn::world_draw_place_panel).size(), c.refreshed ? 1u : 0u);
  }
}

TEST_F(WorldScreenButtons, AClickWithoutAnItemListDoesNothing) {
  // Zero means there is no list; the click then returns before it calls the hit test or changes
  // the place.
  kMapItems.set(0);
  for (const std::uint8_t kind : {0, 1, 2}) {
    kWorldSettings.map_kind().set(kind);
    EXPECT_EQ(handle<GameFn::world_map_area_click>(kMapArea.get(), 1, 150, 150), -1);
  }
  EXPECT_TRUE(neighbour_calls().empty());
}

TEST_F(WorldScreenButtons, TheMapAreaDrawsTheMapAndItsTwoPanelsAndTheLeaveButtonsEndTheScreen) {
  fake_all({GameFn::world_draw_map_screen, GameFn::world_draw_cursor_panel,
            GameFn::world_draw_position_panel});
  EXPECT_EQ(handle<GameFn::world_draw_map_area>(kMapArea.get(), 1), -1);
  // The order is checked as well as the count: the map is drawn first and the two panels after it.
  const std::vector<NeighbourCall> calls = neighbour_calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].function, GameFn::world_draw_map_screen);
  EXPECT_EQ(calls[1].function, GameFn::world_draw_cursor_panel);
  EXPECT_EQ(calls[2].function, GameFn::world_draw_position_panel);
  // The other handlers called here return -1 or -2; a leave routine returns 0, 5 or 9, the number
  // the screen ends with.
  EXPECT_EQ(press(GameFn::world_leave_to_mode0), 0);
  EXPECT_EQ(press(GameFn::world_leave_to_mode5), 5);
  EXPECT_EQ(press(GameFn::world_leave_to_mode9), 9);
}

}  // namespace
