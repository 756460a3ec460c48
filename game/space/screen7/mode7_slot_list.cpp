/*
 * Handles clicks on the seven rows of the slot list and on its up, down and activate buttons. The
 * rows are a window on a list that may be longer: first_shown is the list position of the top row,
 * while kSelectedSlotRow counts within the window. Up and down scroll the window as far as it goes
 * and only then move the selection. Activating acts on the slot that the selected row holds.
 */
#include "game/binding/game_function.h"
#include "game/space/screen7/mode7_panel_controls.h"
#include "game/space/screen7/mode7_screen_access.h"

namespace {

constexpr std::uint32_t kSlotView = 4;
constexpr std::uint32_t kFirstSlotRow = 30;
constexpr std::int32_t kSlotRows = 7;
constexpr std::int32_t kNoSlotRow = -1;

// Data of the game's executable.
constexpr std::uint32_t kSlotRunFormat = 0x4F94D8;

constexpr std::int32_t kSlotOffEffect = 15;
constexpr std::int32_t kSlotRunEffect = 14;

// Row 0 is element 30 of view 4 and row 6 is element 36.
PanelSlotButton slot_row(std::int32_t row) {
  return PanelSlotButton(mode7_item(kSlotView, kFirstSlotRow + static_cast<std::uint32_t>(row)));
}

// Only the selected row lit, then the rows refilled from the list.
void relight_rows() {
  for (std::int32_t row = 0; row < kSlotRows; ++row) slot_row(row).on().set(0);
  const std::int32_t selected = kSelectedSlotRow.get();
  // With no row selected the value is -1, and the range test leaves all rows dark.
  if (selected >= 0 && selected < kSlotRows) slot_row(selected).on().set(1);
  game_call<GameFn::display_slots_fill>();
}

void run_slot(const PanelSlotButton& row, const DisplaySlot& slot) {
  if (slot.kind().get() == DisplaySlot::kEntry) {
    game_call<GameFn::debug_printf>(kSlotRunFormat, row.label().get());
    // Control is switched on before the entry runs, and ai_on is written after it, so it ends at 1
    // whatever the run left there. A group slot is only marked or unmarked, and a slot of another
    // kind does nothing.
    game_call<GameFn::player_ai_control_set>(1);
    const ShipRecord player = mode7_player();
    game_call<GameFn::ai_run_menu_entry>(player.ai_program().get(), slot.key().get());
    player.ai_on().set(1);
  } else if (slot.kind().get() == DisplaySlot::kGroup) {
    if (slot.open().get() != 0)
      game_call<GameFn::display_slot_unmark>(slot.address());
    else
      game_call<GameFn::display_slot_mark>(slot.address());
  }
}

}  // namespace

void mode7_slot_row_click(std::uint32_t item) {
  std::int32_t found = kNoSlotRow;
  // Redraws the clicked row and the rows that were lit; rows that were dark and stay dark are
  // skipped by the continue.
  for (std::int32_t row = 0; row < kSlotRows; ++row) {
    const PanelSlotButton button = slot_row(row);
    if (button.address() == item) {
      found = row;
      button.on().set(1);
    } else if (button.on().get() != 0) {
      button.on().set(0);
    } else {
      continue;
    }
    game_call<GameFn::panel_draw_frame_element>(button.address());
  }
  // An item that is none of the seven rows changes neither the selection nor the control, though
  // lit rows have gone dark by now.
  if (found == kNoSlotRow) return;
  game_call<GameFn::player_ai_control_set>(0);
  kSelectedSlotRow.set(found);
}

void mode7_slot_up_button(std::uint32_t) {
  // From first_shown 2, two clicks scroll to the top, and later ones move the selection up to row
  // 0. A selection of -1 becomes 0 here.
  if (DisplaySlotState::first_shown.get() > 0)
    DisplaySlotState::first_shown.set(DisplaySlotState::first_shown.get() - 1);
  else if (kSelectedSlotRow.get() > 0)
    kSelectedSlotRow.set(kSelectedSlotRow.get() - 1);
  else
    kSelectedSlotRow.set(0);
  relight_rows();
}

void mode7_slot_down_button(std::uint32_t) {
  const auto entries =
      static_cast<std::int32_t>(game_call<GameFn::list_length>(DisplaySlotState::visible.get()));
  // With 10 entries scrolling stops at first_shown 3, since 3 + 7 is not below 10. Later clicks
  // move the selection down as far as row 6.
  if (DisplaySlotState::first_shown.get() + kSlotRows < entries)
    DisplaySlotState::first_shown.set(DisplaySlotState::first_shown.get() + 1);
  else if (kSelectedSlotRow.get() < kSlotRows - 1)
    kSelectedSlotRow.set(kSelectedSlotRow.get() + 1);
  relight_rows();
}

void mode7_slot_activate_button(std::uint32_t item) {
  // Three cases end with computer control off and nothing run: no row selected, this button not
  // on, or a selected row that holds no slot. Only the second plays the off effect.
  const std::int32_t selected = kSelectedSlotRow.get();
  if (selected == kNoSlotRow) {
    game_call<GameFn::player_ai_control_set>(0);
    return;
  }
  if (PanelSlotButton(item).on().get() == 0) {
    game_call<GameFn::player_ai_control_set>(0);
    game_call<GameFn::sound_play_effect>(kSlotOffEffect, 0);
    return;
  }
  game_call<GameFn::sound_play_effect>(kSlotRunEffect, 0);
  const PanelSlotButton row = slot_row(selected);
  const std::uint32_t slot = row.display_slot().get();
  if (slot == 0) {
    game_call<GameFn::player_ai_control_set>(0);
    return;
  }
  run_slot(row, DisplaySlot(slot));
}
