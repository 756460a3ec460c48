/*
 * Moves items and walkers between their pools and the chosen lists, and draws the strip of chosen
 * items. Each move keeps three things in step: the lists, the counts with their scroll rows, and
 * the sprites. Placing or removing one particular walker also moves two watched items, unless a
 * move that was not quiet has touched them before. The item moves redraw the strip at once, while
 * the pool columns are only asked to redraw.
 */
#include "game/partyscreen/party_lists.h"

#include <algorithm>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/partyscreen/party_screen_state.h"
#include "game/records/sprite_record.h"
#include "game/screens/screen_sprites.h"
#include "game/shell/list_walk.h"
#include "game/shell/memory.h"
#include "game/shell/node_pool.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"

namespace {

constexpr std::int32_t kStripCells = 8;
// The chosen list's first cell trails its count by this much.
constexpr std::int32_t kStripLead = 9;
constexpr std::int32_t kStripY = 424;
// Serves both as the lower edge of the dirty area and as the y at which the item sprites are
// placed.
constexpr std::int32_t kStripBottom = 472;
constexpr std::int32_t kStripSpriteDx = 26;
// Cells 0 to 3 and 4 to 7 lie on either side of a gap of one edge.
constexpr std::int32_t kStripGapCell = 4;
constexpr std::uint32_t kEmptyCellPicture = 13;
constexpr std::uint32_t kWalkerSpriteFlag = 1;

std::int32_t object_id_of(std::uint32_t object) { return rds32(object + kObjectId); }
// A list node carries the object as its data and, as its second value, the sprite that belongs to
// it, or 0.
std::uint32_t node_sprite(std::uint32_t node) { return rd32(node + kListNodeSecond); }

// Moves the node of `object`, with its sprite, from one list to the end of
// the other.
void move_listed_object(GuestField<std::uint32_t> from, GuestField<std::uint32_t> to,
                        std::uint32_t object) {
  // Copies the node before the old one is removed, so object and sprite stay paired. The object
  // must be in `from`. Both heads are stored back because the list calls answer the new head, and
  // a node address taken before the move must not be used after it.
  const std::uint32_t copy = game_call<GameFn::list_new_from_pair>(
      game_call<GameFn::list_find>(from.get(), object));
  to.set(game_call<GameFn::list_concat>(to.get(), copy));
  from.set(game_call<GameFn::list_remove>(from.get(), object));
}

// After a pool lost an entry: its rows stay inside the new count.
void keep_pool_rows(GuestField<std::int32_t> first_row, GuestField<std::int32_t> selected_row,
                    std::int32_t count) {
  // When the window would reach past the end, it slides back, but not below row 0. An emptied pool
  // leaves the selected row at -1.
  if (first_row.get() + kPartyPoolRows - 1 >= count) first_row.set(std::max(count - kPartyPoolRows, 0));
  if (selected_row.get() >= count) selected_row.set(count - 1);
}

// The flags are only ever set here. Once one is 1, placing or removing the bearer leaves that item
// alone.
void note_watched_move(std::int32_t id) {
  if (id == kWatchedItemA) PartyState::watched_a_moved.set(1);
  if (id == kWatchedItemB) PartyState::watched_b_moved.set(1);
}

// The chosen count goes to `count`; the strip's first cell follows it.
void set_chosen_count(std::int32_t count) {
  // Up to 9 items the first cell is 0, and 10 items give 1. Each change of the count overrides the
  // position the scroll buttons had set.
  PartyState::chosen_count.set(count);
  PartyState::chosen_first_cell.set(std::max(count - kStripLead, 0));
}

void hide_item_sprite(std::uint32_t sprite) {
  if (sprite != 0) game_call<GameFn::sprite_hide>(sprite);
}

// A scroll button ignores presses while it cannot scroll; both are drawn.
void set_scroll_button(GuestField<std::uint32_t> button, bool inactive) {
  if (button.get() == 0) return;
  const UiControl control(button.get());
  if (inactive)
    control.add_flags(kControlDisabled);
  else
    control.clear_flags(kControlDisabled);
  control.add_flags(kControlRedraw);
}

// Finds the first object with this id and passes its index to `move`. It returns straight after,
// because `move` changes the list being walked. Answers 1 after a move and 0 when the id is not
// listed.
template <typename Move>
std::uint32_t move_by_id(std::uint32_t list, std::int32_t id, Move move) {
  std::int32_t index = 0;
  for (std::uint32_t node = list; node != 0; node = rd32(node + kListNodeNext), ++index) {
    if (object_id_of(rd32(node + kListNodeData)) != id) continue;
    move(index);
    return 1;
  }
  return 0;
}

// The walker's id indexes a table of 4-byte name addresses, so id 3 reads at byte 12. When no
// block can be had, the slot's sprite field stays as it was.
void make_walker_sprite(Mode1Slot slot, std::uint32_t object) {
  const std::uint32_t block =
      game_call<GameFn::mem_alloc_2>(Sprite::kBytes, kNoSourceFile, kNoSourceLine);
  if (block == 0) return;
  const std::int32_t id = object_id_of(object);
  const std::uint32_t sprite = game_call<GameFn::sprite_create>(
      block, rd32(PartyState::kWalkerSpriteNames + 4 * static_cast<std::uint32_t>(id)),
      kWalkerSpriteFlag);
  slot.sprite().set(sprite);
  game_call<GameFn::sprite_set_script_value>(sprite, object);
  game_call<GameFn::sprite_set_position>(sprite, slot.stand_x().get(), slot.stand_y().get());
  game_call<GameFn::sprite_set_scale>(sprite, slot.scale().get());
  game_call<GameFn::sprite_set_sequence>(sprite, kWalkerStandingSequence);
}

}  // namespace

// `n` counts from 0 in the whole pool, not from the first visible row, and must name an existing
// entry. The item goes to the end of the chosen list.
void mode1_choose_item(std::int32_t n, std::uint32_t quiet) {
  const std::int32_t count = PartyState::item_count.get() - 1;
  PartyState::item_count.set(count);
  set_chosen_count(PartyState::chosen_count.get() + 1);
  const std::uint32_t object =
      rd32(game_call<GameFn::list_nth>(PartyState::item_pool.get(), n) + kListNodeData);
  if (quiet == 0) note_watched_move(object_id_of(object));
  move_listed_object(PartyState::item_pool, PartyState::item_chosen, object);
  keep_pool_rows(PartyState::item_first_row, PartyState::item_selected_row, count);
  ask_party_panel_redraw();
  game_call<GameFn::mode1_draw_chosen_items>();
}

// The counterpart of mode1_choose_item. The pool only grows, so its rows need no correction.
void mode1_unchoose_item(std::int32_t n, std::uint32_t quiet) {
  set_chosen_count(PartyState::chosen_count.get() - 1);
  PartyState::item_count.set(PartyState::item_count.get() + 1);
  const std::uint32_t node = game_call<GameFn::list_nth>(PartyState::item_chosen.get(), n);
  const std::uint32_t object = rd32(node + kListNodeData);
  if (quiet == 0) note_watched_move(object_id_of(object));
  // Must come before the move: afterwards the strip no longer walks over this item and would leave
  // its sprite on the screen.
  hide_item_sprite(node_sprite(node));
  move_listed_object(PartyState::item_chosen, PartyState::item_pool, object);
  ask_party_panel_redraw();
  game_call<GameFn::mode1_draw_chosen_items>();
}

std::uint32_t mode1_choose_item_by_id(std::int32_t id) {
  return move_by_id(PartyState::item_pool.get(), id, [](std::int32_t index) {
    // Moves quietly, so that an item which came along with a walker does not count as moved by
    // hand and can go back with it.
    game_call<GameFn::mode1_choose_item>(index, 1u);
  });
}

std::uint32_t mode1_unchoose_item_by_id(std::int32_t id) {
  return move_by_id(PartyState::item_chosen.get(), id, [](std::int32_t index) {
    game_call<GameFn::mode1_unchoose_item>(index, 1u);
  });
}

// The slot should be empty: its walker number is overwritten, and a former walker would stay in
// the chosen list.
void mode1_place_walker(std::int32_t n, std::int32_t s) {
  const std::int32_t count = PartyState::walker_count.get() - 1;
  PartyState::walker_count.set(count);
  const std::uint32_t object =
      rd32(game_call<GameFn::list_nth>(PartyState::walker_pool.get(), n) + kListNodeData);
  move_listed_object(PartyState::walker_pool, PartyState::walker_chosen, object);
  keep_pool_rows(PartyState::walker_first_row, PartyState::walker_selected_row, count);
  const Mode1Slot slot = PartyState::slot(static_cast<std::uint32_t>(s));
  const std::int32_t id = object_id_of(object);
  slot.walker().set(id);
  // A location of the unseen kind places the walker without a sprite, so code that uses slots must
  // accept a sprite of 0.
  if (party_location_kind() != kUnseenKind) make_walker_sprite(slot, object);
  if (id == kItemBearerWalker) {
    // Each item is tested by itself, so moving one by hand does not stop the other from coming
    // along. An item no longer in the pool is simply not found.
    if (PartyState::watched_a_moved.get() == 0)
      game_call<GameFn::mode1_choose_item_by_id>(kWatchedItemA);
    if (PartyState::watched_b_moved.get() == 0)
      game_call<GameFn::mode1_choose_item_by_id>(kWatchedItemB);
  }
  ask_party_panel_redraw();
}

void mode1_remove_walker(std::int32_t s) {
  PartyState::walker_count.set(PartyState::walker_count.get() + 1);
  const Mode1Slot slot = PartyState::slot(static_cast<std::uint32_t>(s));
  // A walker on its way out has already been taken from the slot's walker field; its id is then in
  // leaving_walker.
  const std::int32_t id =
      slot.walker().get() != Mode1Slot::kEmpty ? slot.walker().get() : slot.leaving_walker().get();
  const std::uint32_t object = first_listed(
      PartyState::walker_chosen.get(), [id](std::uint32_t o) { return object_id_of(o) == id; });
  move_listed_object(PartyState::walker_chosen, PartyState::walker_pool, object);
  slot.leaving_walker().set(Mode1Slot::kEmpty);
  slot.walker().set(Mode1Slot::kEmpty);
  // The field is cleared right after the deletion, so that nothing reaches the deleted sprite
  // through the slot.
  delete_screen_sprite(slot.sprite().get());
  slot.sprite().set(0);
  if (id == kItemBearerWalker) {
    if (PartyState::watched_a_moved.get() == 0)
      game_call<GameFn::mode1_unchoose_item_by_id>(kWatchedItemA);
    if (PartyState::watched_b_moved.get() == 0)
      game_call<GameFn::mode1_unchoose_item_by_id>(kWatchedItemB);
  }
  ask_party_panel_redraw();
}

// Walks the chosen list once in three stretches: items before the first cell are hidden, the next
// eight are placed and shown, and the rest are hidden.
void mode1_draw_chosen_items() {
  const std::int32_t first_cell = PartyState::chosen_first_cell.get();
  std::uint32_t node = PartyState::item_chosen.get();
  for (std::int32_t i = 0; i < first_cell && node != 0; ++i, node = rd32(node + kListNodeNext))
    hide_item_sprite(node_sprite(node));
  for (std::int32_t cell = 0; cell < kStripCells; ++cell) {
    // Ten edges bound the eight cells. Cell 3 runs from edge 3 to 4 and cell 4 from edge 5 to 6;
    // the stretch between edges 4 and 5 is the gap.
    const std::uint32_t edge = static_cast<std::uint32_t>(cell < kStripGapCell ? cell : cell + 1);
    const std::int32_t left = rds32(PartyState::kStripCellX + 4 * edge);
    const std::int32_t right = rds32(PartyState::kStripCellX + 4 * (edge + 1));
    game_call<GameFn::draw_picture>(
        left, kStripY, game_call<GameFn::get_bundle_item>(PartyState::bundle.get(), kEmptyCellPicture));
    game_call<GameFn::mark_rect_dirty>(left, kStripY, right, kStripBottom);
    // Past the end of the list the loop goes on, so that the remaining cells are still painted
    // empty over what they showed before.
    if (node == 0) continue;
    if (const std::uint32_t sprite = node_sprite(node); sprite != 0) {
      game_call<GameFn::sprite_set_position>(sprite, left + kStripSpriteDx, kStripBottom);
      game_call<GameFn::sprite_show>(sprite);
    }
    node = rd32(node + kListNodeNext);
  }
  for (; node != 0; node = rd32(node + kListNodeNext)) hide_item_sprite(node_sprite(node));
  set_scroll_button(PartyState::strip_left_button, first_cell == 0);
  // The exact opposite of the test in mode1_strip_scroll_right: 10 items with first cell 2 give 0,
  // and the button is inactive.
  set_scroll_button(PartyState::strip_right_button,
                    PartyState::chosen_count.get() - kStripCells - first_cell <= 0);
}
