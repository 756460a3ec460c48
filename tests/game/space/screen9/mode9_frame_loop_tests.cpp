// The running mode-9 screen on panels of its own: hovering and clicking
// elements, the panel buttons, the leave countdown, Esc, the timed actions
// of the buttons and the toggle, the simulation step and the rest a frame
// takes while the clock stands.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/crt/guest_text.h"
#include "game/records/game_clock.h"
#include "game/records/ai_program_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/screen9/mode9_loop_test.h"

namespace {

// Adds to the loop fixture elements that report being hovered and gauges with a system behind
// them. The tests script the pointer by frame number, run some frames, and read the recorded
// calls.
class Mode9FrameLoop : public Mode9LoopTest {
 protected:
  // The elements whose hover routine ran, in order.
  std::vector<std::uint32_t> hovered() const {
    std::vector<std::uint32_t> elements;
    for (const NeighbourCall& call : calls_of(kMode9HoverRoutine))
      elements.push_back(call.arguments[0]);
    return elements;
  }

  PanelElement hoverable(std::uint32_t index, PanelKind kind, std::int32_t left, std::int32_t top,
                         std::int32_t right, std::int32_t bottom) const {
    const PanelElement placed = place(0, index, kind, left, top, right, bottom);
    placed.hover_routine().set(guest_address_of(kMode9HoverRoutine));
    return placed;
  }

  // A gauge element whose item shows a system with lamp entry `lamp`.
  PanelElement gauge(std::uint32_t index, std::int32_t lamp) const {
    const PanelElement placed = hoverable(index, PanelKind::gauge, 300, 300, 420, 318);
    const ShipSystem system(allocate(ShipSystem::kBytes));
    system.lamp().set(lamp);
    GaugeItem(placed.item().get()).system().set(system.address());
    return placed;
  }
};

// The edges do not belong to the element: with 100 to 150 across, x = 100 and x = 150 miss, 101
// and 149 hit. The last case lies in the middle, but there the element is inactive.
TEST_F(Mode9FrameLoop, OnlyAPointerStrictlyInsideAnActiveElementHoversIt) {
  const PanelElement text = hoverable(6, PanelKind::text, 100, 200, 150, 250);
  const struct {
    std::int32_t x, y;
    std::uint8_t active;
    bool hovered;
  } cases[] = {{100, 225, 1, false}, {150, 225, 1, false}, {125, 200, 1, false},
               {125, 250, 1, false}, {101, 201, 1, true},  {149, 249, 1, true},
               {125, 225, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " active " << int{c.active});
    clear_neighbour_calls();
    text.active().set(c.active);
    pointer_script_ = {{0, {c.x, c.y}}};
    run(1);
    EXPECT_EQ(hovered(), c.hovered ? std::vector<std::uint32_t>{text.address()}
                                   : std::vector<std::uint32_t>{});
  }
}

// The pointer at 125, 225 lies inside both elements, so the lower index wins while its gate is
// open. A gate of 2000 is still ahead of the clock and passes the hover on to the second element;
// a gauge is hovered regardless of its gate.
TEST_F(Mode9FrameLoop, OfOverlappingElementsTheFirstOpenOneOrAGaugeIsHovered) {
  const PanelElement first = hoverable(6, PanelKind::text, 100, 200, 150, 250);
  const PanelElement second = hoverable(7, PanelKind::text, 90, 190, 160, 260);
  const struct {
    PanelKind first_kind;
    std::int32_t first_gate;
    std::uint32_t expected;
  } cases[] = {{PanelKind::text, 0, first.address()},
               {PanelKind::text, 2000, second.address()},
               {PanelKind::gauge, 2000, first.address()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.first_kind) * 10000 + c.first_gate);
    clear_neighbour_calls();
    first.kind().set(static_cast<std::int32_t>(c.first_kind));
    first.lock_until().set(c.first_gate);
    pointer_script_ = {{0, {125, 225}}};
    run(1);
    EXPECT_EQ(hovered(), std::vector<std::uint32_t>{c.expected});
  }
}

TEST_F(Mode9FrameLoop, AClickRunsTheSoundAndRoutinesInOrderAndClosesTheGate) {
  const PanelElement text = place(0, 6, PanelKind::text, 100, 200, 150, 250);
  text.click_sound().set(0x9000);
  fake_neighbour(GameFn::get_sound_volume_2, 77);
  pointer_script_ = {{0, {125, 225, true}}};
  run(1);
  const std::uint32_t item = text.item().get();
  std::vector<std::pair<GameFn, std::uint32_t>> routines;
  for (const NeighbourCall& call :
       calls_among({kMode9AfterClickRoutine, kMode9ClickRoutine, kMode9LastClickRoutine}))
    routines.emplace_back(call.function, call.arguments[0]);
  EXPECT_EQ(routines, (std::vector<std::pair<GameFn, std::uint32_t>>{
                          {kMode9AfterClickRoutine, item},
                          {kMode9ClickRoutine, item},
                          {kMode9LastClickRoutine, item}}));
  // The last sound is the click's; the loop has already played one on entry. Only the first five
  // arguments are compared.
  const NeighbourCall sound = calls_of(GameFn::sound_play_effect_kind).back();
  EXPECT_EQ(std::vector<std::uint32_t>(sound.arguments.begin(), sound.arguments.begin() + 5),
            (std::vector<std::uint32_t>{0x9000, 1, 8, 0, 77}));
  // The flush of the frame came before the click.
  EXPECT_EQ(text.lock_until().get(), 1004 + 145);
  const MouseInput mouse = mode9_screen().mouse();
  EXPECT_EQ(mouse.double_click().get(), 0);
  EXPECT_EQ(mouse.click_time().get(), 0u);
}

// A click closes the gate for 145 units. At 100 a frame the first click falls at 1100 and the gate
// holds until 1245, so the click at 1200 is dropped; at 150 the gate ends at 1295 and the click at
// 1300 counts. A gauge takes both clicks and is dragged by each.
TEST_F(Mode9FrameLoop, ASecondClickWithin145UnitsCountsOnlyOnAGauge) {
  const struct {
    PanelKind kind;
    std::int32_t step;
    std::size_t clicks;
  } cases[] = {{PanelKind::text, 100, 1}, {PanelKind::text, 150, 2},
               {PanelKind::gauge, 100, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << " after " << c.step);
    clear_neighbour_calls();
    set_game_clock(1000);
    const PanelElement element = place(0, 6, c.kind, 100, 200, 150, 250);
    // The clock goes back to 1000 for each case, so the gate has to be opened too: 1245 left from
    // the first case would swallow the click at 1150 in the second.
    element.lock_until().set(0);
    clock_step_ = c.step;
    pointer_script_ = {{0, {125, 225, true}}, {1, {125, 225, true}}};
    run(2);
    EXPECT_EQ(count(kMode9ClickRoutine), c.clicks);
    if (c.kind == PanelKind::gauge) {
      const std::vector<NeighbourCall> drags = calls_of(GameFn::panel_slider_drag);
      ASSERT_EQ(drags.size(), 2u);
      EXPECT_EQ(drags[0].arguments[0], kPlayerShipSystemsPointer.get());
      EXPECT_EQ(drags[0].arguments[1], mode9_screen().panel(0).address());
      EXPECT_EQ(drags[0].arguments[2], element.item().get());
      EXPECT_EQ(panels_drawn(), (std::vector<std::uint32_t>{0, 0}));
    }
  }
}

// The click in frame 0 changes the panel, and frame 1 draws the new one. The gate closes on
// element 5 of panel 1, the one with the clicked button's index on the panel now shown, until 1004
// + 145 = 1149.
TEST_F(Mode9FrameLoop, APanelButtonShowsItsPanelWhoseButtonThereTakesTheGate) {
  const PanelElement button = place(0, 5, PanelKind::view_button, 100, 200, 150, 250);
  PanelViewButton(button.item().get()).view().set(1);
  const std::uint32_t buttons = mode9_screen().panel_button_items().get();
  // Button 0 starts out selected, so the check at the end sees the selection move to button 1
  // instead of just being added.
  PanelViewButton(buttons).selected().set(1);
  poke_text(0x4F7926, "%d left");
  player_systems().regulators().store_setting(0).set(42);
  std::vector<std::string> texts;
  // The text is read during the call, as the argument is only an address whose contents may have
  // changed by the time the run ends.
  fake_neighbour(GameFn::draw_status_text, [&texts](const RecordedCall& call) {
    texts.push_back(read_guest_text(call.arguments[2]));
    return 0u;
  });
  pointer_script_ = {{0, {125, 225, true}}};

  run(2);

  EXPECT_EQ(panels_drawn(), (std::vector<std::uint32_t>{0, 1}));
  EXPECT_EQ(element(1, 5).lock_until().get(), 1004 + 145);
  for (std::uint32_t p = 0; p < Mode9Screen::kPanels; ++p)
    EXPECT_EQ(PanelViewButton(buttons + PanelViewButton::kBytes * p).selected().get(),
              p == 1 ? 1 : 0);
  // Panel 1 shows the figure of the player's set in every frame.
  EXPECT_EQ(texts, std::vector<std::string>{"42 left"});
  EXPECT_EQ(calls_of(GameFn::draw_status_text)[0].arguments[0], 350u);
  EXPECT_EQ(calls_of(GameFn::draw_status_text)[0].arguments[1], 336u);
}

// The 100 frames are only a ceiling, as the loop ends by itself. It goes on until the clock has
// passed the request of 1160: 33 steps of 5 lead from 1000 to 1165, so the 34th frame is the last.
TEST_F(Mode9FrameLoop, TheLeaveCountdownCuesItsStepsAndEndsWith510) {
  wrf64(0x4F791E, 10.0);
  kSpaceLeaveRequest.set(1160);
  clock_step_ = 5;
  EXPECT_EQ(run(100), 510);
  std::vector<std::uint32_t> effects;
  for (const NeighbourCall& call : calls_of(GameFn::sound_queue_effect))
    effects.push_back(call.arguments[0]);
  // Two frames see each count, the first of them with half a step left.
  EXPECT_EQ(effects, (std::vector<std::uint32_t>{88, 88, 87, 87, 89, 89}));
  EXPECT_EQ(SpaceFrameState::leave.get(), 1);
  EXPECT_EQ(frames_run_, 34) << "the frame at clock 1165 was the last";
}

TEST_F(Mode9FrameLoop, EscOpensTheBoxAndTheScreenGoesOnWithThePanelRedrawn) {
  escape_frames_ = {{0, true}};
  // The box's own answer while the ship AI does not hold the player's ship.
  AiInterpreterState::player_handed_over.set(0);
  EXPECT_EQ(run(2), kMode9SpaceScreen);
  EXPECT_EQ(panels_drawn(), (std::vector<std::uint32_t>{0, 0}));
  EXPECT_EQ(count(GameFn::rt_hook_hr_flush), 3u);

  clear_neighbour_calls();
  // The first run goes through the real box. Faking it here with the answer 0 lets the test count
  // its calls and expect the same outcome; the Esc of frame 0 is still scripted.
  fake_neighbour(GameFn::space_confirm_box, 0);
  EXPECT_EQ(run(2), kMode9SpaceScreen);
  EXPECT_EQ(count(GameFn::space_confirm_box), 1u);
  EXPECT_EQ(panels_drawn(), (std::vector<std::uint32_t>{0, 0}));
}

// A removed ship turns the next mode into 510, even over a pending 0 or 9. Of the modes tried only
// 254 and 255 stand, and with the ship present the mode is left alone. The result is both returned
// and stored in kSpaceNextMode.
TEST_F(Mode9FrameLoop, ARemovedPlayersShipEndsWith510UnlessTheScreenEndsTheSpaceModes) {
  const ShipRecord player = add_ship({.kind = kPlayerShipKind});
  const struct {
    std::int32_t removed, mode, result;
  } cases[] = {{1, 0, 510}, {1, 9, 510}, {1, 254, 254}, {1, 255, 255}, {0, 9, 9}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.removed << " " << c.mode);
    player.removed().set(c.removed);
    kSpaceNextMode.set(c.mode);
    EXPECT_EQ(run(1), c.result);
    EXPECT_EQ(kSpaceNextMode.get(), c.result);
  }
  EXPECT_EQ(calls_of(GameFn::music_set_active)[0].arguments[0] & 0xFF, 0u);
}

// Steps need the scene flag and no hold. After the step at 1000 the frame at 1016 is 16 units on
// and too early, 1020 is the first at 18 or more, and the next would be due at 1038, past the last
// frame at 1036.
TEST_F(Mode9FrameLoop, TheSimulationStepsEvery18UnitsWithTheSceneAndWithoutTheHold) {
  const struct {
    std::uint8_t hold, flags;
    std::size_t steps;
  } cases[] = {{0, kSpaceSceneSetUp, 2}, {1, kSpaceSceneSetUp, 0}, {0, kMode9SetUp, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.hold} << " " << int{c.flags});
    clear_neighbour_calls();
    set_game_clock(1000);
    kMode9Hold.set(c.hold);
    kSpaceScreenFlags.set(c.flags);
    run(10);
    // Steps at clock 1000 and 1020 of the frames 1000, 1004, ..., 1036.
    EXPECT_EQ(count(GameFn::space_frame_step), c.steps);
    EXPECT_EQ(kMode9Hold.get(), 0) << "the end releases the hold";
  }
}

// With the option off and the panels locked no step may run, although the scene is set up. The
// fake fails the test at the first step, and the hold must be clear once the loop has ended.
TEST_F(Mode9FrameLoop, ComputerControlOffWithLockedPanelsHoldsTheSimulation) {
  kSpaceScreenFlags.set(kSpaceSceneSetUp);
  kComputerControlOption.set(0);
  kSpacePanelsLocked.set(1);
  fake_neighbour(GameFn::space_frame_step, [](const RecordedCall&) {
    ADD_FAILURE() << "stepped while held";
    return 0u;
  });
  run(3);
  EXPECT_EQ(kMode9Hold.get(), 0);
}

// While the clock stands each of the 100 passes sleeps once. At 1000 the first pass still steps
// the simulation, at 0 none does. With 4 units a frame nothing sleeps and steps fall at 1000, 1020
// and so on up to 1380, since 20 is the first multiple of 4 to reach 18: 20 steps in 100 frames.
TEST_F(Mode9FrameLoop, PassesWhileTheClockStandsRestAMillisecondEach) {
  kSpaceScreenFlags.set(kSpaceSceneSetUp);
  const struct {
    std::uint32_t clock;
    std::int32_t step;
    int sleeps;
    std::size_t simulation_steps;
  } cases[] = {{0, 0, 100, 0}, {1000, 0, 100, 1}, {1000, 4, 0, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.clock << " + " << c.step);
    clear_neighbour_calls();
    set_game_clock(c.clock);
    clock_step_ = c.step;
    const int before = sleeps();
    run(100);
    EXPECT_EQ(sleeps() - before, c.sleeps);
    EXPECT_EQ(count(GameFn::space_frame_step), c.simulation_steps);
  }
}

// The scene is torn down only if it is set up and kMode9FromMode7 is clear; with that flag it
// still belongs to the mode-7 screen that came here. In each case the loop ends in the first of
// its five frames with result 0.
TEST_F(Mode9FrameLoop, ButtonZeroLeavesAndTearsDownOnlyTheSceneThisScreenOwns) {
  const PanelElement leave = place(0, 0, PanelKind::toggle, 10, 10, 20, 20);
  const struct {
    std::uint8_t flags;
    std::size_t teardowns;
  } cases[] = {{kSpaceSceneSetUp, 1}, {kSpaceSceneSetUp | kMode9FromMode7, 0}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int{c.flags});
    clear_neighbour_calls();
    PanelToggleItem(leave.item().get()).on().set(0);
    release_once(leave);
    kSpaceScreenFlags.set(c.flags);
    EXPECT_EQ(run(5), 0);
    EXPECT_EQ(count(GameFn::space_teardown), c.teardowns);
    EXPECT_EQ(frames_run_, 1);
    EXPECT_EQ(panels_drawn(), std::vector<std::uint32_t>{0});
  }
}

// Coming from mode 7, the loop just returns that screen's number to its caller and starts neither
// of the two mode-7 runners.
TEST_F(Mode9FrameLoop, ButtonOneGoesBackToTheMode7ScreenThatEnteredThisOne) {
  release_once(place(0, 1, PanelKind::toggle, 10, 10, 20, 20));
  kSpaceScreenFlags.set(kSpaceSceneSetUp | kMode9SetUp | kMode9FromMode7);
  EXPECT_EQ(run(5), kMode7SpaceScreen);
  EXPECT_EQ(count(GameFn::space_frame_loop) + count(GameFn::run_space_mode7), 0u);
  EXPECT_EQ(frames_run_, 1);
}

// With a scene set up the button runs space_frame_loop, otherwise run_space_mode7. A result of 9
// comes back to this screen and the remaining frames run; another result ends this loop in its
// first frame and becomes its own result.
TEST_F(Mode9FrameLoop, ButtonOneRunsTheMode7ScreenInsideTheLoop) {
  const PanelElement button = place(0, 1, PanelKind::toggle, 10, 10, 20, 20);
  const struct {
    bool scene;
    std::int32_t result, ends_with;
    std::uint32_t leave;
  } cases[] = {{true, 9, 9, 1}, {false, 9, 9, 1}, {true, 0, 0, 0}, {true, 254, 254, 1},
               {false, 510, 510, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scene << " " << c.result);
    clear_neighbour_calls();
    PanelToggleItem(button.item().get()).on().set(0);
    release_once(button);
    kSpaceScreenFlags.set(kMode9SetUp | (c.scene ? kSpaceSceneSetUp : 0));
    const GameFn runner = c.scene ? GameFn::space_frame_loop : GameFn::run_space_mode7;
    // The checks sit in the fake because they concern the state at the moment of the call:
    // kMode7FromMode9 must be set already, and a redraw requested only when the frame loop takes
    // over an existing scene.
    fake_neighbour(runner, [&c](const RecordedCall&) {
      EXPECT_NE(kSpaceScreenFlags.get() & kMode7FromMode9, 0);
      EXPECT_EQ(SpaceFrameState::redraw_request.get(), c.scene ? 1 : 0);
      return static_cast<std::uint32_t>(c.result);
    });

    EXPECT_EQ(run(3), c.ends_with);

    EXPECT_EQ(count(runner), 1u);
    EXPECT_EQ(SpaceFrameState::leave.get(), static_cast<std::int32_t>(c.leave));
    std::vector<std::uint32_t> palettes;
    for (const NeighbourCall& call : calls_of(GameFn::apply_palette_resource))
      palettes.push_back(call.arguments[0]);
    std::vector<std::uint32_t> expected_palettes;
    // One palette is applied before the frame loop of an existing scene, the other only on coming
    // back. Before run_space_mode7 none is applied here.
    if (c.scene) expected_palettes.push_back(0x4F7929);
    const bool back_here = c.result == 9;
    if (back_here) expected_palettes.push_back(0x4F7934);
    EXPECT_EQ(palettes, expected_palettes);
    EXPECT_EQ(calls_of(GameFn::sound_play_effect_kind).back().arguments[0],
              back_here ? 0x4F793Fu : 0x4F7913u);
    // Back on this screen the panel is drawn again and the frames go on.
    EXPECT_EQ(panels_drawn(), (back_here ? std::vector<std::uint32_t>{0, 0}
                                         : std::vector<std::uint32_t>{0}));
    EXPECT_EQ(frames_run_, back_here ? 3 : 1);
  }
}

TEST_F(Mode9FrameLoop, TheReleasedToggleSwitchesComputerControlAndTheScreenGoesOn) {
  const PanelElement toggle = place(0, 3, PanelKind::push_button, 10, 10, 20, 20);
  const PanelElement other = place(0, 4, PanelKind::push_button, 30, 10, 40, 20);
  // Returning 1 makes both push buttons report in each of the two frames. Of the four reports only
  // those of element 3 reach the computer-control toggle, hence two calls.
  fake_neighbour(GameFn::panel_update_timed_bitmaps, 1);
  mode9_screen().computer_control().set(1);
  EXPECT_EQ(run(2), kMode9SpaceScreen);
  std::vector<std::uint32_t> updated;
  for (const NeighbourCall& call : calls_of(GameFn::panel_update_timed_bitmaps))
    updated.push_back(call.arguments[0]);
  EXPECT_EQ(updated, (std::vector<std::uint32_t>{toggle.item().get(), other.item().get(),
                                                 toggle.item().get(), other.item().get()}));
  ASSERT_EQ(count(GameFn::mode9_toggle_computer_control), 2u);
  EXPECT_EQ(calls_of(GameFn::mode9_toggle_computer_control)[0].arguments[0],
            mode9_screen().toggle_item().get());
  const NeighbourCall refresh = calls_of(GameFn::space_refresh_screen_panel)[0];
  EXPECT_EQ(refresh.arguments[0], 9u);
  EXPECT_EQ(refresh.arguments[1] & 0xFF, 1u);
  EXPECT_EQ(panels_drawn(), std::vector<std::uint32_t>{0});
}

TEST_F(Mode9FrameLoop, AGaugeUnderThePointerShowsItsReadoutsAndBlinksItsLamp) {
  const PanelElement shown = gauge(6, 7);
  hoverable(7, PanelKind::text, 100, 200, 150, 250);
  const std::uint32_t system = GaugeItem(shown.item().get()).system().get();
  clock_step_ = 20;
  // One position per frame: twice on the gauge, then on the text element, then on empty space. At
  // 20 units a frame each frame is also due a palette step, so the blinking can be counted by
  // frames.
  pointer_script_ = {{0, {310, 310}}, {1, {310, 310}}, {2, {125, 225}}, {3, {600, 20}}};

  run(4);

  const std::vector<NeighbourCall> readouts = calls_of(GameFn::mode9_draw_readouts);
  ASSERT_EQ(readouts.size(), 2u);
  EXPECT_EQ(readouts[0].arguments[0], system);
  EXPECT_EQ(readouts[0].arguments[1] & 0xFF, 0u);
  EXPECT_EQ(readouts[1].arguments[1] & 0xFF, 1u);
  // The palette steps of frames 1 and 2 come after a gauge was hovered.
  std::vector<std::vector<std::uint32_t>> blinks;
  for (const NeighbourCall& call : calls_of(GameFn::palette_blink_lamp))
    blinks.push_back({call.arguments[0], call.arguments[1]});
  EXPECT_EQ(blinks, (std::vector<std::vector<std::uint32_t>>{{7, 1}, {7, 1}}));
  // Leaving the readouts clears and marks them once; empty space clears
  // them again without marking.
  EXPECT_EQ(count(GameFn::fill_screen_rect), 12u);
  std::size_t block_marks = 0;
  for (const NeighbourCall& call : calls_of(GameFn::mark_rect_dirty))
    if (std::vector<std::uint32_t>(call.arguments.begin(), call.arguments.begin() + 4) ==
        std::vector<std::uint32_t>{98, 393, 250, 478})
      ++block_marks;
  EXPECT_EQ(block_marks, 1u);
}

// Systems are stepped in each of the four frames, but the palette only when 18 units have gone by:
// at 10 a frame the one at 1010 is too early and 1020 is due.
TEST_F(Mode9FrameLoop, AFrameDrawsTheSystemsAndFlushesThePaletteEvery18Units) {
  clock_step_ = 10;
  fake_neighbour(GameFn::get_sound_volume_2, 77);
  run(4);
  const NeighbourCall sound = calls_of(GameFn::sound_play_effect_kind)[0];
  EXPECT_EQ(std::vector<std::uint32_t>(sound.arguments.begin(), sound.arguments.begin() + 5),
            (std::vector<std::uint32_t>{0x4F7913, 0, 8, 1, 77}));
  EXPECT_EQ(kCurrentSpaceScreen.get(), kMode9SpaceScreen);
  const std::uint32_t set = kPlayerShipSystemsPointer.get();
  // The readouts receive an address 88 bytes into the player's set, the step the set itself.
  EXPECT_EQ(calls_of(GameFn::panel_draw_gauge_readouts)[0].arguments[0], set + 88);
  EXPECT_EQ(calls_of(GameFn::ship_systems_step)[0].arguments[0], set);
  EXPECT_EQ(calls_of(GameFn::panel_redraw_changed_gauges)[0].arguments[0],
            mode9_screen().panel(0).address());
  EXPECT_EQ(count(GameFn::ship_systems_step), 4u);
  // Frames at 1000, 1010, 1020, 1030: steps at 1000 and 1020.
  EXPECT_EQ(count(GameFn::palette_flush_cycle_queue), 2u);
  EXPECT_EQ(count(GameFn::panel_set_system_lamps), 2u);
  std::vector<std::vector<std::uint32_t>> ranges;
  // Three ranges rotate on each of the two palette steps; the middle one is given with its higher
  // index first.
  for (const NeighbourCall& call : calls_of(GameFn::palette_rotate_range))
    ranges.push_back({call.arguments[0], call.arguments[1]});
  EXPECT_EQ(ranges, (std::vector<std::vector<std::uint32_t>>{
                        {119, 127}, {114, 104}, {72, 82}, {119, 127}, {114, 104}, {72, 82}}));
}

}  // namespace
