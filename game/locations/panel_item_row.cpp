#include "game/locations/panel_item_row.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/interface/numbered_texts.h"
#include "game/records/ui_control.h"
#include "game/records/cursor_shape_state.h"
#include "game/locations/location_panel.h"
#include "game/records/sprite_record.h"
#include "game/shell/memory.h"
#include "game/shell/out_of_memory.h"
#include "runtime/machine/guest_memory.h"

namespace {

// The dialog-loop mode that brings the layout up to date without a pass.
constexpr std::uint32_t kItemRowLayoutUpdate = 3;

// A block from `mem_alloc_2`, 0 when none can be had: the controls and
// sprites of the row are left out then.
std::uint32_t new_item_row_block(std::uint32_t bytes) {
  return game_call<GameFn::mem_alloc_2>(bytes, kNoSourceFile, kNoSourceLine);
}

void release_slider_strip() {
  if (const std::uint32_t strip = kLocationSliderStrip.get(); strip != 0)
    game_call<GameFn::mem_release>(game_call<GameFn::destroy_control>(strip));
}

std::uint32_t new_slider_strip() {
  return create_slider_strip(new_item_row_block(UiControl::kBytes), kLocationScreenRoot.get());
}

// Room for 10 more entries; the held item keeps pointing at its item.
void grow_item_array() {
  const std::uint32_t count = kLocationPanelItemCount.get();
  const std::uint32_t old = kLocationPanelItems.get();
  const std::uint64_t bytes = (std::uint64_t{count} + kItemRowGrowth) * PanelItem::kBytes;
  const std::uint32_t array =
      bytes > UINT32_MAX ? 0
                         : game_call<GameFn::mem_alloc_3>(static_cast<std::uint32_t>(bytes),
                                                          kNoSourceFile, kNoSourceLine);
  if (array == 0) fail_out_of_memory(GameFn::panel_add_item, bytes);
  if (count != 0) game_call<GameFn::memcpy>(array, old, count * PanelItem::kBytes);
  kLocationPanelItemCapacity.set(kLocationPanelItemCapacity.get() + kItemRowGrowth);
  if (const std::uint32_t held = kLocationHeldItem.get(); held != 0)
    kLocationHeldItem.set(array + (held - old) / PanelItem::kBytes * PanelItem::kBytes);
  if (old != 0) game_call<GameFn::mem_release>(old);
  kLocationPanelItems.set(array);
}

// The slider item arrived while the panel shows a plain strip: the strip is
// made again with the slider's handlers and its knob.
void activate_slider_strip() {
  if (kLocationSliderStrip.get() == 0 || kLocationSliderKnob.get() != 0) return;
  release_slider_strip();
  const std::uint32_t strip = new_slider_strip();
  kLocationSliderStrip.set(strip);
  if (strip != 0) activate_slider(strip, new_item_row_block);
}

// The slider item went: the panel's strip is made again plain, brought into
// the layout and covered with its picture. Without a panel there is no strip
// to replace.
void deactivate_slider_strip() {
  kLocationSliderKnob.set(0);
  if (kLocationSliderStrip.get() == 0) return;
  release_slider_strip();
  const std::uint32_t strip = new_slider_strip();
  kLocationSliderStrip.set(strip);
  if (strip == 0) return;
  game_call<GameFn::run_modal_dialog>(strip, kItemRowLayoutUpdate);
  cover_slider_strip(strip);
}

// The item's sprite from the file its numbered text names; none without
// memory for its block or without that text.
std::uint32_t new_item_sprite(std::uint32_t id) {
  const std::uint32_t block = new_item_row_block(Sprite::kBytes);
  if (block == 0) return 0;
  const std::uint32_t name = numbered_file_name(static_cast<std::int32_t>(id));
  if (name == 0) {
    game_call<GameFn::mem_release>(block);
    return 0;
  }
  return game_call<GameFn::sprite_create>(block, name, 0u);
}

// Deletes the sprite; its block comes back to be released.
void release_item_sprite(std::uint32_t sprite) {
  game_call<GameFn::mem_release>(game_call<GameFn::sprite_delete>(sprite, 0u));
}

}  // namespace

PanelItem panel_item(std::int32_t index) {
  return PanelItem(kLocationPanelItems.get() + static_cast<std::uint32_t>(index) * PanelItem::kBytes);
}

std::int32_t panel_item_count() { return static_cast<std::int32_t>(kLocationPanelItemCount.get()); }

void panel_add_item(std::uint32_t id) {
  const std::int32_t count = panel_item_count();
  if (count >= static_cast<std::int32_t>(kLocationPanelItemCapacity.get())) grow_item_array();
  if (id == kSliderItem) activate_slider_strip();

  const PanelItem item = panel_item(count);
  item.id().set(id);
  item.spare().set(0);
  const std::uint32_t sprite = new_item_sprite(id);
  item.sprite().set(sprite);
  // Shown once its slot is drawn.
  if (sprite != 0) game_call<GameFn::sprite_hide>(sprite);

  kLocationFirstVisibleItem.set(std::max(0, count - (kVisibleItems - 1)));
  kLocationPanelItemCount.set(static_cast<std::uint32_t>(count) + 1);
  game_call<GameFn::panel_slots_mark_redraw>();
}

void panel_remove_item(std::uint32_t id) {
  const std::int32_t count = panel_item_count();
  for (std::int32_t i = 0; i < count; ++i) {
    const PanelItem item = panel_item(i);
    if (item.id().get() != id) continue;
    if (const std::uint32_t sprite = item.sprite().get(); sprite != 0) release_item_sprite(sprite);
    const PanelItem last = panel_item(count - 1);
    item.id().set(last.id().get());
    item.spare().set(last.spare().get());
    item.sprite().set(last.sprite().get());
    kLocationPanelItemCount.set(static_cast<std::uint32_t>(count) - 1);
    if (kLocationHeldItem.get() == item.address())
      kLocationHeldItem.set(0);
    else if (kLocationHeldItem.get() == last.address())
      kLocationHeldItem.set(item.address());
    if (id == kSliderItem) deactivate_slider_strip();
    break;
  }
  const std::int32_t left = panel_item_count();
  if (left < kLocationFirstVisibleItem.get() + kVisibleItems)
    kLocationFirstVisibleItem.set(std::max(0, left - kVisibleItems));
  game_call<GameFn::panel_slots_mark_redraw>();
  game_call<GameFn::release_item_cursor>(id);
}

void release_item_cursor(std::uint32_t id) {
  if (CursorShapeState::cursor_object_id.get() != static_cast<std::int32_t>(id)) return;
  CursorShapeState::cursor_object_id.set(-1);
  game_call<GameFn::set_cursor_kind>(static_cast<std::int32_t>(kLocationPanelMode.get()), 0u);
}

void panel_slots_mark_redraw() {
  if (rd32(kLocationItemSlots) == 0) return;
  for (std::uint32_t i = 0; i < kLocationItemSlotCount; ++i)
    if (const std::uint32_t slot = rd32(kLocationItemSlots + 4 * i); slot != 0)
      UiControl(slot).add_flags(kControlRedraw);
}
