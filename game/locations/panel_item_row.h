// The panel's item row: the objects the party carries, as 12-byte
// `PanelItem` entries of an array in guest memory that only ever grows, six
// of them shown in the panel's slots from the first visible index on; the
// held item, whose picture the mouse cursor shows; and the slider item,
// whose presence equips the panel's slider strip with its knob. The row
// lives in the location screen's globals, so that items can be added before
// any screen exists.
#pragma once

#include <cstdint>

#include "game/records/location_screen_state.h"
#include "runtime/machine/guest_record.h"

class PanelItem : public GuestRecord {
 public:
  static constexpr std::uint32_t kBytes = kLocationPanelItemBytes;
  using GuestRecord::GuestRecord;

  // The carried object's id.
  constexpr GuestField<std::uint32_t> id() const { return field<std::uint32_t>(0); }
  // Written as 0 when the entry is made; nothing reads it here.
  constexpr GuestField<std::uint32_t> spare() const { return field<std::uint32_t>(4); }
  // The item's sprite, 0 when none could be made.
  constexpr GuestField<std::uint32_t> sprite() const { return field<std::uint32_t>(8); }
};

// The number of slots, and the number of entries the array grows by.
inline constexpr std::int32_t kVisibleItems = 6;
inline constexpr std::uint32_t kItemRowGrowth = 10;
// The item that opens the location's text list when it is clicked.
inline constexpr std::uint32_t kTextListItem = 0x7001;

// Entry `index` of the row's array.
PanelItem panel_item(std::int32_t index);
std::int32_t panel_item_count();

// Game functions (arguments and results as the guest sees them).

// Appends the item with its sprite, hidden until its slot is drawn, and
// moves the window so that the new item is the last one shown. A full array
// grows by 10 entries; one that cannot grow ends the game.
void panel_add_item(std::uint32_t id);
// Removes the first item with that id: the last item takes its place. The
// window is pulled back to stay full, and the cursor of that item goes.
void panel_remove_item(std::uint32_t id);
// When the cursor shows item `id`, gives the panel mode's cursor back.
void release_item_cursor(std::uint32_t id);
// Marks the six slots for redrawing (nothing while the panel has none).
void panel_slots_mark_redraw();
