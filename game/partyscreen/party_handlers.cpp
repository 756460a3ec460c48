/*
 * Answers presses, pointer moves and drags on the party screen's controls. The handlers work on
 * state held in PartyState, and the event code they return decides whether the event is used up,
 * goes on to other controls or ends the dialog. The arrows share one routine that works on
 * whichever pool column has the focus, and the strip's buttons move its first cell and have the
 * strip drawn anew. The scene control remembers where a press began, and later held events measure
 * the drag from that point.
 */
#include "game/partyscreen/party_handlers.h"

#include <cstdlib>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/partyscreen/party_screen_state.h"
#include "game/records/sprite_record.h"
#include "game/screens/interface_sounds.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int32_t kPointingCursor = 3;
constexpr std::uint32_t kPointingVariant = 1;
constexpr std::int32_t kStandardCursor = -1;
constexpr std::uint32_t kStandardVariant = 0;

// The rows a pool column shows below its first.
constexpr std::int32_t kLastVisibleRow = kPartyPoolRows - 1;
// The same number as kStripCells in party_lists.cpp; if the two differ, the buttons' look and
// their effect no longer agree.
constexpr std::int32_t kStripCellCount = 8;

// The door's menu: a 144-byte dialog record with three entries of the
// game's data.
constexpr std::uint32_t kMenuBytes = 144;
constexpr std::int32_t kMenuX = 0;
constexpr std::int32_t kMenuY = 111;
constexpr std::uint32_t kMenuEntries = 0x561348;
constexpr std::int32_t kMenuEntryCount = 3;
constexpr std::uint32_t kMenuModal = 1;

// The scene control's drag must go this far up or down.
constexpr std::int32_t kLeaveDragRows = 20;

// Holds the guest fields themselves, not their values, so that the same move code reads and writes
// either column's live state.
struct PoolRows {
  GuestField<std::int32_t> first_row;
  GuestField<std::int32_t> selected_row;
  GuestField<std::int32_t> count;
};
constexpr PoolRows kWalkerRows = {PartyState::walker_first_row, PartyState::walker_selected_row,
                                  PartyState::walker_count};
constexpr PoolRows kItemRows = {PartyState::item_first_row, PartyState::item_selected_row,
                                PartyState::item_count};

void click() { play_interface_sound(InterfaceSound::scroll); }

// Answers whether the selection moved.
bool move_up(const PoolRows& rows) {
  const std::int32_t first = rows.first_row.get(), selected = rows.selected_row.get();
  // The selection stands on the top visible row, so the window moves with it: first 2 and selected
  // 2 become 1 and 1. Row 0 is the end.
  if (selected == first && selected >= 1) {
    rows.first_row.set(first - 1);
    rows.selected_row.set(selected - 1);
    return true;
  }
  if (selected > first) {
    rows.selected_row.set(selected - 1);
    return true;
  }
  return false;
}

// Scrolls only from the bottom visible row and otherwise moves the selection inside the window. In
// an empty pool `last` is -1, so a selected row of 0 or -1 stays where it is.
bool move_down(const PoolRows& rows) {
  const std::int32_t first = rows.first_row.get(), selected = rows.selected_row.get();
  const std::int32_t last = rows.count.get() - 1;
  if (selected == first + kLastVisibleRow && selected < last) {
    rows.first_row.set(first + 1);
    rows.selected_row.set(selected + 1);
    return true;
  }
  if (selected < first + kLastVisibleRow && selected < last) {
    rows.selected_row.set(selected + 1);
    return true;
  }
  return false;
}

// Moves the selection of the focused column; an empty item pool hands the
// focus to the walker pool instead.
std::int32_t move_pool_selection(bool (*move)(const PoolRows&)) {
  const bool walkers = PartyState::list_focus.get() == kWalkerPoolFocus;
  if (!walkers && PartyState::item_count.get() == 0) {
    // This press only changes the focus; the next one moves the walker selection.
    PartyState::list_focus.set(kWalkerPoolFocus);
    return kEventConsumed;
  }
  if (move(walkers ? kWalkerRows : kItemRows)) click();
  ask_party_panel_redraw();
  return kEventConsumed;
}

// Does no range check, so callers must make sure that the new first cell is valid. The drawing
// call also brings the two scroll buttons up to date.
void scroll_strip(std::int32_t by) {
  click();
  PartyState::chosen_first_cell.set(PartyState::chosen_first_cell.get() + by);
  game_call<GameFn::mode1_draw_chosen_items>();
}

bool party_sprite_shown(std::uint32_t sprite) {
  return sprite != 0 && (game_call<GameFn::sprite_get_flags>(sprite) & Sprite::kShown) != 0;
}

// Overwrites x and y together; check_leaving_drag then finds kNoPress in the y part.
void forget_scene_press() { PartyState::scene_press.set(kNoPressPoint); }

// The held button over the scene control: with the preset party placed, a
// drag far enough up or down leaves for the destination once no walker
// walks (in view 1 only once the destination is marked).
std::int32_t check_leaving_drag(std::uint32_t mouse) {
  const std::int32_t pressed_y = PartyState::scene_press_y.get();
  if (pressed_y == kNoPress || PartyState::preset_active.get() == 0) return kEventPassesOn;
  if (PartyState::view.get() != 0 && !party_sprite_shown(PartyState::marker_sprite.get()))
    return kEventPassesOn;
  // The distance must exceed 20 in either direction: pressed at y 60, the drag counts from 81 on
  // or from 39 down, but not at 80 or 40.
  if (std::abs(pressed_y - UiEvent(mouse).mouse_y().get()) <= kLeaveDragRows) return kEventPassesOn;
  bool placed = false;
  for (std::uint32_t s = 0; s < Mode1Slot::kCount; ++s) {
    const Mode1Slot slot = PartyState::slot(s);
    if (slot.walker().get() == Mode1Slot::kEmpty) continue;
    const std::uint32_t sprite = slot.sprite().get();
    // Consumes the event without forgetting the press, so a button still held is checked again at
    // its next event and can leave once the walkers stand still.
    if (sprite != 0 && game_call<GameFn::sprite_is_walking>(sprite) != 0) return kEventConsumed;
    placed = true;
  }
  // With all slots empty there is nobody to leave with. A walker without a sprite still counts as
  // placed.
  return placed ? kMode1Confirmed : kEventPassesOn;
}

}  // namespace

std::int32_t mode1_hover_cursor(std::uint32_t, std::uint32_t entry, std::uint32_t) {
  if (UiHandler(entry).caller_value().get() != 0)
    game_call<GameFn::set_cursor_kind>(kPointingCursor, kPointingVariant);
  else
    game_call<GameFn::set_cursor_kind>(kStandardCursor, kStandardVariant);
  return kEventConsumed;
}

std::int32_t mode1_select_up(std::uint32_t, std::uint32_t, std::uint32_t) {
  return move_pool_selection(&move_up);
}

std::int32_t mode1_select_down(std::uint32_t, std::uint32_t, std::uint32_t) {
  return move_pool_selection(&move_down);
}

std::int32_t mode1_strip_scroll_left(std::uint32_t, std::uint32_t, std::uint32_t) {
  if (PartyState::chosen_first_cell.get() >= 1) scroll_strip(-1);
  return kEventPassesOn;
}

std::int32_t mode1_strip_scroll_right(std::uint32_t, std::uint32_t, std::uint32_t) {
  // With 10 chosen items and first cell 1, 10 - 8 = 2 is more than 1 and the strip moves to 2;
  // there it stops, with the last item in the last cell.
  if (PartyState::chosen_count.get() - kStripCellCount > PartyState::chosen_first_cell.get())
    scroll_strip(1);
  return kEventPassesOn;
}

std::int32_t mode1_scene_pointer(std::uint32_t, std::uint32_t entry, std::uint32_t mouse) {
  switch (UiHandler(entry).kind().get()) {
    case kEnterHandler:
      // Entering and leaving both drop the press point, so a drag counts only if it was pressed
      // over this control and has stayed on it since.
      forget_scene_press();
      game_call<GameFn::set_cursor_kind>(kPointingCursor, kPointingVariant);
      return kEventPassesOn;
    case kLeaveHandler:
      forget_scene_press();
      game_call<GameFn::set_cursor_kind>(kStandardCursor, kStandardVariant);
      return kEventPassesOn;
    case kMouseEventHandler: {
      const UiEvent event(mouse);
      // Packs x into the low half and y into the high half: x 50, y 60 gives 0x003C0032. The mask
      // keeps the sign bits of a negative x out of y.
      PartyState::scene_press.set((static_cast<std::uint32_t>(event.mouse_x().get()) & 0xFFFF) |
                                  (static_cast<std::uint32_t>(event.mouse_y().get()) << 16));
      return kEventPassesOn;
    }
    case kMouseHeldHandler:
      return check_leaving_drag(mouse);
    default:
      return kEventConsumed;
  }
}

// Runs the menu while the door stands open. The menu is closed and its block released before the
// door closes, whatever was chosen.
std::int32_t mode1_menu_click(std::uint32_t, std::uint32_t, std::uint32_t) {
  game_call<GameFn::mode1_door_open>();
  const std::uint32_t menu = party_screen_block(GameFn::mode1_menu_click, kMenuBytes);
  game_call<GameFn::open_menu_dialog>(menu, kMenuX, kMenuY, kMenuEntries, kMenuEntryCount);
  std::int32_t result = game_call<GameFn::run_modal_dialog>(menu, kMenuModal);
  game_call<GameFn::mem_release>(game_call<GameFn::close_menu_dialog>(menu, 0u));
  // Closing the menu without a choice must not reach the screen's own dialog as a close, so it is
  // turned into a consumed event.
  if (result == kEventClose) result = kEventConsumed;
  game_call<GameFn::mode1_door_close>();
  if (result == kEventConsumed) return kEventConsumed;
  // A chosen entry ends the screen, so the pointing cursor set on entering the door is put back
  // here.
  game_call<GameFn::set_cursor_kind>(kStandardCursor, kStandardVariant);
  return result;
}

std::int32_t mode1_swallow_clicks(std::uint32_t, std::uint32_t, std::uint32_t) {
  return party_sprite_shown(PartyState::gate_sprite.get()) ? kEventConsumed : kEventPassesOn;
}
