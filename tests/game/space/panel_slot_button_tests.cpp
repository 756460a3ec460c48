// Clicks on the slot buttons of view 4's display list, their release and
// their timer step.
#include <gtest/gtest.h>

#include <vector>

#include "game/binding/game_function.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"
#include "tests/game/space/panel_click_test.h"

namespace {

constexpr std::uint32_t kLabel = 0x4444;

// The tests lay out buttons at known coordinates, run a routine on them through act() and compare
// the recorded calls, in order, with sequences that join() puts together from the constants and
// label().
class PanelSlotButtonTest : public PanelClickTest {
 protected:
  // A button at (100, 200) to (180, 210), labelled at (104, 202), showing a
  // group that is open or closed (a display-slot button), or selecting line
  // 3 (a selection button).
  static PanelSlotButton make_button(std::uint32_t mode, bool latching) {
    // The record starts zeroed, so on and time are 0 and a first click at kLateClock meets no
    // lock. The display slot is a zeroed record as well, hence a closed group.
    const PanelSlotButton button(make_item(PanelSlotButton::kBytes));
    button.latching().set(latching ? 1 : 0);
    set_rect(button.rect(), 100, 200, 180, 210);
    button.off_bitmap().set(kOffBitmap);
    button.on_bitmap().set(kOnBitmap);
    button.display_slot().set(make_item(DisplaySlot::kBytes));
    button.selection().set(3);
    button.mode().set(mode);
    button.label().set(kLabel);
    button.label_x().set(104);
    button.label_y().set(202);
    return button;
  }

  // The x is passed in because it depends on the kind of button: a display-slot button draws its
  // label at label_x, 104, and a selection button 15 further right, at 119.
  static std::vector<RecordedCall> label(std::int32_t x) {
    return {{GameFn::select_font, {2}},
            {GameFn::draw_text_alt_entry, {static_cast<std::uint32_t>(x), 202, kLabel}}};
  }

  std::vector<RecordedCall> act(GameFn routine, const PanelSlotButton& button,
                                std::uint32_t clock) {
    set_game_clock(clock);
    clear_neighbour_calls();
    // A marker that a click is expected to replace with -1 or with the button's own line, 3.
    // Finding 5 afterwards means that the call left the selection alone.
    kSelectedSlotRow.set(5);
    game_call_address(guest_address_of(routine), button.address());
    return screen_calls();
  }

  static std::vector<RecordedCall> join(std::vector<RecordedCall> calls,
                                        const std::vector<RecordedCall>& more) {
    calls.insert(calls.end(), more.begin(), more.end());
    return calls;
  }

  static const std::vector<RecordedCall> kDrawnOff;
  static const std::vector<RecordedCall> kDrawnOn;
  static const RecordedCall kMarked;
};

const std::vector<RecordedCall> PanelSlotButtonTest::kDrawnOff = {
    {GameFn::draw_bitmap_keyed, {100, 200, kOffBitmap}}};
const std::vector<RecordedCall> PanelSlotButtonTest::kDrawnOn = {
    {GameFn::draw_bitmap_keyed, {100, 200, kOnBitmap}}};
const RecordedCall PanelSlotButtonTest::kMarked = {GameFn::mark_rect_dirty, {100, 200, 180, 210}};

TEST_F(PanelSlotButtonTest, DisplaySlotButtonOpensOrClosesItsGroupOncePerLockedSpell) {
  for (const std::int32_t open : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "group open " << open);
    const PanelSlotButton button = make_button(0, false);
    const std::uint32_t slot = button.display_slot().get();
    DisplaySlot(slot).open().set(open);
    // The open field decides the routine: 0 gives display_slot_mark, 1 gives display_slot_unmark.
    const GameFn toggles = open == 0 ? GameFn::display_slot_mark : GameFn::display_slot_unmark;

    // The button's time of 0 lies long behind the clock: the first click
    // counts.
    EXPECT_EQ(act(GameFn::panel_slot_button_click, button, kLateClock),
              join(join({{toggles, {slot}}}, kDrawnOff), join(label(104), {kMarked})));
    EXPECT_EQ(button.time().get(), static_cast<std::int32_t>(kLateClock + 72));
    EXPECT_EQ(button.on().get(), 0);
    EXPECT_EQ(kSelectedSlotRow.get(), -1);

    // The lock includes the stored time itself: with the time at 72, clicks at 71 and 72 do
    // nothing and 73 counts. The ignored clicks must not move the time, or the one at 73 would be
    // locked out too.
    EXPECT_EQ(act(GameFn::panel_slot_button_click, button, kLateClock + 71), std::vector<RecordedCall>{});
    EXPECT_EQ(act(GameFn::panel_slot_button_click, button, kLateClock + 72), std::vector<RecordedCall>{});
    EXPECT_EQ(kSelectedSlotRow.get(), 5);
    EXPECT_EQ(act(GameFn::panel_slot_button_click, button, kLateClock + 73).front(),
              (RecordedCall{toggles, {slot}}));
  }
}

TEST_F(PanelSlotButtonTest, SelectionButtonsSelectTheirLineAndLatchingOnesFlip) {
  // Selection buttons mark the rectangle before they draw the label, whereas display-slot buttons
  // mark it last; the comparison depends on that order.
  const PanelSlotButton momentary = make_button(1, false);
  EXPECT_EQ(act(GameFn::panel_slot_button_click, momentary, kLateClock),
            join(kDrawnOn, join({kMarked}, label(119))));
  EXPECT_EQ(momentary.on().get(), 1);
  EXPECT_EQ(kSelectedSlotRow.get(), 3);
  // Within its lock it is still drawn pressed.
  EXPECT_EQ(act(GameFn::panel_slot_button_click, momentary, kLateClock + 1),
            join(kDrawnOn, join({kMarked}, label(119))));

  const PanelSlotButton latching = make_button(1, true);
  EXPECT_EQ(act(GameFn::panel_slot_button_click, latching, kLateClock),
            join(kDrawnOn, join({kMarked}, label(119))));
  EXPECT_EQ(latching.on().get(), 1);
  // Within its lock only the label, the time and the selection.
  EXPECT_EQ(act(GameFn::panel_slot_button_click, latching, kLateClock + 72), label(119));
  // A locked click on a latching button renews the lock, 72 + 72 = 144, so it takes a click at 145
  // to flip it.
  EXPECT_EQ(latching.time().get(), static_cast<std::int32_t>(kLateClock + 144));
  EXPECT_EQ(kSelectedSlotRow.get(), 3);
  EXPECT_EQ(latching.on().get(), 1);
  // Going off switches the ship AI's control off.
  EXPECT_EQ(act(GameFn::panel_slot_button_click, latching, kLateClock + 145),
            join(kDrawnOff, join({kMarked, {GameFn::player_ai_control_set, {0}}}, label(119))));
  EXPECT_EQ(latching.on().get(), 0);
}

TEST_F(PanelSlotButtonTest, ReleaseDrawsTheButtonOffAndLocksIt) {
  const PanelSlotButton button = make_button(1, false);
  button.on().set(1);
  // With a label of 0 no font is selected and no text drawn, which leaves just the bitmap and the
  // marked rectangle.
  button.label().set(0);
  EXPECT_EQ(act(GameFn::panel_slot_button_release, button, kLateClock), join(kDrawnOff, {kMarked}));
  EXPECT_EQ(button.on().get(), 0);
  EXPECT_EQ(button.time().get(), static_cast<std::int32_t>(kLateClock + 72));
}

TEST_F(PanelSlotButtonTest, TimerStepReleasesButtonsThatAreOnOnceTheirTimeComes) {
  // The field ahead is the button's time minus the clock. At 1 the button still waits, at 0 or -3
  // it is due, and at 5000 the time is too far off to be believed and the button is released at
  // once. A latching selection button stays on though its time has passed.
  const struct {
    const char* what;
    std::uint32_t mode;
    bool latching, on;
    std::int32_t ahead;
    bool released;
  } cases[] = {
      {"off", 0, false, false, 0, false},
      {"display-slot button not yet due", 0, false, true, 1, false},
      {"display-slot button due", 0, false, true, 0, true},
      {"display-slot button unbelievably far ahead", 0, false, true, 5000, true},
      {"momentary selection button due", 1, false, true, -3, true},
      {"latching selection button due", 1, true, true, -3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const PanelSlotButton button = make_button(c.mode, c.latching);
    button.on().set(c.on ? 1 : 0);
    button.time().set(static_cast<std::int32_t>(kLateClock) + c.ahead);
    const std::uint32_t slot = button.display_slot().get();

    const std::vector<RecordedCall> calls =
        act(GameFn::panel_update_timed_slot_button, button, kLateClock);

    // The step answers in the low byte of eax, 1 when it released the button; the rest of the
    // register is left out of the check.
    EXPECT_EQ(g_cpu.eax & 0xFF, c.released ? 1u : 0u);
    std::vector<RecordedCall> expected;
    // Releasing a display-slot button also marks its closed group, before the drawing calls.
    if (c.released && c.mode == 0) expected.push_back({GameFn::display_slot_mark, {slot}});
    // Here the label comes before the marked rectangle in both modes, unlike a click on a
    // selection button.
    if (c.released)
      expected = join(expected, join(kDrawnOff, join(label(c.mode == 0 ? 104 : 119), {kMarked})));
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(button.on().get(), c.released ? 0 : (c.on ? 1 : 0));
  }
}

}  // namespace
