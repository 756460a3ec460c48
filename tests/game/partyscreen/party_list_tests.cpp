// The party screen's list and slot operations over real lists: a random run
// of every operation keeps the counts, rows and slots consistent; the
// strip's first cell and scroll buttons; the pools' first-row rules; walker
// 5 with its two items; walker sprites, and none where the location is not
// shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <tuple>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/partyscreen/party_screen_state.h"
#include "game/records/sprite_record.h"
#include "game/shell/node_pool.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/partyscreen/party_screen_test.h"
#include "tests/game/support/heap_expectations.h"

namespace {

constexpr std::uint32_t kPanel = 0x00B80000;
constexpr std::uint32_t kStripLeft = 0x00B80100;
constexpr std::uint32_t kStripRight = 0x00B80200;
// Walker names are told apart by address alone: walker id gets kWalkerNames + id, and no text is
// written there by these tests.
constexpr std::uint32_t kWalkerNames = 0x00B90000;

// Fixture with the strip's cell table, four standing places, the walker names and the three
// controls in place, so that the list operations run on real lists and real sprites.
class PartyLists : public PartyScreenTest {
 protected:
  void SetUp() override {
    PartyScreenTest::SetUp();
    // Ten x positions 50 pixels apart, from 71 to 521. The strip test works out its expected
    // positions from this table.
    for (std::uint32_t e = 0; e < 10; ++e) wr32(PartyState::kStripCellX + 4 * e, 71 + 50 * e);
    for (std::uint32_t s = 0; s < Mode1Slot::kCount; ++s) {
      const Mode1Slot slot = PartyState::slot(s);
      // Position and scale differ from slot to slot, so a sprite placed with another slot's values
      // would be noticed. Slot 3 stands at x 280 with scale 0x1C3.
      slot.stand_x().set(100 + 60 * static_cast<std::int32_t>(s));
      slot.stand_y().set(250);
      slot.scale().set(0x1C0 + s);
      slot.walker().set(Mode1Slot::kEmpty);
      slot.leaving_walker().set(Mode1Slot::kEmpty);
    }
    for (std::uint32_t id = 0; id < 8; ++id) wr32(PartyState::kWalkerSpriteNames + 4 * id, kWalkerNames + id);
    PartyState::panel_control.set(kPanel);
    PartyState::strip_left_button.set(kStripLeft);
    PartyState::strip_right_button.set(kStripRight);
    // At a location of this kind a placed walker gets a sprite; one test switches to kind 6, where
    // it gets none.
    set_kind(2);
  }

  // Returns the sprites of the chosen items that carry the shown flag, in list order. The sprite's
  // address is the second word of the list node.
  static std::vector<std::uint32_t> shown_chosen_sprites() {
    std::vector<std::uint32_t> shown;
    for (const std::uint32_t node : list_nodes(PartyState::item_chosen.get()))
      if (Sprite(rd32(node + kListNodeSecond)).has_flag(Sprite::kShown))
        shown.push_back(rd32(node + kListNodeSecond));
    return shown;
  }
};

// Runs 600 random moves and checks the whole state after each one. The moves affect one another,
// since placing or removing walker 5 can also move items, so a fault may show only after a certain
// series of moves.
TEST_F(PartyLists, ARandomRunOfEveryOperationKeepsCountsRowsAndSlotsConsistent) {
  // Both id vectors must stay in ascending order, because the lists are merged, sorted and
  // compared with them. 0x7000, 0x7004 and walker 5 are included so that the moves linked to that
  // walker take part.
  const std::vector<std::int32_t> items = {0x7000, 0x7004, 0x7010, 0x7011, 0x7012, 0x7013,
                                           0x7014, 0x7015, 0x7016, 0x7017, 0x7018, 0x7019};
  const std::vector<std::int32_t> walkers = {1, 2, 3, 4, 5, 6, 7};
  set_pools(items, walkers);
  // The fixed seed repeats the same run, and the step number in the trace says where it failed.
  std::mt19937 random(122);
  for (int step = 0; step < 600; ++step) {
    SCOPED_TRACE(step);
    // The counts and slots are read before the move so that the index passed is a valid one. When
    // the picked move has nothing to work on, the step makes no move but is still checked.
    const std::int32_t items_left = PartyState::item_count.get();
    const std::int32_t chosen = PartyState::chosen_count.get();
    const std::int32_t walkers_left = PartyState::walker_count.get();
    std::vector<std::int32_t> free_slots, taken_slots;
    for (std::int32_t s = 0; s < 4; ++s)
      (PartyState::slot(static_cast<std::uint32_t>(s)).walker().get() == Mode1Slot::kEmpty
           ? free_slots
           : taken_slots)
          .push_back(s);
    // Gives a number from 0 to below - 1. It needs below to be at least 1, which is why the moves
    // test for empty lists first.
    const auto pick = [&random](std::int32_t below) {
      return std::uniform_int_distribution<std::int32_t>(0, below - 1)(random);
    };
    switch (pick(4)) {
      case 0:
        if (items_left > 0) game_call<GameFn::mode1_choose_item>(pick(items_left), std::uint32_t(pick(2)));
        break;
      case 1:
        if (chosen > 0) game_call<GameFn::mode1_unchoose_item>(pick(chosen), std::uint32_t(pick(2)));
        break;
      case 2:
        if (walkers_left > 0 && !free_slots.empty())
          game_call<GameFn::mode1_place_walker>(pick(walkers_left),
                                                free_slots[static_cast<std::size_t>(pick(static_cast<std::int32_t>(free_slots.size())))]);
        break;
      default:
        if (!taken_slots.empty())
          game_call<GameFn::mode1_remove_walker>(
              taken_slots[static_cast<std::size_t>(pick(static_cast<std::int32_t>(taken_slots.size())))]);
    }
    const auto size_of = [](std::uint32_t head) {
      return static_cast<std::int32_t>(list_nodes(head).size());
    };
    ASSERT_EQ(PartyState::item_count.get(), size_of(PartyState::item_pool.get()));
    ASSERT_EQ(PartyState::chosen_count.get(), size_of(PartyState::item_chosen.get()));
    ASSERT_EQ(PartyState::walker_count.get(), size_of(PartyState::walker_pool.get()));
    for (const auto& [first, selected, count] :
         {std::tuple{PartyState::item_first_row.get(), PartyState::item_selected_row.get(),
                     PartyState::item_count.get()},
          std::tuple{PartyState::walker_first_row.get(), PartyState::walker_selected_row.get(),
                     PartyState::walker_count.get()}}) {
      ASSERT_GE(first, 0);
      // Five rows are visible, so with 7 entries the first row is at most 2, and with five or
      // fewer it is 0.
      ASSERT_LE(first, std::max(count - 5, 0));
      ASSERT_GE(selected, -1);
      // For an empty pool this bound and the one above leave -1 as the sole allowed selection.
      ASSERT_LT(selected, count);
    }
    // Every move leaves the strip near its end, because nothing in this run scrolls it. With 12
    // items chosen the first cell is 3, so the strip shows items 3 to 10 and the last one is out
    // of view.
    ASSERT_EQ(PartyState::chosen_first_cell.get(), std::max(PartyState::chosen_count.get() - 9, 0));
    // The strip shows the chosen items of its eight cells, and no other.
    const std::vector<std::uint32_t> chosen_nodes = list_nodes(PartyState::item_chosen.get());
    std::vector<std::uint32_t> in_view;
    for (std::size_t i = 0; i < chosen_nodes.size(); ++i)
      if (static_cast<std::int32_t>(i) >= PartyState::chosen_first_cell.get() &&
          static_cast<std::int32_t>(i) < PartyState::chosen_first_cell.get() + 8)
        in_view.push_back(rd32(chosen_nodes[i] + kListNodeSecond));
    // Equality works in both directions: a visible item that is hidden fails, and so does one left
    // showing outside the strip.
    ASSERT_EQ(shown_chosen_sprites(), in_view);
    for (const std::uint32_t node : list_nodes(PartyState::item_pool.get()))
      ASSERT_FALSE(Sprite(rd32(node + kListNodeSecond)).has_flag(Sprite::kShown));
    // Every object is in exactly one of its two lists; the chosen walkers
    // are exactly those in the slots.
    std::vector<std::int32_t> all_items = ids_in(PartyState::item_pool.get());
    for (const std::int32_t id : ids_in(PartyState::item_chosen.get())) all_items.push_back(id);
    std::sort(all_items.begin(), all_items.end());
    // Comparing the sorted union with the full set catches a lost item as well as one that stands
    // in both lists.
    ASSERT_EQ(all_items, items);
    std::vector<std::int32_t> in_slots, chosen_walkers = ids_in(PartyState::walker_chosen.get());
    for (std::uint32_t s = 0; s < 4; ++s)
      if (PartyState::slot(s).walker().get() != Mode1Slot::kEmpty) {
        in_slots.push_back(PartyState::slot(s).walker().get());
        // A filled slot must own a sprite and an empty one must hold 0, so no slot keeps the
        // address of a sprite after its walker has gone.
        ASSERT_NE(PartyState::slot(s).sprite().get(), 0u);
      } else {
        ASSERT_EQ(PartyState::slot(s).sprite().get(), 0u);
      }
    // Both sides are sorted because the order of the slots need not be the order in which the
    // walkers were chosen.
    std::sort(in_slots.begin(), in_slots.end());
    std::sort(chosen_walkers.begin(), chosen_walkers.end());
    ASSERT_EQ(in_slots, chosen_walkers);
    std::vector<std::int32_t> all_walkers = ids_in(PartyState::walker_pool.get());
    for (const std::int32_t id : chosen_walkers) all_walkers.push_back(id);
    std::sort(all_walkers.begin(), all_walkers.end());
    ASSERT_EQ(all_walkers, walkers);
  }
  expect_no_heap_overruns();
}
// Chooses ten items one after another and checks the strip after each choice, then its final
// picture, then what happens when one item goes back.
TEST_F(PartyLists, TheStripShowsEightCellsAndScrollsOnlyFromTheTenthItem) {
  set_pools({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {});
  struct Step {
    std::int32_t first_cell;
    bool left_inactive, right_inactive;
  };
  // After the first to the tenth choice.
  const std::vector<Step> steps = {{0, true, true},  {0, true, true},  {0, true, true},
                                   {0, true, true},  {0, true, true},  {0, true, true},
                                   {0, true, true},  {0, true, true},  {0, true, false},
                                   {1, false, false}};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i + 1);
    // Index 0 stays valid for all ten choices, since the pool loses one entry each time.
    game_call<GameFn::mode1_choose_item>(0, 1u);
    EXPECT_EQ(PartyState::chosen_first_cell.get(), steps[i].first_cell);
    EXPECT_EQ(UiControl(kStripLeft).has(kControlDisabled), steps[i].left_inactive);
    EXPECT_EQ(UiControl(kStripRight).has(kControlDisabled), steps[i].right_inactive);
    EXPECT_TRUE(UiControl(kStripLeft).has(kControlRedraw));
  }
  // Cells 0 to 3 and 4 to 7 lie on either side of the gap; the first item
  // is out of view.
  std::vector<std::int32_t> xs;
  for (const std::uint32_t node : list_nodes(PartyState::item_chosen.get())) {
    const Sprite sprite(rd32(node + kListNodeSecond));
    // Hidden sprites are entered as -1, so the list shows which items are out of view as well as
    // where the others stand.
    xs.push_back(sprite.has_flag(Sprite::kShown) ? sprite.x().get() : -1);
    if (sprite.has_flag(Sprite::kShown)) {
      EXPECT_EQ(sprite.y().get(), 472);
    }
  }
  // Each x is a table entry plus 26: 71 + 26 = 97 for the first visible item. After 247 comes 347,
  // because the entry 271 is skipped for the gap. Items 0 and 9 are hidden, as cells starting at 1
  // reach item 8.
  EXPECT_EQ(xs, (std::vector<std::int32_t>{-1, 97, 147, 197, 247, 347, 397, 447, 497, -1}));
  // Eight empty cells are drawn each time, at y 424.
  const auto draws = calls_of(GameFn::draw_picture);
  // Ten choices of eight cells make 80 draws. Draw 4 is the fifth cell of the first choice, and
  // its x of 321 is entry 5 of the table, the first one after the gap.
  ASSERT_EQ(draws.size(), 80u);
  EXPECT_EQ(draws[4].arguments[0], 321u);
  EXPECT_EQ(draws[4].arguments[1], 424u);
  EXPECT_EQ(draws[4].arguments[2], kPictures + 13);
  // Taking one in view back brings the first cell back to 0 and hides it.
  game_call<GameFn::mode1_unchoose_item>(1, 1u);
  // Nine items are left, and 9 - 9 = 0.
  EXPECT_EQ(PartyState::chosen_first_cell.get(), 0);
  EXPECT_FALSE(Sprite(rd32(list_nodes(PartyState::item_pool.get()).back() + kListNodeSecond)).has_flag(Sprite::kShown));
}

// The same sizes and rows are set for items and walkers, since both pools must follow the same
// rule when an entry is taken out.
TEST_F(PartyLists, APoolThatLosesAnEntryKeepsItsRowsInsideItsCount) {
  struct Case {
    std::int32_t size, first_row, selected, taken;
    std::int32_t first_after, selected_after;
  };
  // Taking entry 0 of 7 leaves 6, so the first row drops from 2 to 6 - 5 = 1, while selected row 3
  // still exists and stays. With 9 entries, first row 2 remains valid but selected row 8 becomes
  // 7, the new last one. An emptied pool ends with selection -1.
  for (const Case& c : {Case{5, 0, 0, 0, 0, 0}, Case{7, 2, 3, 0, 1, 3}, Case{7, 1, 3, 6, 1, 3},
                        Case{7, 2, 6, 6, 1, 5},  // the selected last entry
                        Case{9, 2, 8, 0, 2, 7}, Case{1, 0, 0, 0, 0, -1}}) {
    SCOPED_TRACE(testing::Message() << c.size << " from row " << c.first_row);
    std::vector<std::int32_t> ids;
    // These ids avoid the items and the walker that move together, so each call takes exactly one
    // entry from its pool.
    for (std::int32_t i = 0; i < c.size; ++i) ids.push_back(0x7100 + i);
    std::vector<std::int32_t> walkers;
    for (std::int32_t i = 0; i < c.size; ++i) walkers.push_back(10 + i);
    // Every case places its walker in slot 0, so the slots are emptied before the next one.
    for (std::uint32_t s = 0; s < 4; ++s) PartyState::slot(s).walker().set(Mode1Slot::kEmpty);
    set_pools(ids, walkers);
    PartyState::item_first_row.set(c.first_row);
    PartyState::item_selected_row.set(c.selected);
    PartyState::walker_first_row.set(c.first_row);
    PartyState::walker_selected_row.set(c.selected);
    game_call<GameFn::mode1_choose_item>(c.taken, 0u);
    game_call<GameFn::mode1_place_walker>(c.taken, 0);
    EXPECT_EQ(PartyState::item_first_row.get(), c.first_after);
    EXPECT_EQ(PartyState::item_selected_row.get(), c.selected_after);
    EXPECT_EQ(PartyState::walker_first_row.get(), c.first_after);
    EXPECT_EQ(PartyState::walker_selected_row.get(), c.selected_after);
    // Moves never touch the drag index, even when the pool empties.
    EXPECT_EQ(PartyState::drag_index.get(), 0);
  }
}

// Walker 5 takes 0x7004 and 0x7000 along when they are in the pool and the player has not moved
// them, and gives them back on leaving. Flag a belongs to 0x7004 and flag b to 0x7000.
TEST_F(PartyLists, WalkerFiveBringsAndReturnsTheWatchedItemsThePlayerDidNotMove) {
  struct Case {
    std::vector<std::int32_t> items;
    std::int32_t moved_a, moved_b;
    std::vector<std::int32_t> chosen_with_walker;
  };
  // With both flags clear both items come, 0x7004 first. A set flag holds back its own item alone,
  // and where neither item is in the pool nothing is chosen.
  for (const Case& c : {Case{{0x7000, 0x7004, 0x7010}, 0, 0, {0x7004, 0x7000}},
                        Case{{0x7000, 0x7004}, 1, 0, {0x7000}},
                        Case{{0x7000, 0x7004}, 0, 1, {0x7004}},
                        Case{{0x7010}, 0, 0, {}}}) {
    SCOPED_TRACE(c.items.size());
    for (std::uint32_t s = 0; s < 4; ++s) PartyState::slot(s).walker().set(Mode1Slot::kEmpty);
    set_pools(c.items, {4, 5});
    PartyState::watched_a_moved.set(c.moved_a);
    PartyState::watched_b_moved.set(c.moved_b);
    // Index 1 is walker 5, as the pool was set to 4 and 5.
    game_call<GameFn::mode1_place_walker>(1, 2);
    EXPECT_EQ(ids_in(PartyState::item_chosen.get()), c.chosen_with_walker);
    // Chosen quietly: the watched flags are as the player left them.
    EXPECT_EQ(PartyState::watched_a_moved.get(), c.moved_a);
    EXPECT_EQ(PartyState::watched_b_moved.get(), c.moved_b);
    game_call<GameFn::mode1_remove_walker>(2);
    // What came with the walker goes back with it, so the chosen list is empty again in all four
    // cases.
    EXPECT_EQ(ids_in(PartyState::item_chosen.get()), std::vector<std::int32_t>{});
    EXPECT_EQ(ids_in(PartyState::walker_pool.get()), (std::vector<std::int32_t>{4, 5}));
  }
  // Moved by the player, a watched item stays where the player put it.
  set_pools({0x7004}, {5});
  PartyState::watched_a_moved.set(0);
  PartyState::watched_b_moved.set(0);
  game_call<GameFn::mode1_place_walker>(0, 0);
  // Taking the item out and choosing it again by these calls marks it as moved by the player,
  // although it ends up in the chosen list where it already was.
  game_call<GameFn::mode1_unchoose_item>(0, 0u);
  game_call<GameFn::mode1_choose_item>(0, 0u);
  EXPECT_EQ(PartyState::watched_a_moved.get(), 1);
  // With the flag now set, removing the walker must leave 0x7004 chosen.
  game_call<GameFn::mode1_remove_walker>(0);
  EXPECT_EQ(ids_in(PartyState::item_chosen.get()), std::vector<std::int32_t>{0x7004});
}

TEST_F(PartyLists, APlacedWalkerStandsInItsSlotAndLeavesWithItsSprite) {
  set_pools({}, {3, 6});
  // Counted after the pools exist and before the walker is placed, so the final comparison covers
  // the blocks that the placing added.
  const std::size_t live_before = live_heap_blocks().size();
  game_call<GameFn::mode1_place_walker>(1, 3);
  const Mode1Slot slot = PartyState::slot(3);
  EXPECT_EQ(slot.walker().get(), 6);
  const Sprite sprite(slot.sprite().get());
  ASSERT_NE(sprite.address(), 0u);
  const auto made = calls_of(GameFn::sprite_create);
  ASSERT_EQ(made.size(), 1u);
  // The name passed to sprite_create is looked up by the walker's id, 6, and not by its index in
  // the pool or its slot.
  EXPECT_EQ(made[0].arguments[1], kWalkerNames + 6);
  EXPECT_EQ(made[0].arguments[2], 1u);
  // The sprite is linked to the walker's object, and its position and scale are those of slot 3:
  // 100 + 60 * 3 = 280, and 0x1C0 + 3.
  EXPECT_EQ(sprite.linked_record().get(), object(6));
  EXPECT_EQ(sprite.x().get(), 280);
  EXPECT_EQ(sprite.y().get(), 250);
  EXPECT_EQ(sprite.scale().get(), 0x1C3);
  EXPECT_EQ(sprite.sequence().get(), 24);
  EXPECT_TRUE(UiControl(kPanel).has(kControlRedrawOnly));
  // A walker that is leaving the slot is returned by its leaving id.
  slot.leaving_walker().set(6);
  slot.walker().set(Mode1Slot::kEmpty);
  game_call<GameFn::mode1_remove_walker>(3);
  EXPECT_EQ(ids_in(PartyState::walker_pool.get()), (std::vector<std::int32_t>{3, 6}));
  EXPECT_EQ(slot.leaving_walker().get(), -1);
  EXPECT_EQ(slot.sprite().get(), 0u);
  // The block count is back where it was, so the sprite and whatever else the placing allocated
  // have been released.
  EXPECT_EQ(live_heap_blocks().size(), live_before);
}

// The slot takes the walker, but sprite_create is not called and the sprite field is not written,
// as the marker value 0x1234 shows.
TEST_F(PartyLists, AtALocationThatIsNotShownAPlacedWalkerGetsNoSprite) {
  set_kind(6);
  set_pools({}, {3});
  PartyState::slot(0).sprite().set(0x1234);
  game_call<GameFn::mode1_place_walker>(0, 0);
  EXPECT_EQ(PartyState::slot(0).walker().get(), 3);
  EXPECT_EQ(PartyState::slot(0).sprite().get(), 0x1234u);
  EXPECT_TRUE(calls_of(GameFn::sprite_create).empty());
}

// With all three control addresses 0 the moves must still change the lists but must not set flags
// on a control.
TEST_F(PartyLists, WithoutAPanelOrStripButtonsTheMovesDrawNothingOfThem) {
  PartyState::panel_control.set(0);
  PartyState::strip_left_button.set(0);
  PartyState::strip_right_button.set(0);
  set_pools({0x7001}, {1});
  // A flag set through a control address of 0 would land near the start of guest memory, so its
  // first 64 bytes are kept and compared after the moves.
  const std::vector<std::uint8_t> low_memory = peek_bytes(0, 64);
  game_call<GameFn::mode1_choose_item>(0, 0u);
  game_call<GameFn::mode1_place_walker>(0, 0);
  EXPECT_EQ(ids_in(PartyState::item_chosen.get()), std::vector<std::int32_t>{0x7001});
  EXPECT_EQ(peek_bytes(0, 64), low_memory);
}

}  // namespace
