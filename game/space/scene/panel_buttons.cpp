/*
 * Clicks redraw an item at once and stamp its time field with the clock plus a hold; the timer
 * steps later compare that field with the clock and put the item back up. The computer-control
 * buttons instead flip a flag of the screen and swap the button's two icons, and indicators use
 * their time as a lock against quick changes. Releases and indicator redraws go through game_call
 * with the item's guest address, so state must be stored in the item before the call.
 */
#include "game/space/scene/panel_buttons.h"

#include "game/binding/game_function.h"
#include "game/space/scene/panel_click_timing.h"
#include "game/space/scene/panel_primitives.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"

namespace {

constexpr std::uint8_t kReleasedToggleClear = 0;

// The two items of a screen's bitmap bundle that hold the computer-control
// icons; the first is the released icon while control is on.
struct ControlIcons {
  std::uint32_t control_on, control_off;
};
constexpr ControlIcons kMode7ControlIcons{14, 15};
constexpr ControlIcons kMode9ControlIcons{11, 12};

// A toggle's bitmap drawn at its corner; the mark starts a row above it.
void draw_toggle_as(const PanelToggleItem& toggle, std::uint32_t bitmap) {
  const PanelItemRect rect = toggle.rect();
  draw_bitmap(rect.left().get(), rect.top().get(), bitmap);
  mark_dirty(rect.left().get(), rect.top().get() - 1, rect.right().get(), rect.bottom().get());
}

void switch_on(const PanelToggleItem& toggle) {
  draw_toggle_as(toggle, toggle.on_bitmap().get());
  toggle.on().set(1);
}

// `pictures` is the screen's table of the items of `bundle`.
void switch_computer_control(const GuestField<std::uint8_t>& control, std::uint32_t bundle,
                             std::uint32_t pictures, const ControlIcons& icons,
                             std::uint32_t button_address) {
  // A non-zero flag counts as on and becomes 0. The pressed icon is that of the opposite state: on
  // mode 7 a flag of 0 becomes 1, with item 14 as the released icon and item 15 as the pressed
  // one.
  const bool on = control.get() == 0;
  control.set(on ? 1 : 0);
  const PanelPushButton button(button_address);
  const std::uint32_t released = on ? icons.control_on : icons.control_off;
  const std::uint32_t pressed = on ? icons.control_off : icons.control_on;
  button.released_icon().set(bundle_table_bitmap(bundle, pictures, released));
  button.pressed_icon().set(bundle_table_bitmap(bundle, pictures, pressed));
  game_call<GameFn::panel_draw_bitmap_pair2>(button_address);
}

// A change that comes before the stored time is dropped, not put off. The flag is set ahead of the
// redraw because panel_clear_element chooses its fill by it.
void set_indicator(std::uint32_t indicator_address, bool on) {
  const PanelIndicator indicator(indicator_address);
  resynchronise(indicator.time());
  if (!clock_reached_time(indicator.time().get())) return;
  indicator.on().set(on ? 1 : 0);
  indicator.time().set(game_clock_after(kPressHoldTime));
  game_call<GameFn::panel_clear_element>(indicator_address);
}

}  // namespace

void panel_toggle_click(std::uint32_t toggle_address) {
  const PanelToggleItem toggle(toggle_address);
  if (toggle.latching().get() == 0) {
    switch_on(toggle);
  } else if (clock_passed_time(toggle.time().get())) {
    if (toggle.on().get() == 0) {
      switch_on(toggle);
    } else {
      draw_toggle_as(toggle, toggle.off_bitmap().get());
      toggle.on().set(0);
    }
  }
  // The time is renewed even when a latching toggle refused the click. Accepted at 1000, it waits
  // for 1145; a click at 1100 does nothing but move that to 1245. For a momentary toggle the same
  // field is the moment of its release.
  toggle.time().set(game_clock_after(kToggleClickSpacing));
}

std::uint8_t panel_update_timed_element(std::uint32_t toggle_address) {
  const PanelToggleItem toggle(toggle_address);
  if (toggle.on().get() == 0 || toggle.latching().get() != 0) return 0;
  // A time more than 4365 units from the clock is replaced by the clock, so the test below then
  // passes and a toggle with a stale time is released at once instead of hanging.
  resynchronise(toggle.time());
  if (!clock_reached_time(toggle.time().get())) return 0;
  game_call<GameFn::panel_toggle_release>(toggle_address);
  return 1;
}

void panel_toggle_release(std::uint32_t toggle_address) {
  const PanelToggleItem toggle(toggle_address);
  const PanelItemRect rect = toggle.rect();
  fill_rect(rect.left().get(), rect.top().get(), rect.right().get(), rect.bottom().get(),
            kReleasedToggleClear);
  draw_bitmap(rect.left().get(), rect.top().get(), toggle.off_bitmap().get());
  mark_dirty(rect);
  toggle.time().set(game_clock_after(kToggleHoldTime));
  toggle.on().set(0);
}

void panel_push_button_click(std::uint32_t button_address) {
  const PanelPushButton button(button_address);
  const PanelItemRect rect = button.rect();
  draw_bitmap(rect.left().get(), rect.top().get(), button.pressed_frame().get());
  draw_bitmap(button.icon_x().get() - 1, button.icon_y().get() + 1, button.pressed_icon().get());
  mark_dirty(rect);
  button.time().set(game_clock_after(kPressHoldTime));
  button.pending().set(1);
}

std::uint8_t panel_update_timed_bitmaps(std::uint32_t button_address) {
  const PanelPushButton button(button_address);
  // This comes before the pending test, so the time of an idle button is brought back to the clock
  // as well.
  resynchronise(button.time());
  if (button.pending().get() == 0 || !clock_reached_time(button.time().get())) return 0;
  game_call<GameFn::panel_draw_bitmap_pair2>(button_address);
  return 1;
}

void mode7_control_toggle_click(std::uint32_t button) {
  const Mode7Screen screen(kMode7ScreenPointer.get());
  switch_computer_control(screen.computer_control(), kPanelBitmapBundle.get(),
                          screen.bitmap_items().get(), kMode7ControlIcons, button);
}

void mode9_control_toggle_click(std::uint32_t button) {
  const Mode9Screen screen(kMode9ScreenPointer.get());
  switch_computer_control(screen.computer_control(), kMode9BitmapBundle.get(),
                          screen.bitmap_table().get(), kMode9ControlIcons, button);
}

void panel_indicator_click(std::uint32_t indicator) { set_indicator(indicator, true); }

void panel_indicator_switch_off(std::uint32_t indicator) { set_indicator(indicator, false); }
