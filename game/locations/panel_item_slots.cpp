#include "game/locations/panel_item_slots.h"

#include "game/binding/game_function.h"
#include "game/interface/buttons.h"
#include "game/records/ui_control.h"
#include "game/locations/location_screen_redraw.h"
#include "game/records/location_screen_state.h"
#include "game/locations/panel_item_row.h"
#include "game/locations/sprite_cursor.h"
#include "game/locations/view_clicks.h"
#include "game/records/sprite_record.h"
#include "game/shell/menu_control_parts.h"
#include "game/records/location_record.h"
#include "game/location_objects/object_actions.h"
#include "game/location_objects/object_sprites.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The slot's background picture in the panel pictures.
constexpr std::uint32_t kItemSlotPicture = 12;
// The scroll buttons sound the interface click.
constexpr std::uint32_t kItemRowScrollSound = kOptionClick;
// The dialog-loop mode that repaints the frame's saved backgrounds.
constexpr std::uint32_t kItemRowRepaint = 7;
// The text list of the location opens with this flags word.
constexpr std::uint32_t kItemTextListFlags = 0x8000;
constexpr std::int32_t kNoTool = -1;

bool sprite_shown(std::uint32_t sprite) {
  return (game_call<GameFn::sprite_get_flags>(sprite) & Sprite::kShown) != 0;
}

// An item whose sprite could not be made counts as shown unless it is held.
bool item_shown(const PanelItem& item) {
  const std::uint32_t sprite = item.sprite().get();
  return sprite != 0 ? sprite_shown(sprite) : item.address() != kLocationHeldItem.get();
}

void move_window_by(std::int32_t step) {
  play_menu_click(kItemRowScrollSound);
  kLocationFirstVisibleItem.set(kLocationFirstVisibleItem.get() + step);
  game_call<GameFn::panel_slots_mark_redraw>();
}

// A button going inactive under the pointer never sees the pointer leave, so
// the cursor it pushed on entering is popped here.
void set_button_enabled(std::uint32_t button, bool enabled) {
  if (button == 0) return;
  const UiControl control(button);
  if (enabled) {
    control.clear_flags(kControlDisabled);
    control.add_flags(kControlRedraw);
    return;
  }
  if (!control.has(kControlDisabled)) game_call<GameFn::push_pop_cursor>(kCursorPop);
  control.add_flags(kControlDisabled | kControlRedraw);
}

// Acts on the item's object with the panel mode, as a click on the object in
// the view would.
void act_on_item(const PanelItem& item) {
  const std::uint32_t object = game_call<GameFn::object_resolve>(item.id().get());
  if (object != 0) game_call<GameFn::handle_view_click>(0u, 0u, object);
}

// The item becomes the held item and the cursor shows it; an item held
// before is shown in its slot again.
void take_item(const PanelItem& item) {
  const std::int32_t first = kLocationFirstVisibleItem.get();
  for (std::int32_t i = first; i < first + kVisibleItems && i < panel_item_count(); ++i) {
    const std::uint32_t sprite = panel_item(i).sprite().get();
    if (sprite != 0 && !sprite_shown(sprite)) game_call<GameFn::sprite_show>(sprite);
  }
  const std::uint32_t sprite = item.sprite().get();
  if (sprite != 0) game_call<GameFn::sprite_hide>(sprite);
  game_call<GameFn::run_modal_dialog>(kScreenRoot, kItemRowRepaint);
  kLocationHeldItem.set(item.address());
  game_call<GameFn::cursor_from_sprite_frame>(sprite, item.id().get());
  kLocationPanelMode.set(kUseMode);
  game_call<GameFn::draw_mode_buttons>(0u, 0u, 0u);
  wr32(current_location() + kLocationSecondActorRecord,
       game_call<GameFn::object_resolve>(item.id().get()));
}

void press_on_item(const PanelItem& item) {
  if (!item_shown(item)) {
    put_item_back(item);
    return;
  }
  const bool holding = kLocationHeldItem.get() != 0;
  const std::int8_t mode = kLocationPanelMode.get();
  if (!holding && mode == kLookMode) {
    if (item.id().get() == kTextListItem)
      game_call<GameFn::run_text_list_window>(rds32(current_location() + kLocationNumber),
                                              kItemTextListFlags);
    else
      act_on_item(item);
  } else if (holding && (mode == kLookMode || mode == kUseMode)) {
    act_on_item(item);
  } else {
    take_item(item);
  }
}

// A release on the held item: the player character acts on the item's
// object with the use action at the pointer.
void release_on_item(const PanelItem& item, const UiEvent& event) {
  if (item_shown(item)) return;
  const std::uint32_t location = current_location();
  const std::uint32_t object = game_call<GameFn::object_resolve>(item.id().get());
  const std::int32_t character = kLocationPlayerCharacter.get();
  wr32(location + kLocationActor, static_cast<std::uint32_t>(character));
  wr32(location + kLocationActorRecord,
       game_call<GameFn::object_resolve>(static_cast<std::uint32_t>(character)));
  game_call<GameFn::object_do_action>(object, std::uint32_t{kActOnObject}, character, kNoTool,
                                      event.mouse_x().get(), event.mouse_y().get());
}

}  // namespace

void put_item_back(const PanelItem& item) {
  if (const std::uint32_t sprite = item.sprite().get(); sprite != 0)
    game_call<GameFn::sprite_show>(sprite);
  restore_normal_cursor();
  kLocationHeldItem.set(0);
}

std::int32_t item_row_scroll_back(std::uint32_t, std::uint32_t, std::uint32_t) {
  if (kLocationFirstVisibleItem.get() > 0) move_window_by(-1);
  return kEventConsumed;
}

std::int32_t item_row_scroll_forward(std::uint32_t, std::uint32_t, std::uint32_t) {
  if (static_cast<std::uint32_t>(kLocationFirstVisibleItem.get() + kVisibleItems) <
      kLocationPanelItemCount.get())
    move_window_by(1);
  return kEventConsumed;
}

std::int32_t draw_item_slot(std::uint32_t control, std::uint32_t entry, std::uint32_t) {
  const UiControl slot(control);
  const auto number = static_cast<std::int32_t>(UiHandler(entry).caller_value().get());
  const std::int32_t first = kLocationFirstVisibleItem.get();
  for (std::int32_t i = 0; i < panel_item_count(); ++i) {
    const PanelItem item = panel_item(i);
    const std::uint32_t sprite = item.sprite().get();
    if (i < first || i >= first + kVisibleItems) {
      if (sprite != 0) game_call<GameFn::sprite_hide>(sprite);
      continue;
    }
    if (i - first != number) continue;
    draw_panel_picture(slot.left().get(), slot.top().get(), kItemSlotPicture);
    if (sprite == 0) continue;
    const std::int32_t left = slot.left().get();
    game_call<GameFn::sprite_set_position>(sprite, left + (slot.right().get() - left) / 2,
                                           slot.bottom().get() + 1);
    if (item.address() != kLocationHeldItem.get()) game_call<GameFn::sprite_show>(sprite);
    game_call<GameFn::control_set_layer>(
        sprite, static_cast<std::int32_t>(game_call<GameFn::control_get_layer>(control)) - 1);
  }
  set_button_enabled(kLocationItemRowBack.get(), first != 0);
  set_button_enabled(kLocationItemRowForward.get(), first + kVisibleItems + 1 <= panel_item_count());
  draw_panel_picture(slot.left().get(), slot.top().get(), kItemSlotPicture);
  return kEventPassesOn;
}

std::int32_t item_slot_click(std::uint32_t, std::uint32_t entry, std::uint32_t event) {
  // A pending drag of the location view is forgotten: its start point (two
  // 16-bit words, both -1) and the byte that says the drag is shown.
  wr32(kLocationHandlerValue.address(), 0xFFFFFFFFu);
  kLocationHandlerFlag.set(0);
  if (!location_actor_can_act()) return kEventPassesOn;

  const UiHandler handler(entry);
  const std::uint32_t number = handler.caller_value().get();
  if (number >= kLocationItemSlotCount) return kEventConsumed;
  const std::int64_t index =
      std::int64_t{kLocationFirstVisibleItem.get()} + static_cast<std::int32_t>(number);
  if (index < 0 || index >= panel_item_count()) return kEventConsumed;
  const PanelItem item = panel_item(static_cast<std::int32_t>(index));
  switch (handler.kind().get()) {
    case kMouseEventHandler:
      press_on_item(item);
      if (const std::uint32_t slot = rd32(kLocationItemSlots + 4 * number); slot != 0)
        UiControl(slot).add_flags(kControlRedraw);
      break;
    case kReleaseHandler:
      release_on_item(item, UiEvent(event));
      break;
    default:
      break;
  }
  return kEventConsumed;
}
