/*
 * Keeps a two-level list of groups and their entries and shows seven lines of it on the panel.
 * Adding, removing, opening and closing end in `display_slots_rebuild`, which flattens the groups
 * and the entries of open groups into the visible list; `display_slots_fill` then copies the
 * window starting at `first_shown` into the line items. Slots belong to the groups' lists: the
 * visible list holds the same addresses and does not free them. Entries go to the current group,
 * so a group has to be added first.
 */
#include "game/space/scene/display_slots.h"

#include "game/binding/game_function.h"
#include "game/shell/list_walk.h"
#include "game/shell/memory.h"
#include "game/shell/node_pool.h"
#include "game/shell/own_debug_line.h"
#include "game/space/scene/display_view.h"

namespace {

constexpr std::uint32_t kShownLines = 7;
constexpr std::uint32_t kFirstLineElement = 30;
constexpr std::int32_t kGroupSelection = -1;
constexpr std::int32_t kNoSelectedLine = -1;
constexpr std::uint32_t kEntryLineMode = 1;
constexpr std::uint32_t kGroupLineMode = 0;
constexpr std::uint32_t kClearedLineMode = 0xFFFFFFFF;

// Pictures of the mode-7 screen: off, on.
struct LinePictures {
  std::uint32_t off, on;
};
constexpr LinePictures kOpenGroupPictures{108, 107};
constexpr LinePictures kClosedGroupPictures{110, 109};
constexpr LinePictures kEntryPictures{112, 111};

// Source lines that the allocations and releases name.
constexpr std::uint32_t kNoGroupLine = 301;
constexpr std::uint32_t kSlotEntryAllocLine = 305;
constexpr std::uint32_t kSlotEntryFreeLine = 357;
constexpr std::uint32_t kGroupAllocLine = 378;
constexpr std::uint32_t kGroupFreeLine = 427;
constexpr std::uint32_t kOddKindLine = 552;

PanelSlotButton line_item(std::uint32_t line) {
  return PanelSlotButton(display_view_item(kFirstLineElement + line));
}

// The list functions run inside the game, so they need the guest address of the release function,
// not a host pointer.
std::uint32_t free_callback() { return guest_address_of(GameFn::mem_free); }

// A zeroed slot of `kind` showing `key`; 0 with a debug line when none can
// be had.
std::uint32_t new_slot(std::int32_t kind, std::uint32_t key, std::uint32_t line) {
  const std::uint32_t slot =
      game_call<GameFn::mem_alloc>(DisplaySlot::kBytes, kNoAllocationKind, kNoSourceFile, line);
  if (slot == 0) {
    debug_line_of_own_format("display slots, line %d: no memory for a slot\n", line);
    return 0;
  }
  DisplaySlot(slot).kind().set(kind);
  DisplaySlot(slot).key().set(key);
  return slot;
}

void set_pictures(const PanelSlotButton& item, const LinePictures& pictures) {
  item.off_bitmap().set(mode7_picture(pictures.off));
  item.on_bitmap().set(mode7_picture(pictures.on));
}

// Mode and selection keep what the line showed before.
void show_empty(const PanelSlotButton& item) {
  set_pictures(item, kEntryPictures);
  item.label().set(0);
  item.display_slot().set(0);
}

void show_slot(const PanelSlotButton& item, std::uint32_t line, const DisplaySlot& slot) {
  if (slot.kind().get() == DisplaySlot::kEntry) {
    item.mode().set(kEntryLineMode);
    set_pictures(item, kEntryPictures);
    item.selection().set(static_cast<std::int32_t>(line));
  } else if (slot.kind().get() == DisplaySlot::kGroup) {
    item.mode().set(kGroupLineMode);
    set_pictures(item, slot.open().get() != 0 ? kOpenGroupPictures : kClosedGroupPictures);
    item.selection().set(kGroupSelection);
  } else {
    debug_line_of_own_format("display slots, line %d: a slot of kind %d\n", kOddKindLine,
                             slot.kind().get());
    show_empty(item);
    return;
  }
  const DisplaySlotSource source(slot.key().get());
  // The key is the address of the source record. A source with a count of 0 or less blanks the
  // line, but the mode and selection set above remain.
  if (source.count().get() <= 0) {
    show_empty(item);
    return;
  }
  item.label().set(source.text());
  item.display_slot().set(slot.address());
}

// The first entry showing `key`, groups and their entries in order, and its
// group; both 0 when none shows it.
struct EntryPlace {
  std::uint32_t group = 0, entry = 0;
};

EntryPlace find_entry_place(std::uint32_t key) {
  EntryPlace place;
  first_listed(DisplaySlotState::groups.get(), [key, &place](std::uint32_t group) {
    // Each group searched overwrites `entry`, so a miss leaves 0 there and the outer walk goes on;
    // the first hit stops both.
    place.entry = first_listed(DisplaySlot(group).entries().get(), [key](std::uint32_t entry) {
      return DisplaySlot(entry).key().get() == key;
    });
    place.group = place.entry != 0 ? group : 0;
    return place.entry != 0;
  });
  return place;
}

void set_open(std::uint32_t slot, bool open) {
  // The slot's key picks the group, not the slot itself; an entry's slot changes nothing unless a
  // group shares its key.
  const std::uint32_t group =
      game_call<GameFn::display_slot_find_group>(DisplaySlot(slot).key().get());
  if (group == 0) return;
  DisplaySlot(group).open().set(open ? 1 : 0);
  // Closing shortens the visible list, so the window returns to the top. With 20 slots, the window
  // at 12 and 15 entries closed, 5 slots would remain and all seven lines would be blank.
  if (!open) DisplaySlotState::first_shown.set(0);
  game_call<GameFn::display_slots_rebuild>();
}

}  // namespace

void display_slot_add(std::uint32_t key) {
  const std::uint32_t group = DisplaySlotState::current_group.get();
  if (group == 0) {
    debug_line_of_own_format("display slots, line %d: an entry without a group\n", kNoGroupLine);
    return;
  }
  const std::uint32_t entry = new_slot(DisplaySlot::kEntry, key, kSlotEntryAllocLine);
  if (entry == 0) return;
  const DisplaySlot owner(group);
  owner.entries().set(game_call<GameFn::list_append>(owner.entries().get(), entry));
  game_call<GameFn::display_slots_rebuild>();
}

void display_slot_remove(std::uint32_t key) {
  if (DisplaySlotState::groups.get() == 0) return;
  const EntryPlace place = find_entry_place(key);
  // Only the first match goes; a second entry with the same key stays.
  if (place.entry != 0) {
    const DisplaySlot group(place.group);
    group.entries().set(game_call<GameFn::list_remove>(group.entries().get(), place.entry));
    game_call<GameFn::mem_free>(place.entry, kNoSourceFile, kSlotEntryFreeLine);
  }
  // The visible list still names the freed entry until this rebuild, so nothing may read it in
  // between.
  game_call<GameFn::display_slots_rebuild>();
}

void display_slot_add_group(std::uint32_t key) {
  const std::uint32_t group = new_slot(DisplaySlot::kGroup, key, kGroupAllocLine);
  if (group == 0) return;
  DisplaySlotState::groups.set(
      game_call<GameFn::list_append>(DisplaySlotState::groups.get(), group));
  // The newest group becomes the one that receives entries.
  DisplaySlotState::current_group.set(group);
  game_call<GameFn::display_slots_rebuild>();
}

void display_slot_remove_group(std::int32_t id) {
  if (DisplaySlotState::groups.get() == 0) return;
  const std::uint32_t group = game_call<GameFn::display_slot_find_group_by_id>(id);
  if (group != 0) {
    DisplaySlotState::groups.set(
        game_call<GameFn::list_remove>(DisplaySlotState::groups.get(), group));
    // The entries go first, because their list is reached through the group.
    game_call<GameFn::list_destroy>(DisplaySlot(group).entries().get(), free_callback());
    game_call<GameFn::mem_free>(group, kNoSourceFile, kGroupFreeLine);
  }
  // Only addresses are compared, as the group is already freed. When the current group went, the
  // last one left takes new entries.
  if (group == DisplaySlotState::current_group.get())
    DisplaySlotState::current_group.set(last_listed(DisplaySlotState::groups.get()));
  game_call<GameFn::display_slots_rebuild>();
}

void display_slot_mark(std::uint32_t slot) { set_open(slot, true); }

void display_slot_unmark(std::uint32_t slot) { set_open(slot, false); }

void display_slots_rebuild() {
  // No callback is passed, because the slots still belong to their groups.
  game_call<GameFn::list_destroy>(DisplaySlotState::visible.get(), 0u);
  DisplaySlotState::visible.set(0);
  const auto show = [](std::uint32_t slot) {
    DisplaySlotState::visible.set(
        game_call<GameFn::list_append>(DisplaySlotState::visible.get(), slot));
  };
  // An open group with 3 entries followed by a closed one with 5 gives 1 + 3 + 1 = 5 visible
  // slots, which leaves two of the seven lines empty.
  for_each_listed(DisplaySlotState::groups.get(), [&show](std::uint32_t group) {
    show(group);
    if (DisplaySlot(group).open().get() != 0)
      for_each_listed(DisplaySlot(group).entries().get(), show);
  });
  game_call<GameFn::display_slots_fill>();
}

void display_slots_fill() {
  // The line items are brought up to date even while the view is hidden; only the drawing depends
  // on it.
  const bool shown = display_view_shown();
  std::uint32_t on_line = 0;
  for (std::uint32_t line = 0; line < kShownLines; ++line) {
    const PanelSlotButton item = line_item(line);
    const std::uint32_t node = game_call<GameFn::list_nth>(
        DisplaySlotState::visible.get(),
        DisplaySlotState::first_shown.get() + static_cast<std::int32_t>(line));
    if (node != 0)
      show_slot(item, line, DisplaySlot(rd32(node + kListNodeData)));
    else
      show_empty(item);
    if (shown) game_call<GameFn::panel_draw_frame_element>(item.address());
    if (item.on().get() != 0) on_line = item.address();
  }
  // The last line that is on is drawn again after the others, so that its neighbours do not cover
  // it.
  if (shown && on_line != 0) game_call<GameFn::panel_draw_frame_element>(on_line);
}

void display_slots_clear() {
  // The lines are reset ahead of the test for groups, so they are cleared even when there are
  // none.
  for (std::uint32_t line = 0; line < kShownLines; ++line) {
    const PanelSlotButton item = line_item(line);
    item.time().set(0);
    item.selection().set(kGroupSelection);
    item.on().set(0);
    item.display_slot().set(0);
    item.label().set(0);
    item.mode().set(kClearedLineMode);
  }
  if (DisplaySlotState::groups.get() == 0) return;
  for_each_listed(DisplaySlotState::groups.get(), [](std::uint32_t address) {
    const DisplaySlot group(address);
    group.kind().set(0);
    group.open().set(0);
    // Entry lists are freed before the group list, whose callback frees the groups that hold them.
    game_call<GameFn::list_destroy>(group.entries().get(), free_callback());
    group.entries().set(0);
  });
  game_call<GameFn::list_destroy>(DisplaySlotState::groups.get(), free_callback());
  game_call<GameFn::list_destroy>(DisplaySlotState::visible.get(), 0u);
  kSelectedSlotRow.set(kNoSelectedLine);
  // Left as it was, the current group would let `display_slot_add` write into a freed slot.
  DisplaySlotState::current_group.set(0);
  DisplaySlotState::groups.set(0);
  DisplaySlotState::visible.set(0);
  DisplaySlotState::first_shown.set(0);
}

std::uint32_t display_slot_find_group(std::uint32_t key) {
  return first_listed(DisplaySlotState::groups.get(),
                      [key](std::uint32_t group) { return DisplaySlot(group).key().get() == key; });
}

std::uint32_t display_slot_find_group_by_id(std::int32_t id) {
  return first_listed(DisplaySlotState::groups.get(), [id](std::uint32_t group) {
    // Follows each group's key to its source record, so a source must outlive the group that shows
    // it.
    return DisplaySlotSource(DisplaySlot(group).key().get()).id().get() == id;
  });
}

std::uint32_t display_slot_find_entry(std::uint32_t key) { return find_entry_place(key).entry; }
