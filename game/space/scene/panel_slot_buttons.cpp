/*
 * Handles clicks on the slot buttons and their timed release, with the button record's time and on
 * fields carrying the state between calls. A click first tests the time against the clock, then
 * splits by mode: a display-slot button toggles its group, a selection button changes its own
 * picture and selects a line. Each handled click sets a new time, which the update step later
 * compares with the clock to release a button that is still on.
 */
#include "game/space/scene/panel_slot_buttons.h"

#include "game/binding/game_function.h"
#include "game/space/scene/panel_click_timing.h"
#include "game/space/scene/panel_drawing.h"
#include "game/space/scene/panel_primitives.h"
#include "game/space/scene/panel_records.h"
#include "game/space/scene/space_scene_records.h"

namespace {

constexpr std::int32_t kNoSelectedRow = -1;
constexpr std::uint32_t kAiControlOff = 0;

bool is_display_slot_button(const PanelSlotButton& button) { return button.mode().get() == 0; }

// Whether the button refuses a click: its time lies at or ahead of the
// clock. A time that lay unbelievably far off is brought to the clock; one
// far behind was long passed and refuses nothing.
bool refuses_click(const PanelSlotButton& button) {
  // Read before resynchronise may move the time: a time far behind, once brought to the clock,
  // would count as waiting and refuse the click.
  const bool waiting = !clock_passed_time(button.time().get());
  resynchronise(button.time());
  return waiting;
}

// Opens the group the button shows, or closes it when it is open.
void open_or_close_group(const PanelSlotButton& button) {
  const std::uint32_t slot = button.display_slot().get();
  if (DisplaySlot(slot).open().get() == 0)
    game_call<GameFn::display_slot_mark>(slot);
  else
    game_call<GameFn::display_slot_unmark>(slot);
}

void draw_at_corner(const PanelSlotButton& button, std::uint32_t bitmap) {
  draw_bitmap(button.rect().left().get(), button.rect().top().get(), bitmap);
}

void show(const PanelSlotButton& button, bool on) {
  draw_at_corner(button, on ? button.on_bitmap().get() : button.off_bitmap().get());
  mark_dirty(button.rect());
  button.on().set(on ? 1 : 0);
}

void click_display_slot_button(const PanelSlotButton& button) {
  open_or_close_group(button);
  draw_at_corner(button, button.off_bitmap().get());
  draw_slot_button_label(button);
  // A click at clock 1000 sets 1072; a click at 1072 is still refused, one at 1073 is accepted.
  button.time().set(game_clock_after(kToggleHoldTime));
  button.on().set(0);
  mark_dirty(button.rect());
  kSelectedSlotRow.set(kNoSelectedRow);
}

// A refused click on a latching button skips only the flip: the lock still restarts and the line
// is still selected.
void click_selection_button(const PanelSlotButton& button, bool refused) {
  if (button.latching().get() == 0) {
    show(button, true);
  } else if (!refused) {
    const bool was_on = button.on().get() != 0;
    show(button, !was_on);
    if (was_on) game_call<GameFn::player_ai_control_set>(kAiControlOff);
  }
  // Drawn after the bitmap, which would otherwise cover the label.
  draw_slot_button_label(button);
  button.time().set(game_clock_after(kToggleHoldTime));
  kSelectedSlotRow.set(button.selection().get());
}

}  // namespace

void panel_slot_button_click(std::uint32_t button_address) {
  const PanelSlotButton button(button_address);
  const bool refused = refuses_click(button);
  if (!is_display_slot_button(button))
    click_selection_button(button, refused);
  else if (!refused)
    click_display_slot_button(button);
}

void panel_slot_button_release(std::uint32_t button_address) {
  const PanelSlotButton button(button_address);
  draw_at_corner(button, button.off_bitmap().get());
  draw_slot_button_label(button);
  mark_dirty(button.rect());
  button.time().set(game_clock_after(kToggleHoldTime));
  button.on().set(0);
}

std::uint8_t panel_update_timed_slot_button(std::uint32_t button_address) {
  const PanelSlotButton button(button_address);
  if (button.on().get() == 0) return 0;
  resynchronise(button.time());
  if (!clock_reached_time(button.time().get())) return 0;
  // A latching button leaves here unreleased and stays on until a click flips it.
  if (is_display_slot_button(button))
    open_or_close_group(button);
  else if (button.latching().get() != 0)
    return 0;
  game_call<GameFn::panel_slot_button_release>(button_address);
  return 1;
}
