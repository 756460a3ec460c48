// Clicks on the toggles, push buttons, computer-control buttons and
// indicators of the space panels, and the timer steps that take them back
// up.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "game/binding/game_function.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"
#include "tests/game/space/panel_click_test.h"

namespace {

// Builds item records in guest memory, runs a click or timer step at a chosen clock, and compares
// the recorded drawing calls with the expected lists below.
class PanelButtonTest : public PanelClickTest {
 protected:
  // A toggle at (10, 20) to (30, 40).
  static PanelToggleItem make_toggle(bool latching) {
    const PanelToggleItem toggle(make_item(PanelToggleItem::kBytes));
    toggle.latching().set(latching ? 1 : 0);
    set_rect(toggle.rect(), 10, 20, 30, 40);
    toggle.off_bitmap().set(kOffBitmap);
    toggle.on_bitmap().set(kOnBitmap);
    return toggle;
  }

  // The toggle drawn with `bitmap` by a click: marked from the row above.
  static std::vector<RecordedCall> clicked_as(std::uint32_t bitmap) {
    return {{GameFn::draw_bitmap_keyed, {10, 20, bitmap}},
            {GameFn::mark_rect_dirty, {10, 19, 30, 40}}};
  }

  // A release first fills the box with colour 0, then draws the off bitmap. Unlike a click, it
  // marks exactly the rectangle, without the row above.
  static std::vector<RecordedCall> released() {
    return {{GameFn::fill_screen_rect, {10, 20, 30, 40, 0}},
            {GameFn::draw_bitmap_keyed, {10, 20, kOffBitmap}},
            {GameFn::mark_rect_dirty, {10, 20, 30, 40}}};
  }

  // Clicks at `time` and gives what the click drew.
  std::vector<RecordedCall> click_at(std::uint32_t time, const PanelToggleItem& toggle) {
    set_game_clock(time);
    // Drops the earlier calls so that the returned list holds those of this click alone.
    clear_neighbour_calls();
    game_call<GameFn::panel_toggle_click>(toggle.address());
    return screen_calls();
  }

  std::uint32_t step_at(std::uint32_t time, std::uint32_t item, GameFn step) {
    set_game_clock(time);
    clear_neighbour_calls();
    // Only the low byte of the result is compared: 1 when the step released the item, 0 when it
    // did nothing.
    return game_call_address(guest_address_of(step), item) & 0xFF;
  }
};

TEST_F(PanelButtonTest, LatchingToggleFlipsOnlyOnClicksBeyondItsSpacing) {
  const PanelToggleItem toggle = make_toggle(true);

  // Each click sets the item's time to the clock plus 145, here 1000 + 145, whether or not it
  // flips the toggle.
  EXPECT_EQ(click_at(1000, toggle), clicked_as(kOnBitmap));
  EXPECT_EQ(toggle.on().get(), 1);
  EXPECT_EQ(toggle.time().get(), 1145);

  // 100 units later: only the time moves on.
  EXPECT_EQ(click_at(1100, toggle), std::vector<RecordedCall>{});
  EXPECT_EQ(toggle.on().get(), 1);
  EXPECT_EQ(toggle.time().get(), 1245);

  // A click exactly at the stored time is still too early, and it moves the time to 1245 + 145 =
  // 1390. The click at 1391 is the first one beyond it.
  EXPECT_EQ(click_at(1245, toggle), std::vector<RecordedCall>{});
  EXPECT_EQ(click_at(1391, toggle), clicked_as(kOffBitmap));
  EXPECT_EQ(toggle.on().get(), 0);
  EXPECT_EQ(toggle.time().get(), 1536);
}

// The time has already passed at 1100, so a momentary toggle would be released here; the latching
// flag alone prevents it.
TEST_F(PanelButtonTest, TheTimerStepLeavesALatchingToggleOn) {
  const PanelToggleItem toggle = make_toggle(true);
  toggle.on().set(1);
  toggle.time().set(1000);
  EXPECT_EQ(step_at(1100, toggle.address(), GameFn::panel_update_timed_element), 0u);
  EXPECT_EQ(toggle.on().get(), 1);
  EXPECT_EQ(screen_calls(), std::vector<RecordedCall>{});
}

TEST_F(PanelButtonTest, MomentaryToggleStaysOnUntilItsTimerStepReleasesIt) {
  const PanelToggleItem toggle = make_toggle(false);
  // A toggle that is off has nothing to release, so the step reports 0.
  EXPECT_EQ(step_at(900, toggle.address(), GameFn::panel_update_timed_element), 0u);

  EXPECT_EQ(click_at(1000, toggle), clicked_as(kOnBitmap));
  // A second click doesn't turn a momentary toggle off. It draws the on bitmap again and moves the
  // release from 1145 to 1050 + 145 = 1195.
  EXPECT_EQ(click_at(1050, toggle), clicked_as(kOnBitmap));
  EXPECT_EQ(toggle.on().get(), 1);

  EXPECT_EQ(step_at(1194, toggle.address(), GameFn::panel_update_timed_element), 0u);
  EXPECT_EQ(toggle.on().get(), 1);
  // The step acts as soon as the clock reaches the time, while a latching click has to come after
  // it.
  EXPECT_EQ(step_at(1195, toggle.address(), GameFn::panel_update_timed_element), 1u);
  EXPECT_EQ(screen_calls(), released());
  EXPECT_EQ(toggle.on().get(), 0);
  // The release itself sets a new time, 72 units after the clock.
  EXPECT_EQ(toggle.time().get(), 1195 + 72);
}

TEST_F(PanelButtonTest, TimerStepsTakeAnUnbelievableTimeForTheClock) {
  const struct {
    std::int32_t ahead;
    bool released;
  } cases[] = {{5000, true}, {-5000, true}, {4366, true}, {4365, false}, {1, false}, {0, true}};
  // A time up to 4365 units ahead of the clock is waited for. From 4366 on it is taken for the
  // clock itself, so the item is due at once instead of staying pressed for a long while. Times at
  // or behind the clock are due anyway.
  constexpr std::uint32_t kClock = 20000;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "time " << c.ahead << " ahead");
    // Fresh records for each case, since a release changes both the state and the time.
    const PanelToggleItem toggle = make_toggle(false);
    toggle.on().set(1);
    toggle.time().set(static_cast<std::int32_t>(kClock) + c.ahead);
    const PanelPushButton button(make_item(PanelPushButton::kBytes));
    button.pending().set(1);
    button.time().set(static_cast<std::int32_t>(kClock) + c.ahead);

    EXPECT_EQ(step_at(kClock, toggle.address(), GameFn::panel_update_timed_element),
              c.released ? 1u : 0u);
    EXPECT_EQ(toggle.on().get(), c.released ? 0 : 1);
    EXPECT_EQ(step_at(kClock, button.address(), GameFn::panel_update_timed_bitmaps),
              c.released ? 1u : 0u);
    EXPECT_EQ(button.pending().get(), c.released ? 0 : 1);
  }
}

TEST_F(PanelButtonTest, PushButtonLooksPressedFor36Units) {
  const PanelPushButton button(make_item(PanelPushButton::kBytes));
  set_rect(button.rect(), 50, 60, 80, 70);
  button.icon_x().set(55);
  button.icon_y().set(62);
  button.released_frame().set(0x1001);
  button.pressed_frame().set(0x1002);
  button.released_icon().set(0x1003);
  button.pressed_icon().set(0x1004);
  // Without a pending press the step does nothing and reports 0.
  EXPECT_EQ(step_at(100, button.address(), GameFn::panel_update_timed_bitmaps), 0u);

  set_game_clock(1000);
  clear_neighbour_calls();
  game_call<GameFn::panel_push_button_click>(button.address());
  // While pressed, the icon moves one pixel left and one down, from (55, 62) to (54, 63). The
  // frame stays in place.
  EXPECT_EQ(screen_calls(), (std::vector<RecordedCall>{
                                {GameFn::draw_bitmap_keyed, {50, 60, 0x1002}},
                                {GameFn::draw_bitmap_keyed, {54, 63, 0x1004}},
                                {GameFn::mark_rect_dirty, {50, 60, 80, 70}},
                            }));
  EXPECT_EQ(button.pending().get(), 1);
  EXPECT_EQ(button.time().get(), 1036);

  EXPECT_EQ(step_at(1035, button.address(), GameFn::panel_update_timed_bitmaps), 0u);
  // Due at 1000 + 36 exactly. The release puts the icon back at its own position and clears the
  // time.
  EXPECT_EQ(step_at(1036, button.address(), GameFn::panel_update_timed_bitmaps), 1u);
  EXPECT_EQ(screen_calls(), (std::vector<RecordedCall>{
                                {GameFn::draw_bitmap_keyed, {50, 60, 0x1001}},
                                {GameFn::draw_bitmap_keyed, {55, 62, 0x1003}},
                                {GameFn::mark_rect_dirty, {50, 60, 80, 70}},
                            }));
  EXPECT_EQ(button.pending().get(), 0);
  EXPECT_EQ(button.time().get(), 0);
}

// The icons are items 14 and 15 of the mode-7 bundle and 11 and 12 of the
// mode-9 bundle; a bundle of 10 items holds none of them, and the buttons
// then show nothing rather than what lies behind the screen's table.
TEST_F(PanelButtonTest, ControlButtonsFlipTheScreensControlAndSwapTheirIcons) {
  // Both screens run through the same steps; they differ in the click routine, the fields they use
  // and the icon numbers.
  const struct {
    const char* screen;
    GameFn click;
    GuestField<std::uint8_t> control;
    GuestField<std::uint32_t> pictures;
    GuestField<std::uint32_t> bundle;
    std::uint32_t on_icon, off_icon;
  } cases[] = {
      {"mode 7", GameFn::mode7_control_toggle_click, mode7_screen().computer_control(),
       mode7_screen().bitmap_items(), kPanelBitmapBundle, 14, 15},
      {"mode 9", GameFn::mode9_control_toggle_click, mode9_screen().computer_control(),
       mode9_screen().bitmap_table(), kMode9BitmapBundle, 11, 12},
  };
  for (const auto& c : cases) {
    // With 16 items both icon pairs exist, the highest number being 15; with 10 even the lowest,
    // 11, is beyond the end.
    for (const std::uint32_t items : {16u, 10u}) {
      SCOPED_TRACE(testing::Message() << c.screen << ", " << items << " items");
      // One 32-bit bitmap address per item.
      const std::uint32_t pictures = make_item(4 * items);
      c.pictures.set(pictures);
      serve_bitmap_bundle(c.bundle, items);
      const bool held = items > 12;
      if (held) {
        wr32(pictures + 4 * c.on_icon, 0x2001);
        wr32(pictures + 4 * c.off_icon, 0x2002);
      }
      // A bundle too short for the icons must give 0 for both, not whatever follows the table.
      const std::uint32_t on_icon = held ? 0x2001 : 0, off_icon = held ? 0x2002 : 0;
      const PanelPushButton button(make_item(PanelPushButton::kBytes));
      set_rect(button.rect(), 5, 6, 7, 8);
      button.icon_x().set(1);
      button.icon_y().set(2);
      button.released_frame().set(0x3000);
      // Set beforehand so that the check for 0 after the click proves that the click clears it.
      button.pending().set(1);
      c.control.set(0);

      // The first click turns the control on and makes the on icon the released one; the second
      // reverses both. The pressed icon is the one of the other state.
      for (const auto& [control, released, pressed] :
           {std::tuple{1, on_icon, off_icon}, std::tuple{0, off_icon, on_icon}}) {
        clear_neighbour_calls();
        game_call_address(guest_address_of(c.click), button.address());
        EXPECT_EQ(c.control.get(), control);
        EXPECT_EQ(button.released_icon().get(), released);
        EXPECT_EQ(button.pressed_icon().get(), pressed);
        // The button is drawn released straight away, already with its new icon. An icon of 0 is
        // still passed to the drawing routine.
        EXPECT_EQ(screen_calls(), (std::vector<RecordedCall>{
                                      {GameFn::draw_bitmap_keyed, {5, 6, 0x3000}},
                                      {GameFn::draw_bitmap_keyed, {1, 2, released}},
                                      {GameFn::mark_rect_dirty, {5, 6, 7, 8}},
                                  }));
        EXPECT_EQ(button.pending().get(), 0);
      }
    }
  }
}

TEST_F(PanelButtonTest, IndicatorsSwitchUnlessSwitchedWithin36Units) {
  const PanelIndicator indicator(make_item(PanelIndicator::kBytes));
  // The steps share one indicator and build on each other, so their order matters. The click at
  // 1000 sets the time to 1036; a switch-off at 1035 is refused and leaves that time alone, while
  // one at 1036 is accepted and sets 1072.
  const struct {
    const char* what;
    GameFn routine;
    std::uint32_t clock;
    std::uint8_t on;
    std::int32_t time;
    bool redrawn;
  } steps[] = {
      {"click", GameFn::panel_indicator_click, 1000, 1, 1036, true},
      {"switch-off too soon", GameFn::panel_indicator_switch_off, 1035, 1, 1036, false},
      {"switch-off", GameFn::panel_indicator_switch_off, 1036, 0, 1072, true},
      {"click long after", GameFn::panel_indicator_click, 90000, 1, 90036, true},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    set_game_clock(s.clock);
    clear_neighbour_calls();
    game_call_address(guest_address_of(s.routine), indicator.address());
    EXPECT_EQ(indicator.on().get(), s.on);
    EXPECT_EQ(indicator.time().get(), s.time);
    std::vector<RecordedCall> redrawn;
    // A switch redraws through this one routine, which is faked here; a refused one makes no
    // drawing call.
    if (s.redrawn) redrawn.push_back({GameFn::panel_clear_element, {indicator.address()}});
    EXPECT_EQ(screen_calls(), redrawn);
  }
}

}  // namespace
