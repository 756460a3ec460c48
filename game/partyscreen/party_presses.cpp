/*
 * Turns presses on the two pools, the slots and the strip into moves between the lists. A single
 * press records its source, index and pointer position in PartyState; a second one soon after on
 * the same source makes the move at once. While a press is recorded, the drag handler gives the
 * pointer the object's picture once it has moved far enough, and on release picks the move from
 * the source and the place of the drop. Lists can change between press and release, so the
 * recorded index is checked again before it is used.
 */
#include "game/partyscreen/party_presses.h"

#include <cstdlib>
#include <optional>

#include "game/binding/game_function.h"
#include "game/interface/numbered_texts.h"
#include "game/debug/monitor_support.h"
#include "game/records/ui_control.h"
#include "game/partyscreen/party_screen_state.h"
#include "game/pictures/sprite_globals.h"
#include "game/records/sprite_record.h"
#include "game/records/game_clock.h"
#include "game/screens/interface_sounds.h"
#include "game/shell/memory.h"
#include "game/shell/node_pool.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

// A second press on the same source within this many clock units is a
// double press.
constexpr std::int32_t kDoublePressUnits = 125;
// The pointer's picture is made once it is further than this from the press.
constexpr std::int32_t kDragThreshold = 15;

// A table of text addresses indexed by object id, 4 bytes each.
constexpr std::uint32_t kVoiceNames = 0x56125C;
constexpr std::uint32_t kVoiceNameFormat = 0x4F734F;
constexpr std::uint32_t kWalkerVoiceBytes = 80;
constexpr std::uint32_t kVoiceToEnd = 1;

constexpr std::int32_t kStripHalfCells = 4;
// The strip's edge table holds five edges for each half, so the second half starts at edge 5 and
// the gap lies between edges 4 and 5.
constexpr std::uint32_t kStripSecondHalf = 5;
constexpr std::int32_t kNoCell = -1;

// Passed as `quiet`, so that a move of a watched item is noted.
constexpr std::uint32_t kMovedByPlayer = 0;
constexpr std::int32_t kDropCursor = -1;
constexpr std::uint32_t kPlainPicture = 0;
constexpr std::int32_t kSlotAreaWidth = 50;
constexpr std::int32_t kSlotAreaHeight = 145;
constexpr std::int32_t kPicturedFrame = 1;

std::int32_t press_pointer_x(std::uint32_t mouse) { return UiEvent(mouse).mouse_x().get(); }
std::int32_t press_pointer_y(std::uint32_t mouse) { return UiEvent(mouse).mouse_y().get(); }

// Only the time is compared, not the row: two quick presses on different rows of one pool also
// count, and the second row is the one acted on. With the last press at 1000, a press at 1124 is
// double and one at 1125 is not. The unsigned subtraction keeps the difference right when the
// clock wraps.
bool is_double_press(GuestField<std::int32_t> last_press) {
  return static_cast<std::int32_t>(game_clock() - static_cast<std::uint32_t>(last_press.get())) <
         kDoublePressUnits;
}

// What the index means depends on the source: a position in the whole list for the pools, the slot
// number for a slot, and the visible cell for the strip, to which users add chosen_first_cell. The
// time goes to the source's own field, so presses on different sources do not pair up.
void record_party_press(PressSource source, std::int32_t index, std::uint32_t mouse,
                        GuestField<std::int32_t> last_press) {
  PartyState::drag_source.set(static_cast<std::uint8_t>(source));
  PartyState::drag_index.set(index);
  PartyState::drag_start_x.set(static_cast<std::int16_t>(press_pointer_x(mouse)));
  PartyState::drag_start_y.set(static_cast<std::int16_t>(press_pointer_y(mouse)));
  PartyState::drag_picture_made.set(0);
  last_press.set(static_cast<std::int32_t>(game_clock()));
}

std::int32_t row_of(std::uint32_t entry) {
  return static_cast<std::int32_t>(UiHandler(entry).caller_value().get());
}

// A walker on its way out still holds its slot, so both fields must be empty before another may be
// placed there.
bool slot_is_free(std::uint32_t s) {
  const Mode1Slot slot = PartyState::slot(s);
  return slot.walker().get() == Mode1Slot::kEmpty &&
         slot.leaving_walker().get() == Mode1Slot::kEmpty;
}

std::optional<std::int32_t> first_free_party_slot() {
  for (std::uint32_t s = 0; s < Mode1Slot::kCount; ++s)
    if (slot_is_free(s)) return static_cast<std::int32_t>(s);
  return std::nullopt;
}

// n must name an existing entry: the node is read without a test for 0.
std::uint32_t object_of(GuestField<std::uint32_t> list, std::int32_t n) {
  return rd32(game_call<GameFn::list_nth>(list.get(), n) + kListNodeData);
}

std::int32_t pool_object_id(std::uint32_t object) { return rds32(object + kObjectId); }

// A double press on a walker of the pool: its voice, then it walks in to
// the first free slot.
void send_walker_in(std::int32_t index) {
  // The slot is looked for first, so with no slot free neither the voice nor the move happens.
  const std::optional<std::int32_t> slot = first_free_party_slot();
  if (!slot) return;
  // The id is read before the walker is placed, because placing takes the entry out of the pool
  // and the index then names another one or none.
  const auto id =
      static_cast<std::uint32_t>(pool_object_id(object_of(PartyState::walker_pool, index)));
  const GuestFrame voice(kWalkerVoiceBytes);
  format_into(voice.address(), kWalkerVoiceBytes, kVoiceNameFormat, {rd32(kVoiceNames + 4 * id)});
  game_call<GameFn::play_sound_and_wait>(voice.address(), kVoiceToEnd);
  // Placing must come before the walk, which works on the slot's walker.
  game_call<GameFn::mode1_place_walker>(index, *slot);
  game_call<GameFn::mode1_walk_slot>(*slot, 1u);
}

std::int32_t strip_edge(std::uint32_t i) { return rds32(PartyState::kStripCellX + 4 * i); }

// The strip cell under x: 0 to 3 left of the gap, 4 to 7 right of it.
std::int32_t strip_cell_at(std::int32_t x) {
  // Each cell includes its left edge and excludes its right one: x on edge 2 gives cell 2, and x
  // on edge 6 gives cell 5. An x in the gap or outside the strip leaves kNoCell.
  std::int32_t cell = kNoCell;
  for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(kStripHalfCells); ++i) {
    if (strip_edge(i) <= x && x < strip_edge(i + 1)) cell = static_cast<std::int32_t>(i);
  }
  for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(kStripHalfCells); ++j) {
    if (strip_edge(kStripSecondHalf + j) <= x && x < strip_edge(kStripSecondHalf + j + 1))
      cell = kStripHalfCells + static_cast<std::int32_t>(j);
  }
  return cell;
}

PressSource pressed_source() { return static_cast<PressSource>(PartyState::drag_source.get()); }

// Whether the recorded press still names an entry of its source (a double
// press in between may have moved it away).
bool press_names_an_entry() {
  const std::int32_t index = PartyState::drag_index.get();
  if (index < 0) return false;
  switch (pressed_source()) {
    case PressSource::walker_pool:
      return index < PartyState::walker_count.get();
    case PressSource::item_pool:
      return index < PartyState::item_count.get();
    case PressSource::slot:
      return index < static_cast<std::int32_t>(Mode1Slot::kCount) &&
             PartyState::slot(static_cast<std::uint32_t>(index)).walker().get() !=
                 Mode1Slot::kEmpty;
    case PressSource::strip:
      // The recorded cell counts from the first visible one: cell 3 with first cell 8 is entry 11,
      // which exists only when more than 11 items are chosen.
      return index + PartyState::chosen_first_cell.get() < PartyState::chosen_count.get();
  }
  // Reached only when the stored source byte matches none of the four sources.
  return false;
}

// Call this only after press_names_an_entry has answered true, since the list lookups need a valid
// index. A slot stores the object id itself, while the other sources go through their list's node
// to the object.
std::int32_t pressed_object_id() {
  const std::int32_t index = PartyState::drag_index.get();
  switch (pressed_source()) {
    case PressSource::walker_pool:
      return pool_object_id(object_of(PartyState::walker_pool, index));
    case PressSource::item_pool:
      return pool_object_id(object_of(PartyState::item_pool, index));
    case PressSource::slot:
      return PartyState::slot(static_cast<std::uint32_t>(index)).walker().get();
    case PressSource::strip:
      break;
  }
  return pool_object_id(
      object_of(PartyState::item_chosen, index + PartyState::chosen_first_cell.get()));
}

// The pointer takes the pressed object's picture (none when no block can be
// had or no numbered text names the object's file: the drag goes on
// without it).
void show_pressed_picture() {
  const std::int32_t id = pressed_object_id();
  const std::uint32_t block =
      game_call<GameFn::mem_alloc_2>(Sprite::kBytes, kNoSourceFile, kNoSourceLine);
  std::uint32_t sprite = 0;
  if (block != 0) {
    if (const std::uint32_t name = numbered_file_name(id); name != 0)
      sprite = game_call<GameFn::sprite_create>(block, name, kPlainPicture);
    else
      game_call<GameFn::mem_release>(block);
  }
  game_call<GameFn::scene_update>(kSpriteModuleContext, kPicturedFrame);
  game_call<GameFn::cursor_from_sprite_frame>(sprite, id);
  // The sprite serves only to make the pointer's picture, so it is deleted and its block released
  // at once. When it is 0 there is nothing left to free: the block was never had or has already
  // been released.
  if (sprite != 0) game_call<GameFn::mem_release>(game_call<GameFn::sprite_delete>(sprite, 0u));
}

void follow_held_pointer(std::uint32_t mouse) {
  if (PartyState::drag_start_x.get() == kNoPress || PartyState::drag_picture_made.get() == 1 ||
      PartyState::view.get() != 0)
    return;
  // Movement along one axis is enough: from a start at x 100, a pointer at 115 is still a press
  // and one at 116 begins the drag.
  if (std::abs(PartyState::drag_start_x.get() - press_pointer_x(mouse)) <= kDragThreshold &&
      std::abs(PartyState::drag_start_y.get() - press_pointer_y(mouse)) <= kDragThreshold)
    return;
  if (press_names_an_entry()) show_pressed_picture();
  // Set even when the press no longer names an entry, so that the attempt is made once per press
  // and not on each later event.
  PartyState::drag_picture_made.set(1);
}

std::optional<std::uint32_t> slot_under(std::int32_t x, std::int32_t y) {
  for (std::uint32_t s = 0; s < Mode1Slot::kCount; ++s) {
    const Mode1Slot slot = PartyState::slot(s);
    const std::int32_t left = slot.area_x().get(), top = slot.area_y().get();
    // The borders do not count: an area with its left at 100 takes x from 101 to 149.
    if (left < x && x < left + kSlotAreaWidth && top < y && y < top + kSlotAreaHeight) return s;
  }
  return std::nullopt;
}

// A drop on slot s: a pool walker stands in it, or in the first free slot
// when it is taken; anything else is consumed with no effect. Answers
// whether the drop was consumed.
bool drop_on_slot(std::uint32_t s) {
  // Answering true stops the search, so the drop is not tried against the pools or the strip as
  // well.
  if (pressed_source() != PressSource::walker_pool) return true;
  const std::optional<std::int32_t> free =
      slot_is_free(s) ? std::optional<std::int32_t>(static_cast<std::int32_t>(s))
                      : first_free_party_slot();
  // With no slot free the drop is handed on, but neither the pools nor the strip act on a walker
  // from the pool, so it stays where it was.
  if (!free) return false;
  // Unlike a double press, a drop plays no voice and starts no walk: the walker is just placed.
  game_call<GameFn::mode1_place_walker>(PartyState::drag_index.get(), *free);
  return true;
}

// The drop may land anywhere in the shared pools area, because the source alone decides which pool
// the object returns to. Objects that came from a pool stay there.
void drop_on_pools() {
  const std::int32_t index = PartyState::drag_index.get();
  if (pressed_source() == PressSource::slot &&
      PartyState::slot(static_cast<std::uint32_t>(index)).walker().get() != Mode1Slot::kEmpty)
    game_call<GameFn::mode1_remove_walker>(index);
  if (pressed_source() == PressSource::strip)
    game_call<GameFn::mode1_unchoose_item>(index + PartyState::chosen_first_cell.get(),
                                           kMovedByPlayer);
}

bool strictly_inside(const UiControl& control, std::int32_t x, std::int32_t y) {
  return control.left().get() < x && x < control.right().get() && control.top().get() < y &&
         y < control.bottom().get();
}

void drop_pressed_object(std::uint32_t mouse) {
  // The pointer gets its usual look back first, whether or not the drop has an effect.
  game_call<GameFn::cursor_from_sprite_frame>(0u, kDropCursor);
  const std::int32_t x = press_pointer_x(mouse), y = press_pointer_y(mouse);
  if (press_names_an_entry()) {
    bool consumed = false;
    // The targets are tried in the order slots, pools, strip, and the first to consume the drop
    // ends the search.
    if (const std::optional<std::uint32_t> s = slot_under(x, y)) consumed = drop_on_slot(*s);
    if (!consumed && kPartyPoolsArea.x0 < x && x < kPartyPoolsArea.x1 && kPartyPoolsArea.y0 < y &&
        y < kPartyPoolsArea.y1) {
      consumed = true;
      drop_on_pools();
    }
    if (!consumed && strictly_inside(UiControl(PartyState::strip_control.get()), x, y) &&
        pressed_source() == PressSource::item_pool)
      game_call<GameFn::mode1_choose_item>(PartyState::drag_index.get(), kMovedByPlayer);
  }
  // The press is forgotten after each release, even one without effect; otherwise the drag handler
  // would go on acting on it.
  PartyState::drag_start.set(kNoPressPoint);
  PartyState::drag_index.set(kNoPress);
}

}  // namespace

std::int32_t mode1_item_pool_press(std::uint32_t, std::uint32_t entry, std::uint32_t mouse) {
  const std::int32_t row = row_of(entry);
  const std::int32_t count = PartyState::item_count.get();
  if (row >= count) return kEventPassesOn;
  play_interface_sound(InterfaceSound::list_press);
  PartyState::list_focus.set(kItemPoolFocus);
  // The entry's row counts from the top of the visible part; adding the first row makes it a
  // position in the whole pool.
  const std::int32_t index = row + PartyState::item_first_row.get();
  if (is_double_press(PartyState::item_pool_click)) {
    if (count != 0) game_call<GameFn::mode1_choose_item>(index, kMovedByPlayer);
    // Clearing the time keeps a quick third press from being measured against the first one.
    PartyState::item_pool_click.set(kNoPress);
    return kEventConsumed;
  }
  if (index < count) PartyState::item_selected_row.set(index);
  ask_party_panel_redraw();
  record_party_press(PressSource::item_pool, index, mouse, PartyState::item_pool_click);
  return kEventPassesOn;
}

std::int32_t mode1_walker_pool_press(std::uint32_t, std::uint32_t entry, std::uint32_t mouse) {
  const std::int32_t row = row_of(entry);
  const std::int32_t count = PartyState::walker_count.get();
  if (row >= count) return kEventPassesOn;
  play_interface_sound(InterfaceSound::list_press);
  PartyState::list_focus.set(kWalkerPoolFocus);
  const std::int32_t index = row + PartyState::walker_first_row.get();
  if (is_double_press(PartyState::walker_pool_click)) {
    // This may do nothing when the slots are taken; the press time is cleared all the same.
    if (count != 0) send_walker_in(index);
    PartyState::walker_pool_click.set(kNoPress);
    return kEventPassesOn;
  }
  if (index < count) PartyState::walker_selected_row.set(index);
  ask_party_panel_redraw();
  record_party_press(PressSource::walker_pool, index, mouse, PartyState::walker_pool_click);
  return kEventPassesOn;
}

std::int32_t mode1_press_selection(std::uint32_t control, std::uint32_t, std::uint32_t mouse) {
  const std::int32_t focus = PartyState::list_focus.get();
  if (focus == kWalkerPoolFocus) {
    // The pool handlers expect a visible row and add the first row again, so it is subtracted
    // here: selection 6 with first row 4 is passed as row 2 and becomes index 6 again. Two calls
    // in quick succession therefore act as a double press.
    const PartyHandlerEntry row(static_cast<std::uint32_t>(PartyState::walker_selected_row.get() -
                                                           PartyState::walker_first_row.get()));
    return game_call<GameFn::mode1_walker_pool_press>(control, row.address(), mouse);
  }
  if (focus == kItemPoolFocus) {
    const PartyHandlerEntry row(static_cast<std::uint32_t>(PartyState::item_selected_row.get() -
                                                           PartyState::item_first_row.get()));
    return game_call<GameFn::mode1_item_pool_press>(control, row.address(), mouse);
  }
  return kEventConsumed;
}

std::int32_t mode1_slot_press(std::uint32_t, std::uint32_t entry, std::uint32_t mouse) {
  const std::int32_t s = row_of(entry);
  const Mode1Slot slot = PartyState::slot(static_cast<std::uint32_t>(s));
  // A slot whose walker is already leaving has this field empty, so it takes no further presses.
  if (slot.walker().get() == Mode1Slot::kEmpty) return kEventPassesOn;
  if (is_double_press(PartyState::slot_click)) {
    const std::uint32_t sprite = slot.sprite().get();
    // A walker still on the move cannot be sent out; the double press is then used up without
    // effect.
    if (sprite != 0 && game_call<GameFn::sprite_is_walking>(sprite) == 0) {
      game_call<GameFn::mode1_walk_slot>(s, 0u);
      // The id moves to leaving_walker before walker is cleared, as it is copied from there. The
      // slot then stays taken for slot_is_free while the walker goes out.
      slot.leaving_walker().set(slot.walker().get());
      slot.walker().set(Mode1Slot::kEmpty);
    }
    PartyState::slot_click.set(kNoPress);
    return kEventPassesOn;
  }
  record_party_press(PressSource::slot, s, mouse, PartyState::slot_click);
  return kEventPassesOn;
}

std::int32_t mode1_chosen_item_press(std::uint32_t, std::uint32_t, std::uint32_t mouse) {
  // The cell comes from the pointer's x alone; the handler entry is not used.
  const std::int32_t cell = strip_cell_at(press_pointer_x(mouse));
  if (cell == kNoCell || cell >= PartyState::chosen_count.get()) return kEventPassesOn;
  play_interface_sound(InterfaceSound::list_press);
  if (is_double_press(PartyState::strip_click)) {
    game_call<GameFn::mode1_unchoose_item>(cell + PartyState::chosen_first_cell.get(),
                                           kMovedByPlayer);
    PartyState::strip_click.set(kNoPress);
    return kEventPassesOn;
  }
  record_party_press(PressSource::strip, cell, mouse, PartyState::strip_click);
  return kEventPassesOn;
}

std::int32_t mode1_drag_handler(std::uint32_t, std::uint32_t entry, std::uint32_t mouse) {
  // Without a recorded press, both pointer movement and release are passed over.
  if (PartyState::drag_index.get() == kNoPress) return kEventPassesOn;
  if (UiHandler(entry).kind().get() == kReleaseHandler)
    drop_pressed_object(mouse);
  else
    follow_held_pointer(mouse);
  return kEventPassesOn;
}
