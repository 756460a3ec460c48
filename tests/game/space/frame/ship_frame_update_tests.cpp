/*
 * Checks the order and the conditions of the steps ship_frame_update runs for one ship: upkeep,
 * steering, combat, fading, drawing, marking and effects. Every function it calls is faked, so a
 * test sets fields of the ship and some globals, calls update() and compares the recorded calls.
 * The fake of draw_object_3d also writes the drawn bounds and the drawn flag, which the marker
 * step reads afterwards to choose between the square, the direction marker and nothing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/render_object_records.h"
#include "game/records/ai_program_records.h"
#include "game/space/scanner/scanner_records.h"
#include "tests/game/support/space_test.h"

namespace {

// Every neighbour of the update, faked.
constexpr GameFn kFrameNeighbours[] = {
    GameFn::ship_kind6_step,        GameFn::ship_systems_step,
    GameFn::ship_check_event_timer, GameFn::ship_destroy,
    GameFn::ship_update_performance, GameFn::ship_update_step,
    GameFn::ship_find_target,       GameFn::run_ship_ai,
    GameFn::ship_update_part_visibility, GameFn::ship_combat_step,
    GameFn::ship_update_fade,       GameFn::ship_fade_decide,
    GameFn::ship_apply_face_state,  GameFn::draw_object_3d,
    GameFn::ship_restore_face_state, GameFn::ship_draw_direction_marker,
    GameFn::draw_vline,             GameFn::fill_hspan,
    GameFn::ship_hit_flash_step,    GameFn::ship_hit_effect_step,
    GameFn::ship_update_beams,
};

constexpr std::int32_t kFrameNow = 40000;

// The 3D view: (100, 50) to (420, 270).
constexpr std::int32_t kViewLeft = 100;
// The view does not start at (0, 0), so a marker placed without adding the view's corner would
// show up as a wrong position.
constexpr std::int32_t kViewTop = 50;
constexpr std::int32_t kViewRight = 420;
constexpr std::int32_t kViewBottom = 270;

// The extent the faked drawing reports, in view coordinates and not screen coordinates. A width is
// greatest less least, so a single point has width 0.
struct Bounds {
  std::int32_t least_x, least_y, greatest_x, greatest_y;
};

class ShipFrameUpdate : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    for (const GameFn function : kFrameNeighbours) fake_neighbour(function);
    // Replaces the plain fake set in the loop above. It reads drawn_ and drawn_flag_ when it is
    // called, so a test can change them between two updates.
    fake_neighbour(GameFn::draw_object_3d, [this](const NeighbourCall&) {
      DrawBounds::least_sx.set(drawn_.least_x);
      DrawBounds::least_sy.set(drawn_.least_y);
      DrawBounds::greatest_sx.set(drawn_.greatest_x);
      DrawBounds::greatest_sy.set(drawn_.greatest_y);
      DrawBounds::drawn.set(drawn_flag_);
      return 0u;
    });
    set_game_clock(kFrameNow);
    kCurrentSpaceScreen.set(kMode7SpaceScreen);
    kSpaceViewLayout.left().set(kViewLeft);
    kSpaceViewLayout.top().set(kViewTop);
    kSpaceViewLayout.right().set(kViewRight);
    kSpaceViewLayout.bottom().set(kViewBottom);
    player_ = add_ship({.kind = kPlayerShipKind});
    player_.target().set(0);
  }

  // A kind-5 ship, selected, with the marker allowed and switched on.
  ShipRecord selected_ship() {
    const ShipRecord ship = add_ship({.kind = 5});
    ship.colour().set(0x3C);
    ship_list().selected().set(ship.address());
    // The square and the direction marker need both of these as well as the selection; a test that
    // wants no marker takes one of them away.
    kScannerBoxAllowed.set(1);
    kSelectedShipMarker.set(1);
    return ship;
  }

  void update(const ShipRecord& ship) {
    // Without this the calls of an earlier update would be counted again in tests that update in a
    // loop.
    clear_neighbour_calls();
    game_call<GameFn::ship_frame_update>(ship.address());
  }

  std::vector<GameFn> called() const {
    std::vector<GameFn> functions;
    for (const NeighbourCall& call : neighbour_calls()) functions.push_back(call.function);
    return functions;
  }
  // Keeps the order of the calls and leaves out the functions not asked for, so a test need not
  // know the rest of the sequence.
  std::vector<GameFn> called_among(std::initializer_list<GameFn> functions) const {
    std::vector<GameFn> result;
    for (const NeighbourCall& call : calls_among(functions)) result.push_back(call.function);
    return result;
  }

  // The square's four strokes as (function, first four words).
  std::vector<std::vector<std::uint32_t>> square_strokes() const {
    std::vector<std::vector<std::uint32_t>> strokes;
    for (const NeighbourCall& call : calls_among({GameFn::draw_vline, GameFn::fill_hspan})) {
      // The first word tells the strokes apart, 1 for a vertical and 2 for a horizontal one. The
      // coordinates differ in order: a vertical stroke has x, top, bottom, a horizontal one has y,
      // left, right.
      strokes.push_back({call.function == GameFn::draw_vline ? 1u : 2u, call.arguments[0],
                         call.arguments[1], call.arguments[2], call.arguments[3]});
    }
    return strokes;
  }

  ShipRecord player_{0};
  // Small enough and far enough from the edges for the square: 10 wide and high with its centre at
  // (15, 15). Tests that leave it alone therefore get the square whenever the other conditions
  // hold.
  Bounds drawn_{10, 10, 20, 20};
  std::int32_t drawn_flag_ = 1;
};

TEST_F(ShipFrameUpdate, RunsEveryStepInOrderForAShipWithEverythingToDo) {
  const ShipRecord ship = selected_ship();
  // ship_kind6_step runs for this kind; the kind-5 ships of the other tests do not reach it.
  ship.kind().set(6);
  // Still running at the present clock, which brings in ship_check_event_timer. The event time
  // below has passed, which brings in ship_destroy.
  ship.timed_conditions().set(kFrameNow + 500);
  ship.event_time().set(kFrameNow - 1);
  // With a rate set the fade step is ship_update_fade, and ship_fade_decide does not appear in the
  // sequence.
  ship.fade_rate().set(100);
  ship.flash_running().set(1);
  ship.hit_effect_running().set(1);
  ship.beams_in_flight().set(2);
  // Reported as not drawn, so the selected ship gets the direction marker in place of the four
  // strokes.
  drawn_flag_ = 0;
  update(ship);
  // The faked ship_destroy leaves the ship's record as it was, so the steps after it still run and
  // the whole sequence can be seen in one update.
  EXPECT_EQ(called(), (std::vector<GameFn>{
                          GameFn::ship_kind6_step, GameFn::ship_systems_step,
                          GameFn::ship_check_event_timer, GameFn::ship_destroy,
                          GameFn::ship_update_performance, GameFn::ship_update_step,
                          GameFn::ship_combat_step, GameFn::ship_update_fade,
                          GameFn::ship_apply_face_state, GameFn::draw_object_3d,
                          GameFn::ship_restore_face_state, GameFn::ship_draw_direction_marker,
                          GameFn::ship_hit_flash_step, GameFn::ship_hit_effect_step,
                          GameFn::ship_update_beams}));
  // The systems step receives the ship's systems pointer and the drawing its object pointer; the
  // functions in the loop below receive the ship's own address.
  EXPECT_EQ(calls_of(GameFn::ship_systems_step)[0].arguments[0], ship.systems().get());
  EXPECT_EQ(calls_of(GameFn::draw_object_3d)[0].arguments[0], ship.object_pointer().get());
  for (const GameFn function : {GameFn::ship_kind6_step, GameFn::ship_destroy,
                                GameFn::ship_combat_step, GameFn::ship_update_beams})
    EXPECT_EQ(calls_of(function)[0].arguments[0], ship.address());
}

TEST_F(ShipFrameUpdate, ARemovedShipIsLeftAlone) {
  const ShipRecord ship = selected_ship();
  ship.removed().set(1);
  // Beams in flight would bring in ship_update_beams, so the empty list shows that removal stops
  // even the effects at the end of the update.
  ship.beams_in_flight().set(1);
  update(ship);
  EXPECT_TRUE(neighbour_calls().empty());
}

TEST_F(ShipFrameUpdate, TheEventTimeFiresOnlyOnceTheClockHasPassedIt) {
  const ShipRecord ship = add_ship({.kind = 5});
  struct Case {
    std::int32_t event_time;
    bool fires;
  };
  const Case cases[] = {
      {0, false}, {kFrameNow, false}, {kFrameNow - 1, true}, {kFrameNow + 1, false},
      // Compared as signed words: a time below zero has passed.
      {static_cast<std::int32_t>(0x80000000u), true},
  };
  for (const Case& c : cases) {
    ship.event_time().set(c.event_time);
    // 0 means no event, although it lies before the clock. Otherwise the time must be strictly
    // less than the clock: 40000 does not fire at 40000, 39999 does.
    update(ship);
    EXPECT_EQ(calls_of(GameFn::ship_destroy).size(), c.fires ? 1u : 0u) << c.event_time;
  }
}

TEST_F(ShipFrameUpdate, ThePlayersShipFliesByItsProgramOnlyWhenHandedOver) {
  struct Case {
    std::uint8_t computer_control, handed_over;
    std::uint32_t target;
    std::uint8_t ai_on;
    std::vector<GameFn> steering;
  };
  const Case cases[] = {
      {1, 0, 0, 1, {GameFn::ship_find_target, GameFn::run_ship_ai}},
      {1, 0, 0, 0, {GameFn::ship_find_target}},
      {1, 0, 1, 1, {GameFn::run_ship_ai}},
      {0, 1, 0, 1, {GameFn::ship_find_target, GameFn::run_ship_ai}},
      {1, 1, 0, 1, {GameFn::ship_update_step}},
  };
  // run_ship_ai is faked, so only the address of this block matters and its contents are not read.
  const std::uint32_t program = allocate(16);
  player_.ai_program().set(program);
  // The program flies the ship when just one of computer control and handed over is set; with both
  // set the flight step takes over. Turning ai_on off stops the program but not the search for a
  // target.
  for (const Case& c : cases) {
    mode7_screen().computer_control().set(c.computer_control);
    AiInterpreterState::player_handed_over.set(c.handed_over);
    // The case's target is only a yes or no. Any address other than 0 counts as a target and
    // suppresses the search, so the ship's own will do.
    player_.target().set(c.target == 0 ? 0 : player_.address());
    player_.ai_on().set(c.ai_on);
    update(player_);
    EXPECT_EQ(called_among({GameFn::ship_update_step, GameFn::ship_find_target,
                            GameFn::run_ship_ai}),
              c.steering)
        << int{c.computer_control} << int{c.handed_over} << c.target << int{c.ai_on};
    for (const NeighbourCall& call : calls_of(GameFn::run_ship_ai))
      EXPECT_EQ(call.arguments[0], program);
  }
  player_.ai_program().set(0);
  // The last case left the handed-over flag at 1, so with computer control at 0 the ship is still
  // flown by program. Only the missing program address keeps run_ship_ai from being called.
  mode7_screen().computer_control().set(0);
  player_.ai_on().set(1);
  update(player_);
  EXPECT_TRUE(calls_of(GameFn::run_ship_ai).empty()) << "no program to run";
}

TEST_F(ShipFrameUpdate, OtherShipsFlyByTheFlightStepAndPartGroupsFirstShowTheirParts) {
  struct Case {
    std::uint8_t kind;
    std::uint32_t flags;
    std::vector<GameFn> steering;
  };
  const Case cases[] = {
      {5, kShipPartVisibility, {GameFn::ship_update_step}},
      {9, 0, {GameFn::ship_update_step}},
      {9, kShipPartVisibility, {GameFn::ship_update_part_visibility, GameFn::ship_update_step}},
  };
  // Part visibility needs both kind 9 and the flag: either one alone gives the plain flight step.
  // When it runs it comes first, so the parts are settled before the ship moves.
  for (const Case& c : cases) {
    const ShipRecord ship = add_ship({.kind = c.kind, .flags = c.flags});
    update(ship);
    EXPECT_EQ(called_among({GameFn::ship_update_step, GameFn::ship_update_part_visibility,
                            GameFn::ship_find_target, GameFn::run_ship_ai}),
              c.steering)
        << int{c.kind} << " " << c.flags;
    for (const NeighbourCall& call : calls_of(GameFn::ship_update_part_visibility)) {
      EXPECT_EQ(call.arguments[0], ship.address());
      EXPECT_EQ(call.arguments[1], 0u);
    }
  }
}

TEST_F(ShipFrameUpdate, TheNeverAdvancedStepCounterLetsThePerformanceStepRun) {
  struct Case {
    std::int32_t counter;
    bool runs;
    std::int32_t after;
  };
  // Creation leaves the counter at 0; other values only show the gate.
  const Case cases[] = {{0, true, 0}, {2, false, 2}, {8, false, 8}, {5, true, 5},
                        {100, true, 0}, {106, false, 0}};
  const ShipRecord ship = add_ship({.kind = 5});
  // One ship serves all cases, so the counter is set anew before each update.
  for (const Case& c : cases) {
    ship.performance_steps().set(c.counter);
    update(ship);
    EXPECT_EQ(calls_of(GameFn::ship_update_performance).size(), c.runs ? 1u : 0u) << c.counter;
    // A counter of 100 or more goes back to 0, but the decision to run uses the value from before:
    // 100 runs and 106 does not, though both end at 0. Smaller values are left as they were, since
    // the update does not advance them.
    EXPECT_EQ(ship.performance_steps().get(), c.after) << c.counter;
  }
}

TEST_F(ShipFrameUpdate, AFullyFadedShipFightsButIsNeitherDrawnNorMarked) {
  const ShipRecord ship = selected_ship();
  // No fade rate is set here, so the fade step is ship_fade_decide and not ship_update_fade.
  ship.fade_level().set(kShipFullyFaded);
  ship.flash_running().set(1);
  ship.hit_effect_running().set(1);
  ship.beams_in_flight().set(1);
  for (const std::int32_t drawn : {0, 1}) {
    drawn_flag_ = drawn;
    update(ship);
    EXPECT_EQ(called_among({GameFn::ship_combat_step, GameFn::ship_fade_decide,
                            GameFn::ship_apply_face_state, GameFn::draw_object_3d,
                            GameFn::ship_restore_face_state, GameFn::ship_draw_direction_marker,
                            GameFn::draw_vline, GameFn::ship_hit_flash_step,
                            GameFn::ship_hit_effect_step, GameFn::ship_update_beams}),
              (std::vector<GameFn>{GameFn::ship_combat_step, GameFn::ship_fade_decide,
                                   GameFn::ship_hit_flash_step, GameFn::ship_hit_effect_step,
                                   GameFn::ship_update_beams}));
  }
}

TEST_F(ShipFrameUpdate, OnTheMode9ScreenNoShipAndNoMarkerIsDrawn) {
  const ShipRecord ship = selected_ship();
  // The fixture starts on the mode-7 screen; here the ship stays selected and allowed a marker, so
  // only the screen differs.
  kCurrentSpaceScreen.set(kMode9SpaceScreen);
  for (const std::int32_t drawn : {0, 1}) {
    drawn_flag_ = drawn;
    update(ship);
    // The whole list is compared: systems, performance, flight and combat go on as before, while
    // the face state, the drawing and the marker drop out.
    EXPECT_EQ(called(), (std::vector<GameFn>{GameFn::ship_systems_step,
                                             GameFn::ship_update_performance,
                                             GameFn::ship_update_step, GameFn::ship_combat_step}));
  }
}

TEST_F(ShipFrameUpdate, TheSquareMarksASmallSelectedShipWellInsideTheView) {
  struct Case {
    const char* what;
    Bounds bounds;
    std::int32_t detail;
    bool square;
  };
  // Bounds are relative to the view; the centre is least + half the size.
  const Case cases[] = {
      {"19 x 19", {100, 80, 119, 99}, 0, true},
      {"a point", {100, 80, 100, 80}, 0, true},
      {"20 wide", {100, 80, 120, 99}, 0, false},
      {"20 tall", {100, 80, 119, 100}, 0, false},
      {"centre 10 from the left", {1, 80, 19, 99}, 0, false},
      {"centre 11 from the left", {2, 80, 20, 99}, 0, true},
      {"centre 10 from the right", {301, 80, 319, 99}, 0, false},
      {"centre 11 from the right", {300, 80, 318, 99}, 0, true},
      {"centre 10 from the top", {100, 1, 119, 19}, 0, false},
      {"centre 11 from the top", {100, 2, 119, 20}, 0, true},
      {"centre 10 from the bottom", {100, 201, 119, 219}, 0, false},
      {"half resolution", {100, 80, 119, 99}, 1, false},
  };
  const ShipRecord ship = selected_ship();
  // The square needs a width and height below 20 and a centre more than 10 from each edge. Least x
  // 1 with width 18 has its centre at 10 and fails, least x 2 has it at 11 and passes. On the
  // right, 301 + 9 = 310 is 10 from the edge at 320 and fails, 309 passes.
  for (const Case& c : cases) {
    drawn_ = c.bounds;
    kViewDetailLevel.set(c.detail);
    update(ship);
    EXPECT_EQ(square_strokes().size(), c.square ? 4u : 0u) << c.what;
    // The ship counts as drawn in every case, so a refused square must not turn into a direction
    // marker.
    EXPECT_TRUE(calls_of(GameFn::ship_draw_direction_marker).empty()) << c.what;
  }
  drawn_ = {100, 80, 119, 99};
  // The last case of the table left the detail level at 1, which would suppress the square.
  kViewDetailLevel.set(0);
  update(ship);
  // Centre (100 + 100 + 9, 50 + 80 + 9).
  constexpr std::uint32_t x = 209, y = 139, colour = 0x3C;
  // The strokes run two pixels to each side of the centre, from 207 to 211 across and 137 to 141
  // down, the vertical pair first. Halving the odd size 19 gives 9, which is why the centre is not
  // at 210.
  EXPECT_EQ(square_strokes(), (std::vector<std::vector<std::uint32_t>>{
                                  {1, x - 2, y - 2, y + 2, colour},
                                  {1, x + 2, y - 2, y + 2, colour},
                                  {2, y - 2, x - 2, x + 2, colour},
                                  {2, y + 2, x - 2, x + 2, colour}}));
}

TEST_F(ShipFrameUpdate, AnUndrawnSelectedShipGetsTheDirectionMarkerAtAnyDetailLevel) {
  const ShipRecord ship = selected_ship();
  drawn_flag_ = 0;
  // Levels other than 0 rule out only the square; the direction marker is drawn at each of them.
  for (const std::int32_t detail : {0, 1, 2}) {
    kViewDetailLevel.set(detail);
    update(ship);
    EXPECT_EQ(calls_of(GameFn::ship_draw_direction_marker).size(), 1u) << detail;
    EXPECT_TRUE(square_strokes().empty()) << detail;
  }
}

TEST_F(ShipFrameUpdate, OnlyTheSelectedShipWithTheMarkerAllowedAndOnIsMarked) {
  const ShipRecord ship = selected_ship();
  // Added but not selected, while the marker stays allowed and on, so the selection alone makes
  // the difference in the first case.
  const ShipRecord other = add_ship({.kind = 5});
  struct Case {
    const char* what;
    std::uint32_t updated;
    std::int32_t allowed;
    std::uint8_t on;
  };
  const Case cases[] = {
      {"another ship", other.address(), 1, 1},
      {"the scanner forbids it", ship.address(), 0, 1},
      {"the marker is off", ship.address(), 1, 0},
  };
  for (const Case& c : cases) {
    kScannerBoxAllowed.set(c.allowed);
    kSelectedShipMarker.set(c.on);
    // Both outcomes of the drawing are tried because they lead to different markers: undrawn would
    // give the direction marker, drawn with the default bounds would give the square.
    for (const std::int32_t drawn : {0, 1}) {
      drawn_flag_ = drawn;
      update(ShipRecord(c.updated));
      EXPECT_TRUE(calls_among({GameFn::ship_draw_direction_marker, GameFn::draw_vline,
                               GameFn::fill_hspan})
                      .empty())
          << c.what;
    }
  }
}

}  // namespace
