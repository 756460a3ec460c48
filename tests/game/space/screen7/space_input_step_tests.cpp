// The input step of the mode-7 screen on a small panel of its own: element
// routines are faked game functions reached through their guest addresses.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/registry/registry.h"
#include "game/space/scene/panel_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/screen7/screen7_test.h"

namespace {

// Stand-ins for the routines an element carries.
constexpr GameFn kHoverRoutine = GameFn::mode7_fire_beams_button;
constexpr GameFn kHoverDrawRoutine = GameFn::mode7_panel_zero_values;
constexpr GameFn kClickRoutine = GameFn::mode7_fire_projectile_button;
constexpr GameFn kAfterClickRoutine = GameFn::mode7_fire_all_button;
constexpr GameFn kLastClickRoutine = GameFn::mode7_camera_cycle_button;

// SetUp replaces every function in this list by a recording fake. The five element routines must
// be in it because place() stores their guest addresses in each element, and a call through such
// an address is then recorded under its GameFn.
const std::initializer_list<GameFn> kInputStepNeighbours = {
    kHoverRoutine, kHoverDrawRoutine, kClickRoutine, kAfterClickRoutine, kLastClickRoutine,
    GameFn::mouse_input_read,        GameFn::space_handle_command,
    GameFn::mouse_input_flush_clicks, GameFn::sound_play_effect_kind,
    GameFn::get_sound_volume_2,      GameFn::panel_ring_release_others,
    GameFn::ship_select,             GameFn::scanner_ship_at_point,
    GameFn::panel_update_timed_element, GameFn::panel_update_timed_bitmaps,
    GameFn::space_mode9_teardown,    GameFn::clear_screen,
    GameFn::apply_palette_resource,  GameFn::mark_rect_dirty,
    GameFn::space_mode9_frame_loop,  GameFn::run_space_mode9,
    GameFn::mode7_toggle_computer_control,
};

// The tests place elements by fixed index, the highest being 34, so the panel needs at least 35
// slots.
constexpr std::uint32_t kPanelElements = 40;

class SpaceInputStep : public Screen7Test {
 protected:
  // The base set-up runs first, then the fakes go in and the panel is built in guest memory. The
  // clock starts at 1000, so an element whose lock_until is 0 is not locked. View 0 is the
  // starting point that the view button test moves away from.
  void SetUp() override {
    Screen7Test::SetUp();
    fake_all(kInputStepNeighbours);
    player_ = add_ship({.kind = kPlayerShipKind});
    panel_ = SpacePanel(allocate(8));
    panel_.element_count().set(kPanelElements);
    panel_.elements().set(allocate(PanelElement::kBytes * kPanelElements));
    SpaceFrameState::current_view.set(0);
    set_game_clock(1000);
  }

  // Element `index`: active, kind `kind`, over (left, top)..(right, bottom),
  // with an item of its own and the three click routines.
  PanelElement place(std::uint32_t index, std::int32_t kind, std::int32_t left,
                     std::int32_t top, std::int32_t right, std::int32_t bottom) const {
    const PanelElement element = panel_element(panel_, index);
    element.active().set(1);
    element.kind().set(kind);
    element.hit_rect().left().set(left);
    element.hit_rect().top().set(top);
    element.hit_rect().right().set(right);
    element.hit_rect().bottom().set(bottom);
    // Each call allocates a new item, so the item address in a recorded call tells which element
    // was clicked. The block has the size of a PanelViewButton because the view button test writes
    // a view number into it.
    element.item().set(allocate(PanelViewButton::kBytes));
    element.click_routine().set(guest_address_of(kClickRoutine));
    element.after_click_routine().set(guest_address_of(kAfterClickRoutine));
    element.last_click_routine().set(guest_address_of(kLastClickRoutine));
    return element;
  }

  // The click is the mouse record's double_click flag. A handled click clears that flag, so a test
  // must call this again before every step that should see a click. The fields click_time, active
  // and armed are left alone, and tests that depend on them set them themselves.
  static void point_at(std::int32_t x, std::int32_t y, bool click) {
    kMode7Mouse.x().set(x);
    kMode7Mouse.y().set(y);
    kMode7Mouse.double_click().set(click ? 1 : 0);
  }

  // The result is cut to its low byte, so whatever the upper bits of the returned word hold cannot
  // affect a comparison.
  std::uint8_t step() const {
    return static_cast<std::uint8_t>(game_call<GameFn::space_input_step>(panel_.address()));
  }

  // The items the click routine was called with.
  std::vector<std::uint32_t> clicked_items() const {
    // The click routine receives the item's address as its first argument. The list keeps the
    // order of the calls and is empty when no element was clicked.
    std::vector<std::uint32_t> items;
    for (const NeighbourCall& call : calls_of(kClickRoutine)) items.push_back(call.arguments[0]);
    return items;
  }

  // The timer step reports the item of `element` released.
  void release_button(const PanelElement& element) {
    // The item's address is captured by value, so the fake does not depend on the element handle
    // after this function returns. It answers 1 for this one item and 0 for all others, so no
    // other timed element appears released.
    const std::uint32_t item = element.item().get();
    fake_neighbour(GameFn::panel_update_timed_element,
                   [item](const RecordedCall& call) {
                     return call.arguments[0] == item ? 1u : 0u;
                   });
  }

  // Both records start at address 0 as placeholders, and SetUp gives them their guest addresses
  // before a test body runs.
  ShipRecord player_{0};
  SpacePanel panel_{0};
};

TEST_F(SpaceInputStep, ReadsTheSpaceMouseAndTheKeyboardCommandsOfThePlayersShip) {
  step();
  // The same record address is expected again where pending clicks are flushed and where the
  // scanner is asked for a ship, so all three must work on one mouse record.
  EXPECT_EQ(calls_of(GameFn::mouse_input_read)[0].arguments[0], 0x610DC4u);
  EXPECT_EQ(calls_of(GameFn::space_handle_command)[0].arguments[0], player_.address() + 348);
}

TEST_F(SpaceInputStep, OnlyAPointerStrictlyInsideAnActiveElementHitsIt) {
  const PanelElement element = place(3, 2, 10, 20, 30, 40);
  element.hover_routine().set(guest_address_of(kHoverRoutine));
  // The hover drawing has a flag beside its routine, and the test sets both. The two hover
  // routines take different arguments: the first gets the element's address, the second the
  // item's.
  element.hover_draw().set(1);
  element.hover_draw_routine().set(guest_address_of(kHoverDrawRoutine));
  // The element covers x 10 to 30 and y 20 to 40. The first four points each lie on one edge and
  // miss, while (11, 21) and (29, 39), one pixel inside opposite corners, hit. The last point is
  // well inside but the element is inactive.
  const struct {
    std::int32_t x, y;
    std::uint8_t active;
    bool hit;
  } cases[] = {{10, 30, 1, false}, {30, 30, 1, false}, {20, 20, 1, false}, {20, 40, 1, false},
               {11, 21, 1, true},  {29, 39, 1, true},  {20, 30, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " active " << int{c.active});
    clear_neighbour_calls();
    element.active().set(c.active);
    // Each case starts without a lock, so a miss can come from nothing but the point or the active
    // flag.
    element.lock_until().set(0);
    point_at(c.x, c.y, true);
    step();
    EXPECT_EQ(calls_of(kHoverRoutine).size(), c.hit ? 1u : 0u);
    if (!c.hit) {
      EXPECT_TRUE(clicked_items().empty());
      continue;
    }
    EXPECT_EQ(calls_of(kHoverRoutine)[0].arguments[0], element.address());
    EXPECT_EQ(calls_of(kHoverDrawRoutine)[0].arguments[0], element.item().get());
    EXPECT_EQ(clicked_items(), std::vector<std::uint32_t>{element.item().get()});
  }
}

TEST_F(SpaceInputStep, OfOverlappingElementsTheLaterWinsUnlessAnEarlierIsAButton) {
  // The search runs upwards by index. With kind 2 at both places, element 5 replaces element 2 as
  // the hit. With kind 1 at index 2 the search stops there, so element 5 gets neither the click
  // nor its hover call.
  for (const std::int32_t first_kind : {2, 1}) {
    SCOPED_TRACE(first_kind);
    clear_neighbour_calls();
    const PanelElement first = place(2, first_kind, 0, 0, 100, 100);
    const PanelElement later = place(5, 2, 0, 0, 100, 100);
    later.hover_routine().set(guest_address_of(kHoverRoutine));
    point_at(50, 50, true);
    step();
    const PanelElement& winner = first_kind == 1 ? first : later;
    EXPECT_EQ(clicked_items(), std::vector<std::uint32_t>{winner.item().get()});
    EXPECT_EQ(calls_of(kHoverRoutine).size(), first_kind == 1 ? 0u : 1u)
        << "a button ends the search";
  }
}

TEST_F(SpaceInputStep, AClickRunsItsRoutinesInOrderAndAViewButtonChoosesTheView) {
  const PanelElement element = place(4, 5, 0, 0, 100, 100);
  element.click_sound().set(0x7000);
  // The link value is just a non-zero marker, since the ring function is faked. What that function
  // must receive is the address of the clicked element, not this link.
  element.ring_next().set(0x7100);
  // The view number sits in the item, not in the element. SetUp left the current view at 0, so
  // finding 4 afterwards shows that the step copied it from here.
  PanelViewButton(element.item().get()).view().set(4);
  // Non-zero starting values make the clearing visible: after the click, click_time has gone from
  // 990 to 0 and armed from 1 to 0.
  kMode7Mouse.click_time().set(990);
  kMode7Mouse.armed().set(1);
  point_at(50, 50, true);
  EXPECT_EQ(step(), 1);
  EXPECT_EQ(SpaceFrameState::current_view.get(), 4);
  const std::uint32_t item = element.item().get();
  // The order is part of the contract: sound, click routine, release of the rest of the ring, then
  // the two later routines. An empty argument list means the loop below compares just the
  // function; the sound's arguments are checked separately after it.
  const std::vector<NeighbourCall> expected = {
      {GameFn::sound_play_effect_kind, {}},
      {kClickRoutine, {item}},
      {GameFn::panel_ring_release_others, {element.address()}},
      {kAfterClickRoutine, {item}},
      {kLastClickRoutine, {item}},
  };
  std::vector<NeighbourCall> seen = calls_among({GameFn::sound_play_effect_kind, kClickRoutine,
                                                 GameFn::panel_ring_release_others,
                                                 kAfterClickRoutine, kLastClickRoutine});
  // This has to stop the test on a mismatch, because the loop uses one index for both lists.
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].function, expected[i].function) << i;
    if (!expected[i].arguments.empty()) {
      EXPECT_EQ(seen[i].arguments[0], expected[i].arguments[0]) << i;
    }
  }
  const NeighbourCall sound = calls_of(GameFn::sound_play_effect_kind)[0];
  EXPECT_EQ(sound.arguments[0], 0x7000u);
  EXPECT_EQ(sound.arguments[1], 1u);
  EXPECT_EQ(sound.arguments[2], 8u);
  EXPECT_EQ(kMode7Mouse.click_time().get(), 0u);
  EXPECT_EQ(kMode7Mouse.double_click().get(), 0);
  EXPECT_EQ(kMode7Mouse.armed().get(), 0);
}

TEST_F(SpaceInputStep, ASecondClickOnAButtonWithinItsDelayIsDiscardedWithThePendingPresses) {
  const PanelElement button = place(6, 1, 0, 0, 100, 100);
  // The lock time depends on the view: 72 clock units in view 0 and 36 in view 4. In view 0 a
  // click at 1000 locks the button until 1072. A click at exactly 1072 is still discarded, and one
  // at 1073 goes through.
  const struct {
    std::int32_t view, delay;
  } cases[] = {{0, 72}, {4, 36}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.view);
    clear_neighbour_calls();
    // The previous case leaves a lock of at least 1072, while the clock goes back to 1000 below.
    // Without this reset the first click of the second case would be discarded.
    button.lock_until().set(0);
    SpaceFrameState::current_view.set(c.view);
    set_game_clock(1000);
    point_at(50, 50, true);
    EXPECT_EQ(step(), 0);
    EXPECT_EQ(button.lock_until().get(), 1000 + c.delay);
    for (const std::int32_t later : {c.delay, c.delay + 1}) {
      set_game_clock(static_cast<std::uint32_t>(1000 + later));
      point_at(50, 50, true);
      step();
    }
    EXPECT_EQ(clicked_items().size(), 2u) << "the first and the one past the delay";
    const std::vector<NeighbourCall> flushes = calls_of(GameFn::mouse_input_flush_clicks);
    // The one flush belongs to the click at the exact end of the delay; the two accepted clicks
    // cause none.
    ASSERT_EQ(flushes.size(), 1u);
    EXPECT_EQ(flushes[0].arguments[0], 0x610DC4u);
  }
}

TEST_F(SpaceInputStep, AClickBesideEveryElementPicksTheShipOnTheScannerWhenItIsShown) {
  place(1, 2, 0, 0, 10, 10);
  // The scanner is asked when it is shown, and a ship is selected when the answer is not -1.
  // Whether the click is forgotten depends on event or armed, not on the scanner: the last case
  // has it hidden and picks nothing, yet click_time still drops from 990 to 0.
  const struct {
    std::uint8_t shown;
    std::int32_t found;
    std::uint8_t event, armed;
    std::size_t picks, selections;
    bool forgotten;
  } cases[] = {
      {1, 2, 0, 0, 1, 1, false}, {1, -1, 0, 0, 1, 0, false}, {0, 2, 0, 0, 0, 0, false},
      {1, 2, 0, 1, 1, 1, true},  {0, 2, 1, 0, 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.shown} << " " << c.found << " " << int{c.event}
                                    << int{c.armed});
    clear_neighbour_calls();
    mode7_screen().scanner_shown().set(c.shown);
    // The fake returns an unsigned word, so -1 travels as 0xFFFFFFFF and has to be read back as
    // signed to mean that no ship was found.
    fake_neighbour(GameFn::scanner_ship_at_point, static_cast<std::uint32_t>(c.found));
    kMode7Mouse.click_time().set(990);
    kMode7Mouse.active().set(c.event);
    kMode7Mouse.armed().set(c.armed);
    point_at(50, 50, true);
    EXPECT_EQ(step(), 0);
    const std::vector<NeighbourCall> picks = calls_of(GameFn::scanner_ship_at_point);
    ASSERT_EQ(picks.size(), c.picks);
    if (!picks.empty()) {
      EXPECT_EQ(picks[0].arguments[0], 0x610DC4u);
    }
    const std::vector<NeighbourCall> selections = calls_of(GameFn::ship_select);
    ASSERT_EQ(selections.size(), c.selections);
    if (!selections.empty()) {
      EXPECT_EQ(selections[0].arguments[0], 2u);
    }
    EXPECT_EQ(kMode7Mouse.click_time().get(), c.forgotten ? 0u : 990u);
    // Where neither flag was set the click stays pending, so double_click keeps the 1 that
    // point_at wrote.
    EXPECT_EQ(kMode7Mouse.double_click().get(), c.forgotten ? 0 : 1);
  }
}

TEST_F(SpaceInputStep, TheMode9ButtonOnceReleased) {
  const PanelElement button = place(1, 1, 0, 0, 10, 10);
  // A removed player's ship gives next mode 510, and a screen entered from mode 9 gives 9, both
  // without running mode 9. Otherwise mode 9 runs, and its result becomes the next mode unless it
  // is 7. A 7 means staying here: the step returns 0, asks for a redraw and leaves the next mode
  // at 3.
  const struct {
    const char* name;
    std::uint8_t flags;
    std::int32_t removed, mode9_result;
    std::uint8_t result, leave, redraw;
    std::int32_t next_mode;
    GameFn mode9_entry;
  } cases[] = {
      {"player's ship removed", 0, 1, 0, 1, 1, 0, 510, GameFn::run_space_mode9},
      {"entered from mode 9", kMode7FromMode9, 0, 0, 1, 1, 0, 9, GameFn::run_space_mode9},
      {"mode 9 leaves with 510", 0, 0, 510, 1, 1, 0, 510, GameFn::run_space_mode9},
      {"mode 9 leaves with 255", kMode9SetUp, 0, 255, 1, 1, 0, 255,
       GameFn::space_mode9_frame_loop},
      {"mode 9 ends the game's space", 0, 0, 0, 1, 1, 0, 0, GameFn::run_space_mode9},
      {"back on mode 7", 0, 0, 7, 0, 0, 1, 3, GameFn::run_space_mode9},
      {"back on mode 7, set up", kMode9SetUp, 0, 7, 0, 0, 1, 3, GameFn::space_mode9_frame_loop},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clear_neighbour_calls();
    // The step itself sets a bit in these flags when it runs mode 9, so they must be written
    // afresh for every case.
    kSpaceScreenFlags.set(c.flags);
    player_.removed().set(c.removed);
    SpaceFrameState::leave.set(0);
    SpaceFrameState::redraw_request.set(0);
    kSpaceNextMode.set(3);
    fake_neighbour(GameFn::run_space_mode9, static_cast<std::uint32_t>(c.mode9_result));
    // Both entries give the same result, so the outcome does not reveal which one ran. The call
    // count of mode9_entry below settles that.
    fake_neighbour(GameFn::space_mode9_frame_loop, static_cast<std::uint32_t>(c.mode9_result));
    release_button(button);
    // The pointer is off the button and nothing is clicked, so whatever happens comes from the
    // reported release.
    point_at(500, 500, false);
    EXPECT_EQ(step(), c.result);
    EXPECT_EQ(SpaceFrameState::leave.get(), c.leave);
    EXPECT_EQ(SpaceFrameState::redraw_request.get(), c.redraw);
    EXPECT_EQ(kSpaceNextMode.get(), c.next_mode);
    const bool ran_mode9 = c.removed == 0 && (c.flags & kMode7FromMode9) == 0;
    EXPECT_EQ(calls_of(c.mode9_entry).size(), ran_mode9 ? 1u : 0u);
    // The flag stays set after mode 9 returns, even when play goes on in mode 7.
    EXPECT_EQ((kSpaceScreenFlags.get() & kMode9FromMode7) != 0, ran_mode9);
    std::vector<std::uint32_t> palettes;
    for (const NeighbourCall& call : calls_of(GameFn::apply_palette_resource)) {
      palettes.push_back(call.arguments[0]);
      EXPECT_EQ(call.arguments[1] & 0xFF, 97u);
    }
    std::vector<std::uint32_t> expected;
    // The first palette is expected when mode 9 was already set up, the second on the way back to
    // mode 7. The case "back on mode 7, set up" therefore expects both, in this order.
    if (ran_mode9 && (c.flags & kMode9SetUp) != 0) expected.push_back(0x4FB7AE);
    if (c.redraw != 0) expected.push_back(0x4FB7B9);
    EXPECT_EQ(palettes, expected);
    EXPECT_EQ(calls_of(GameFn::sound_play_effect_kind).size(), c.redraw != 0 ? 1u : 0u);
  }
}

TEST_F(SpaceInputStep, TheLeaveButtonOnceReleasedTearsDownAModeNineScreenItDidNotComeFrom) {
  const PanelElement button = place(0, 1, 0, 0, 10, 10);
  const struct {
    std::uint8_t flags;
    std::size_t teardowns;
  } cases[] = {{0, 0}, {kMode9SetUp, 1}, {kMode9SetUp | kMode7FromMode9, 0}};
  // Having mode 9 set up is not enough for a teardown: when kMode7FromMode9 is set as well, it is
  // left standing. Leaving and the next mode 0 are the same in all three cases.
  for (const auto& c : cases) {
    SCOPED_TRACE(int{c.flags});
    clear_neighbour_calls();
    kSpaceScreenFlags.set(c.flags);
    SpaceFrameState::leave.set(0);
    kSpaceNextMode.set(7);
    release_button(button);
    point_at(500, 500, false);
    EXPECT_EQ(step(), 1);
    EXPECT_EQ(SpaceFrameState::leave.get(), 1);
    EXPECT_EQ(kSpaceNextMode.get(), 0);
    EXPECT_EQ(calls_of(GameFn::space_mode9_teardown).size(), c.teardowns);
  }
  clear_neighbour_calls();
  // The button is still placed from the loop above; the timer step now answers 0 for it, so it
  // does not count as released.
  fake_neighbour(GameFn::panel_update_timed_element, 0u);
  SpaceFrameState::leave.set(0);
  EXPECT_EQ(step(), 0) << "a button still down does nothing";
  EXPECT_EQ(SpaceFrameState::leave.get(), 0);
}

TEST_F(SpaceInputStep, OnlyElement34sReleasedPushButtonTogglesComputerControl) {
  mode7_screen().toggle_item().set(0x5A5A00);
  // Both indices get an identical element of kind 7 and the same released answer, so the index
  // alone makes the difference.
  for (const std::uint32_t index : {34u, 33u}) {
    SCOPED_TRACE(index);
    clear_neighbour_calls();
    place(index, 7, 0, 0, 10, 10);
    fake_neighbour(GameFn::panel_update_timed_bitmaps, 1u);
    point_at(500, 500, false);
    EXPECT_EQ(step(), 0);
    const std::vector<NeighbourCall> toggles = calls_of(GameFn::mode7_toggle_computer_control);
    ASSERT_EQ(toggles.size(), index == 34 ? 1u : 0u);
    if (!toggles.empty()) {
      EXPECT_EQ(toggles[0].arguments[0], 0x5A5A00u);
    }
    // The fake answers 1 for any element, so element 34 must lose its kind before the pass for 33,
    // or it would toggle again there.
    panel_element(panel_, index).kind().set(0);
  }
}

}  // namespace
