// The panel's item row over real controls and, where a test builds it, the
// real panel: the array that grows and keeps the held item on its item, the
// window of six, removal by the last entry, the slider strip made again by
// the slider item, the slots' drawing and the row's buttons, the scroll
// actions and the presses and releases on a slot. Sprites, the cursor and
// the location view are faked as their owners promise them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/interface/control_tree.h"
#include "game/records/ui_control.h"
#include "game/records/cursor_shape_state.h"
#include "game/locations/location_panel.h"
#include "game/records/location_screen_state.h"
#include "game/locations/panel_item_row.h"
#include "game/records/sprite_record.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/locations/location_screen_test.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/shell_heap_fakes.h"

namespace {

// Numbered text n, the name of item n's sprite file, lies at kItemNames + n
// (within one run of letters, so that every one is a name); object id n
// resolves to kResolvedObjects + n.
constexpr std::uint32_t kItemNames = 0x00700000;
// Length of the run of letters. Item 200 has its name at 0x007000C8; a number of 0x400 or more
// would point past the letters.
constexpr std::uint32_t kItemNamesSpan = 0x400;
// A base of its own lets an expected argument tell which id was resolved: item 200 gives
// 0x006800C8, which cannot be mistaken for a name or a sprite.
constexpr std::uint32_t kResolvedObjects = 0x00680000;
constexpr std::uint32_t kPlayerCompanion = kControlTestData + 0x7000;
constexpr std::uint32_t kPointerEvent = kControlTestData + 0x7100;
constexpr std::uint32_t kInterfaceSound = 0x00690F00;
constexpr std::uint32_t kSoundVolume = 77;
constexpr std::int32_t kItemLocationNumber = 7;
// Tests speak of items by their offset from this number. Until a removal moves an entry, the item
// at index i has the id 200 + i.
constexpr std::uint32_t kFirstItem = 200;
// An item that no numbered text names: its lookup gives the default text.
constexpr std::uint32_t kUnnamedItem = 900;
// The row has to recognise this address as meaning that no text was found, and then makes no
// sprite from it.
constexpr std::uint32_t kDefaultText = 0x4F1189;

// The row's state lives in guest memory, while the sprites exist only as heap blocks and as
// entries of `shown_`. The faked show and hide write that map and the faked flag query reads it,
// so code that asks whether a sprite is shown sees the effect of its own earlier calls.
class PanelItemRow : public LocationScreenTest {
 protected:
  void SetUp() override {
    LocationScreenTest::SetUp();
    start_row();
    wr32(0x61092C, kInterfaceSound);
    wr32(kLocation + kLocationNumber, static_cast<std::uint32_t>(kItemLocationNumber));
    // The player character, able to act.
    kLocationPlayerCharacter.set(object_id(0));
    wr32(kLocation + kLocationActorRecord, object(0));
    wr32(object(0) + kObjectCompanion, kPlayerCompanion);
    // The counter must be above the threshold for the character to act; 3 over 1 leaves room for
    // tests to lower it.
    wr8(kPlayerCompanion + kCompanionCounter, 3);
    wr8(kPlayerCompanion + kCompanionThreshold, 1);
    // -1 means the cursor shows no item, so a removal leaves the cursor alone unless a test names
    // an item here.
    CursorShapeState::cursor_object_id.set(-1);

    // Creating a sprite answers the block it was given, so the address stored in the row is the
    // heap block itself and can be looked up with block_size.
    const auto first_argument = [](const RecordedCall& call) { return call.arguments[0]; };
    poke_text(kItemNames, std::string(kItemNamesSpan, 'I'));
    calls_.fake(GameFn::get_numbered_text, 1, [](const RecordedCall& call) {
      return call.arguments[0] == kUnnamedItem ? kDefaultText : kItemNames + call.arguments[0];
    });
    calls_.fake(GameFn::sprite_create, 3, first_argument);
    calls_.fake(GameFn::sprite_delete, 2, first_argument);
    calls_.fake(GameFn::sprite_hide, 1, [this](const RecordedCall& call) {
      shown_[call.arguments[0]] = false;
      return 0u;
    });
    calls_.fake(GameFn::sprite_show, 1, [this](const RecordedCall& call) {
      shown_[call.arguments[0]] = true;
      return call.arguments[0];
    });
    // A sprite the map does not know yet counts as hidden, and asking adds it to the map as
    // hidden.
    calls_.fake(GameFn::sprite_get_flags, 1, [this](const RecordedCall& call) {
      return shown_[call.arguments[0]] ? Sprite::kShown : 0u;
    });
    calls_.fake(GameFn::object_resolve, 1,
                [](const RecordedCall& call) { return kResolvedObjects + call.arguments[0]; });
    calls_.fake(GameFn::get_sound_volume, 0, [](const RecordedCall&) { return kSoundVolume; });
    // This is -2 as an unsigned word, the result by which a handler takes a press.
    calls_.fake(GameFn::handle_view_click, 3, [](const RecordedCall&) { return 0xFFFFFFFEu; });
    calls_.fake(GameFn::object_do_action, 6, [](const RecordedCall&) { return 0u; });
    calls_.fake(GameFn::push_pop_cursor, 1, [](const RecordedCall&) { return 0u; });
    // These are faked without a routine of their own, as the tests look only at their arguments
    // and order.
    for (const auto& [function, arity] : std::initializer_list<std::pair<GameFn, unsigned>>{
             {GameFn::sprite_set_position, 3}, {GameFn::control_set_layer, 2},
             {GameFn::set_cursor_kind, 2}, {GameFn::cursor_from_sprite_frame, 2},
             {GameFn::run_text_list_window, 2}, {GameFn::draw_mode_buttons, 3},
             {GameFn::sound_play, 2}, {GameFn::run_modal_dialog, 2}})
      calls_.fake(function, arity);
  }

  // The screen root and the real panel under it, as the runner makes them.
  void build_panel() {
    kLocationScreenRoot.set(make_control(kScreenRoot, 0, 0, 639, 479));
    // The build receives the root, so the root has to be made and stored first. The rectangles are
    // derived afterwards because the slot drawing works with screen positions, and the recorded
    // pictures are dropped so that tests count only later drawing.
    game_call<GameFn::build_location_panel>(kLocationScreenRoot.get());
    derive_all_rectangles();
    pictures_.clear();
  }

  // An empty row whose array is still to be made (an earlier array is left
  // to the heap).
  static void start_row() {
    // A capacity of 0 makes the next add allocate a new array. The held item is an address inside
    // the old array, so it has to be cleared along with it.
    kLocationPanelItems.set(0);
    kLocationPanelItemCapacity.set(0);
    kLocationPanelItemCount.set(0);
    kLocationFirstVisibleItem.set(0);
    kLocationHeldItem.set(0);
  }
  // Adds items kFirstItem + first to kFirstItem + first + count - 1.
  static void add_items(std::uint32_t count, std::uint32_t first = 0) {
    for (std::uint32_t i = first; i < first + count; ++i)
      game_call<GameFn::panel_add_item>(kFirstItem + i);
  }
  // Reads the ids in array order, which is no longer the order of adding once a removal has moved
  // the last entry.
  static std::vector<std::uint32_t> ids() {
    std::vector<std::uint32_t> ids;
    for (std::int32_t i = 0; i < panel_item_count(); ++i) ids.push_back(panel_item(i).id().get());
    return ids;
  }
  static std::uint32_t sprite_of(std::int32_t index) { return panel_item(index).sprite().get(); }
  // The table holds one 4-byte control address for each slot, numbered 0 to 5 from left to right
  // in the window.
  static std::uint32_t slot(std::uint32_t number) { return rd32(kLocationItemSlots + 4 * number); }
  // Gives 0 for an address that is not a live block, so comparing with 0 checks that a block was
  // released.
  static std::uint32_t block_size(std::uint32_t address) {
    for (const HeapBlock& block : live_heap_blocks())
      if (block.address == address) return block.size;
    return 0;
  }
  // Holds the item at `index` as a press would have left it.
  void hold(std::int32_t index) {
    // The held item is kept as the address of its entry, not as an index or id. That is why
    // growing the array and moving entries must both correct it. This shortcut leaves the cursor
    // and the panel mode as they are.
    kLocationHeldItem.set(panel_item(index).address());
    shown_[sprite_of(index)] = false;
  }
  // Every item of the window shown, as after the slots' drawing.
  void show_window() {
    // Stops at the end of the row when fewer than six items follow: first 0 with four items marks
    // 0 to 3.
    const std::int32_t first = kLocationFirstVisibleItem.get();
    for (std::int32_t i = first; i < std::min(first + 6, panel_item_count()); ++i)
      shown_[sprite_of(i)] = true;
  }
  // Calls a handler directly, without the dialog loop, through an entry built in a guest frame
  // that lives until the call returns. For the slot handlers `value` is the slot number; `control`
  // may stay 0 where the handler does not need it.
  std::int32_t handler(GameFn function, std::uint8_t kind, std::uint32_t value,
                       std::uint32_t control = 0, std::uint32_t event = kPointerEvent) {
    GuestFrame frame(UiHandler::kBytes);
    const UiHandler entry(frame.address());
    entry.kind().set(kind);
    entry.caller_value().set(value);
    entry.routine().set(at(function));
    return static_cast<std::int32_t>(game_call_address(at(function), control, entry.address(), event));
  }

  GameCallRecorder calls_;
  std::map<std::uint32_t, bool> shown_;
};

TEST_F(PanelItemRow, EachItemGetsAHiddenSpriteNamedByItsNumberedText) {
  build_panel();
  // Cleared first so that the flags seen at the end come from the add. All six slots are marked,
  // although one item fills only the first.
  for (std::uint32_t i = 0; i < 6; ++i) UiControl(slot(i)).clear_flags(kControlRedraw);
  add_items(1);
  const PanelItem item = panel_item(0);
  EXPECT_EQ(item.id().get(), kFirstItem);
  EXPECT_EQ(item.spare().get(), 0u);
  const std::uint32_t sprite = item.sprite().get();
  EXPECT_EQ(block_size(sprite), Sprite::kBytes);
  EXPECT_EQ(calls_.calls_of(GameFn::sprite_create),
            (std::vector<RecordedCall>{{GameFn::sprite_create, {sprite, kItemNames + kFirstItem, 0}}}));
  // at() throws for a sprite that no fake was asked about, so an add that never hid its sprite
  // fails here, where operator[] would have answered false and passed.
  EXPECT_FALSE(shown_.at(sprite));
  for (std::uint32_t i = 0; i < 6; ++i) EXPECT_TRUE(UiControl(slot(i)).has(kControlRedraw)) << i;
}

// An entry takes 12 bytes, so ten make 120 and twenty 240. The eleventh add finds the array full,
// allocates the larger one, copies the entries and releases the old block.
TEST_F(PanelItemRow, ArrayGrowsTenEntriesAtATimeAndTheHeldItemStaysOnItsItem) {
  add_items(10);
  const std::uint32_t first_array = kLocationPanelItems.get();
  EXPECT_EQ(kLocationPanelItemCapacity.get(), 10u);
  EXPECT_EQ(block_size(first_array), 120u);
  // Held before the array moves: the stored address would otherwise point into the released block.
  // Index 3 must end up 36 bytes into the new array.
  hold(3);

  add_items(1, 10);
  const std::uint32_t array = kLocationPanelItems.get();
  EXPECT_NE(array, first_array);
  EXPECT_EQ(kLocationPanelItemCapacity.get(), 20u);
  EXPECT_EQ(block_size(array), 240u);
  EXPECT_EQ(kLocationHeldItem.get(), array + 3 * PanelItem::kBytes);
  EXPECT_EQ(PanelItem(kLocationHeldItem.get()).id().get(), kFirstItem + 3);
  EXPECT_NE(std::find(g_shell_fakes.releases.begin(), g_shell_fakes.releases.end(), first_array),
            g_shell_fakes.releases.end());
  std::vector<std::uint32_t> expected(11);
  for (std::uint32_t i = 0; i < 11; ++i) expected[i] = kFirstItem + i;
  EXPECT_EQ(ids(), expected);
}

// The window starts at count - 6 but never below 0: six items give 0, seven give 1 and thirteen
// give 7.
TEST_F(PanelItemRow, EveryAddLeavesTheNewItemLastInAFullWindow) {
  for (std::int32_t count = 1; count <= 13; ++count) {
    add_items(1, static_cast<std::uint32_t>(count - 1));
    EXPECT_EQ(kLocationFirstVisibleItem.get(), std::max(0, count - 6)) << count << " items";
  }
  // An add after a removal pulled the window back to the start.
  kLocationFirstVisibleItem.set(0);
  // The fourteenth item moves the window from 0 straight to 14 - 6 = 8, so the start is worked out
  // from the count and not raised by one.
  add_items(1, 13);
  EXPECT_EQ(kLocationFirstVisibleItem.get(), 8);
}

TEST_F(PanelItemRow, ArrayThatCannotGrowEndsTheGame) {
  add_items(10);
  // 240 is the size of the twenty-entry array that the eleventh item asks for.
  expect_out_of_memory_end(240, 1, [] { add_items(1, 10); });
}

// Without memory for its sprite, or without a numbered text to name the
// sprite's file, an item stays in the row without a sprite.
TEST_F(PanelItemRow, ItemWithoutSpriteMemoryOrNumberedTextStaysInTheRowWithoutSprite) {
  // Fails only blocks of a sprite's size, so the item array itself can still be allocated.
  g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size == Sprite::kBytes; };
  add_items(2);
  // Memory is available again before the third add, so the missing name alone is what leaves that
  // item without a sprite.
  g_shell_fakes.alloc_fails_for = nullptr;
  game_call<GameFn::panel_add_item>(kUnnamedItem);
  EXPECT_EQ(ids(), (std::vector<std::uint32_t>{kFirstItem, kFirstItem + 1, kUnnamedItem}));
  for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(sprite_of(i), 0u) << i;
  // With no sprite there is nothing to create or hide, so neither call may be made with the
  // address 0.
  EXPECT_TRUE(calls_.calls_among({GameFn::sprite_create, GameFn::sprite_hide}).empty());
}

// Removal does not keep the order: taking 203 out of eight items puts 207 in its place. Seven
// items then allow a window start of at most 7 - 6 = 1, so a window at 2 is pulled back by one. An
// id that is not in the row changes nothing here.
TEST_F(PanelItemRow, RemovalMovesTheLastItemIntoThePlaceAndKeepsTheWindowFull) {
  const struct {
    std::string name;
    std::uint32_t items;
    std::int32_t first;
    std::uint32_t removed;  // an index, or the id to remove when not held
    std::vector<std::uint32_t> left;
    std::int32_t first_after;
  } cases[] = {
      {"middle of eight at window 2", 8, 2, kFirstItem + 3, {0, 1, 2, 7, 4, 5, 6}, 1},
      {"last of eight at window 2", 8, 2, kFirstItem + 7, {0, 1, 2, 3, 4, 5, 6}, 1},
      {"first of eight at window 2", 8, 2, kFirstItem, {7, 1, 2, 3, 4, 5, 6}, 1},
      {"one of six", 6, 0, kFirstItem + 2, {0, 1, 5, 3, 4}, 0},
      {"only item", 1, 0, kFirstItem, {}, 0},
      {"id not in the row", 7, 1, kFirstItem + 50, {0, 1, 2, 3, 4, 5, 6}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    start_row();
    add_items(c.items);
    kLocationFirstVisibleItem.set(c.first);
    // The index follows from the id, as the row was just filled in order. The absent id 250 gives
    // 50, beyond the seven items, and so has no sprite to expect.
    const std::int32_t removed_index = static_cast<std::int32_t>(c.removed - kFirstItem);
    // Read before the removal, because the last entry overwrites this one.
    const std::uint32_t removed_sprite =
        removed_index < panel_item_count() ? sprite_of(removed_index) : 0;
    calls_.clear();

    game_call<GameFn::panel_remove_item>(c.removed);

    std::vector<std::uint32_t> left;
    for (const std::uint32_t i : c.left) left.push_back(kFirstItem + i);
    EXPECT_EQ(ids(), left);
    EXPECT_EQ(kLocationFirstVisibleItem.get(), c.first_after);
    if (removed_sprite != 0) {
      EXPECT_EQ(calls_.calls_of(GameFn::sprite_delete),
                (std::vector<RecordedCall>{{GameFn::sprite_delete, {removed_sprite, 0}}}));
      EXPECT_EQ(block_size(removed_sprite), 0u) << "the sprite's block is released";
    } else {
      EXPECT_TRUE(calls_.calls_of(GameFn::sprite_delete).empty());
    }
  }
}

TEST_F(PanelItemRow, RemovalOfAnAbsentIdStillPullsAnEmptiedRowsWindowBack) {
  // The runner emptied the row and left the window where it was.
  kLocationFirstVisibleItem.set(4);
  // The lookup finds nothing, yet the window start is still limited to the count: with no items, 4
  // becomes 0.
  game_call<GameFn::panel_remove_item>(kFirstItem);
  EXPECT_EQ(kLocationFirstVisibleItem.get(), 0);
  EXPECT_EQ(panel_item_count(), 0);
}

// When the held item is both removed and last, it must be cleared and not followed to a new place.
// When it is last but another goes, as with held 4 and removed 1, its entry moves to index 1 and
// the held address must move too.
TEST_F(PanelItemRow, HeldItemFollowsTheLastEntryAndGoesWithItsItem) {
  const struct {
    std::int32_t held, removed, held_after;  // indexes; -1 none
  } cases[] = {
      {4, 4, -1},  // the held item itself
      {4, 1, 1},   // the held item is the last one and moves
      {2, 1, 2},   // another item
      {4, 0, 0},
      {-1, 2, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "held " << c.held << ", removed " << c.removed);
    start_row();
    add_items(5);
    // Remembered before the removal, so that the final check compares the item and not just the
    // place: an address left on the same entry could belong to another item by then.
    const std::uint32_t held_id = c.held < 0 ? 0 : kFirstItem + static_cast<std::uint32_t>(c.held);
    if (c.held >= 0) hold(c.held);
    game_call<GameFn::panel_remove_item>(kFirstItem + static_cast<std::uint32_t>(c.removed));
    if (c.held_after < 0) {
      EXPECT_EQ(kLocationHeldItem.get(), 0u);
    } else {
      EXPECT_EQ(kLocationHeldItem.get(), panel_item(c.held_after).address());
      EXPECT_EQ(PanelItem(kLocationHeldItem.get()).id().get(), held_id);
    }
  }
}

TEST_F(PanelItemRow, RemovingTheItemOfTheCursorGivesThePanelModesCursorBack) {
  const struct {
    std::int32_t cursor_item;
    bool restored;
  } cases[] = {{static_cast<std::int32_t>(kFirstItem + 1), true},
               {static_cast<std::int32_t>(kFirstItem + 2), false},
               {-1, false}};
  add_items(3);
  kLocationPanelMode.set(2);
  // The first case removes 201, the item on the cursor. `next` then becomes 0, so the second case
  // removes 200 while the cursor shows 202, and the third names 200 again after it has gone, with
  // no item on the cursor.
  std::uint32_t next = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cursor_item);
    CursorShapeState::cursor_object_id.set(c.cursor_item);
    calls_.clear();
    game_call<GameFn::panel_remove_item>(kFirstItem + next);
    next = 0;
    if (c.restored) {
      EXPECT_EQ(CursorShapeState::cursor_object_id.get(), -1);
      // The restored cursor is that of the panel mode set above, 2.
      EXPECT_EQ(calls_.calls_of(GameFn::set_cursor_kind),
                (std::vector<RecordedCall>{{GameFn::set_cursor_kind, {2, 0}}}));
    } else {
      EXPECT_EQ(CursorShapeState::cursor_object_id.get(), c.cursor_item);
      EXPECT_TRUE(calls_.calls_of(GameFn::set_cursor_kind).empty());
    }
  }
}

// Reads four signed 16-bit values in the order left, top, right, bottom. They are relative to the
// parent, so the knob's 2, 2 is counted from the strip's corner and not the screen's.
std::array<std::int16_t, 4> placement_of(std::uint32_t control) {
  const std::uint32_t place = UiControl(control).placement();
  return {rds16(place), rds16(place + 2), rds16(place + 4), rds16(place + 6)};
}

// Follows the strip through its forms: plain from the build, active with a knob after the slider
// item, plain again after its removal. Each change makes a new control and releases the old one,
// so the addresses are read anew after each step.
TEST_F(PanelItemRow, SliderItemRebuildsTheStripOfAPanelWithKnobAndPlainAgain) {
  build_panel();
  add_items(2);
  const std::uint32_t plain = kLocationSliderStrip.get();
  ASSERT_NE(plain, 0u);

  game_call<GameFn::panel_add_item>(kSliderItem);
  const std::uint32_t strip = kLocationSliderStrip.get();
  const std::uint32_t knob = kLocationSliderKnob.get();
  EXPECT_EQ(block_size(plain), 0u) << "the plain strip is released";
  EXPECT_EQ(UiControl(strip).parent().get(), kLocationScreenRoot.get());
  EXPECT_EQ(placement_of(strip), (std::array<std::int16_t, 4>{410, 401, 639, 420}));
  EXPECT_EQ(entries_of(strip), active_slider_strip_entries());
  ASSERT_NE(knob, 0u);
  EXPECT_EQ(UiControl(knob).parent().get(), strip);
  EXPECT_EQ(placement_of(knob), (std::array<std::int16_t, 4>{2, 2, 18, 21}));
  EXPECT_TRUE(UiControl(knob).has(kControlMoved | kControlKeepsBackground));
  EXPECT_EQ(entries_of(knob),
            (std::vector<PanelEntry>{{kDrawHandler, 0, at(GameFn::draw_slider_knob)}}));

  // A second slider item leaves the active strip alone.
  game_call<GameFn::panel_add_item>(kSliderItem);
  EXPECT_EQ(kLocationSliderStrip.get(), strip);
  EXPECT_EQ(kLocationSliderKnob.get(), knob);

  // Drops the calls of the adds, so that the dialog run expected below belongs to the removal.
  calls_.clear();
  game_call<GameFn::panel_remove_item>(kSliderItem);
  const std::uint32_t rebuilt = kLocationSliderStrip.get();
  EXPECT_EQ(kLocationSliderKnob.get(), 0u);
  EXPECT_EQ(block_size(strip), 0u);
  EXPECT_EQ(block_size(knob), 0u);
  EXPECT_EQ(placement_of(rebuilt), (std::array<std::int16_t, 4>{410, 401, 639, 420}));
  // The plain strip has no handlers, so nothing would draw it later; its picture is drawn by the
  // removal itself, as the last check shows.
  EXPECT_TRUE(entries_of(rebuilt).empty());
  EXPECT_EQ(calls_.calls_of(GameFn::run_modal_dialog),
            (std::vector<RecordedCall>{{GameFn::run_modal_dialog, {rebuilt, 3}}}));
  EXPECT_EQ(pictures_.calls_of(GameFn::draw_picture),
            (std::vector<RecordedCall>{{GameFn::draw_picture, {411, 401, picture(22)}}}));
}

// With no strip on the screen there is nothing to replace, so neither the add nor the removal may
// build, run or draw one. The leftover knob address is still set to 0 by the end.
TEST_F(PanelItemRow, SliderItemWithoutAPanelBuildsNoStrip) {
  kLocationSliderKnob.set(0x1234);  // left by an earlier screen
  game_call<GameFn::panel_add_item>(kSliderItem);
  EXPECT_EQ(kLocationSliderStrip.get(), 0u);
  game_call<GameFn::panel_remove_item>(kSliderItem);
  EXPECT_EQ(kLocationSliderStrip.get(), 0u);
  EXPECT_EQ(kLocationSliderKnob.get(), 0u);
  EXPECT_TRUE(calls_.calls_of(GameFn::run_modal_dialog).empty());
  EXPECT_TRUE(pictures_.calls_of(GameFn::draw_picture).empty());
}

// In the first case a second block would be granted, so the missing knob shows that none is built
// without a strip. In the second the strip stays usable, with its active entries but no knob.
TEST_F(PanelItemRow, SliderControlsThatCannotBeAllocatedAreLeftOut) {
  const struct {
    int failing;  // which 56-byte block fails: 1 the strip, 2 the knob
    bool strip, knob;
  } cases[] = {{1, false, false}, {2, true, false}};
  build_panel();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing);
    // Each case needs a plain strip and no knob to start from, whatever the case before has left.
    kLocationSliderStrip.set(make_control(kLocationScreenRoot.get(), 410, 401, 639, 420));
    kLocationSliderKnob.set(0);
    int seen = 0;
    g_shell_fakes.alloc_fails_for = [&](std::uint32_t size) {
      // Only blocks of a control's size are counted: the left side of && is tested first, so
      // allocations for the item or its sprite do not shift the number.
      return size == UiControl::kBytes && ++seen == c.failing;
    };
    game_call<GameFn::panel_add_item>(kSliderItem);
    g_shell_fakes.alloc_fails_for = nullptr;
    EXPECT_EQ(kLocationSliderStrip.get() != 0, c.strip);
    EXPECT_EQ(kLocationSliderKnob.get() != 0, c.knob);
    if (c.strip) {
      EXPECT_EQ(entries_of(kLocationSliderStrip.get()), active_slider_strip_entries());
    }
    // A failed control does not cost the player the item. The removal that follows empties the
    // row, so the next case again finds a single entry.
    EXPECT_EQ(ids(), std::vector<std::uint32_t>{kSliderItem});
    game_call<GameFn::panel_remove_item>(kSliderItem);
  }
}

// With eight items the last window start is 8 - 6 = 2, so forward works from 1 and not from 2, and
// back needs a start above 0. Four items fit the window and never scroll. The result is -2 with or
// without a move; the sound and the redraw come only with one.
TEST_F(PanelItemRow, ScrollingMovesTheWindowWithTheSoundOnlyWhenThereIsRoom) {
  const struct {
    GameFn action;
    std::uint32_t items;
    std::int32_t first, first_after;
  } cases[] = {
      {GameFn::item_row_scroll_back, 8, 0, 0},     {GameFn::item_row_scroll_back, 8, 2, 1},
      {GameFn::item_row_scroll_forward, 8, 1, 2},  {GameFn::item_row_scroll_forward, 8, 2, 2},
      {GameFn::item_row_scroll_forward, 4, 0, 0},
  };
  build_panel();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.action == GameFn::item_row_scroll_back ? "back" : "forward")
                                    << " from " << c.first << " of " << c.items);
    // Only the count and the window start are set, without matching items, as these alone decide
    // whether there is room.
    kLocationPanelItemCount.set(c.items);
    kLocationFirstVisibleItem.set(c.first);
    for (std::uint32_t i = 0; i < 6; ++i) UiControl(slot(i)).clear_flags(kControlRedraw);
    calls_.clear();
    EXPECT_EQ(static_cast<std::int32_t>(game_call_address(at(c.action), 0u, 0u, 0u)), -2);
    EXPECT_EQ(kLocationFirstVisibleItem.get(), c.first_after);
    const bool moved = c.first != c.first_after;
    const std::vector<RecordedCall> sound = {{GameFn::sound_play, {kInterfaceSound, kSoundVolume}}};
    EXPECT_EQ(calls_.calls_of(GameFn::sound_play), moved ? sound : std::vector<RecordedCall>{});
    EXPECT_EQ(UiControl(slot(0)).has(kControlRedraw), moved);
  }
}

// The window at 1 shows items 1 to 6 of eight, so one slot's drawing also hides items 0 and 7,
// which no slot covers. The sprite is placed at the slot's middle, (350 + 401) / 2 = 375, and one
// below its bottom edge, 475, on the slot's layer less one.
TEST_F(PanelItemRow, SlotDrawShowsItsItemAndHidesTheItemsOutsideTheWindow) {
  build_panel();
  add_items(8);
  kLocationFirstVisibleItem.set(1);
  hold(4);
  calls_.clear();
  // Slot 2 (x 350 to 401, y 427 to 474) shows item 3; slot 3 shows the held
  // item 4.
  EXPECT_EQ(handler(GameFn::draw_item_slot, kDrawHandler, 2, slot(2)), -1);
  const std::int32_t layer = UiControl(slot(2)).layer().get();
  EXPECT_EQ(calls_.calls_among({GameFn::sprite_hide, GameFn::sprite_set_position,
                                GameFn::sprite_show, GameFn::control_set_layer}),
            (std::vector<RecordedCall>{
                {GameFn::sprite_hide, {sprite_of(0)}},
                {GameFn::sprite_set_position, {sprite_of(3), 375, 475}},
                {GameFn::sprite_show, {sprite_of(3)}},
                {GameFn::control_set_layer, {sprite_of(3), static_cast<std::uint32_t>(layer - 1)}},
                {GameFn::sprite_hide, {sprite_of(7)}}}));
  // The count constructor expects the same picture twice at the slot's corner for a single call of
  // the handler.
  EXPECT_EQ(pictures_.calls_of(GameFn::draw_picture),
            (std::vector<RecordedCall>(2, {GameFn::draw_picture, {350, 427, picture(12)}})));

  calls_.clear();
  handler(GameFn::draw_item_slot, kDrawHandler, 3, slot(3));
  EXPECT_TRUE(calls_.calls_of(GameFn::sprite_show).empty()) << "the held item stays hidden";
  // The held item is still placed at its slot, but it is not shown there.
  EXPECT_EQ(calls_.calls_of(GameFn::sprite_set_position).size(), 1u);
}

// A button is off when the window cannot move its way, so six items turn both off. A pop is
// expected only for a button going from on to off: two for six items with both on before, none
// when both were off already. Turning a button on again, as with nine items at 1, makes no cursor
// call.
TEST_F(PanelItemRow, SlotDrawTurnsTheButtonsOffAtTheEndsWithOneCursorPopEach) {
  const struct {
    std::uint32_t items;
    std::int32_t first;
    bool back_was_off, forward_was_off;
    bool back_off, forward_off;
    std::size_t pops;
  } cases[] = {
      {8, 1, false, false, false, false, 0},
      {8, 0, false, false, true, false, 1},
      {8, 2, false, false, false, true, 1},
      {6, 0, false, false, true, true, 2},
      {6, 0, true, true, true, true, 0},
      {9, 1, true, true, false, false, 0},
  };
  build_panel();
  kLocationPanelItems.set(kControlTestData + 0x400);  // zeroed entries: no sprites to place
  const UiControl back(kLocationItemRowBack.get());
  const UiControl forward(kLocationItemRowForward.get());
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "window " << c.first << " of " << c.items);
    kLocationPanelItemCount.set(c.items);
    kLocationFirstVisibleItem.set(c.first);
    // Writes the whole flag word, which also clears the redraw flag, so the flags seen after the
    // call were set by the handler.
    back.flags().set(c.back_was_off ? kControlDisabled : 0);
    forward.flags().set(c.forward_was_off ? kControlDisabled : 0);
    calls_.clear();
    handler(GameFn::draw_item_slot, kDrawHandler, 5, slot(5));
    EXPECT_EQ(back.has(kControlDisabled), c.back_off);
    EXPECT_EQ(forward.has(kControlDisabled), c.forward_off);
    EXPECT_TRUE(back.has(kControlRedraw));
    EXPECT_TRUE(forward.has(kControlRedraw));
    EXPECT_EQ(calls_.calls_of(GameFn::push_pop_cursor),
              std::vector<RecordedCall>(c.pops, {GameFn::push_pop_cursor, {0}}));
  }
}

// Looking, or using while an item is held, acts on the pressed item; otherwise the item is taken,
// and a press on the held item's own slot puts it back. Taking sets the mode to 3, and putting
// back leaves the mode as it is. The text-list item opens its list only in look mode with nothing
// held.
TEST_F(PanelItemRow, PressOnASlotActsTakesOrPutsBackByModeAndHeldItem) {
  struct Case {
    std::string name;
    std::int8_t mode;
    std::int32_t held;  // index, -1 none
    std::uint32_t slot;
    std::vector<RecordedCall> calls;
    std::int32_t held_after;
    std::int8_t mode_after;
  };
  // Items 0, 1, the text-list item and 3; the window at 0.
  const std::uint32_t ids[] = {kFirstItem, kFirstItem + 1, kTextListItem, kFirstItem + 3};
  const auto view_click = [](std::uint32_t id) {
    return RecordedCall{GameFn::handle_view_click, {0, 0, kResolvedObjects + id}};
  };
  // A take is the one outcome with three calls, which the check of the second actor record below
  // relies on.
  const auto taken = [](std::uint32_t sprite, std::uint32_t id) {
    return std::vector<RecordedCall>{{GameFn::run_modal_dialog, {kScreenRoot, 7}},
                                     {GameFn::cursor_from_sprite_frame, {sprite, id}},
                                     {GameFn::draw_mode_buttons, {0, 0, 0}}};
  };
  // Sprites are the heap's blocks in order: known once the row is made.
  const auto sprite = [](std::int32_t index) { return sprite_of(index); };
  const std::uint32_t text_list[] = {static_cast<std::uint32_t>(kItemLocationNumber), 0x8000};
  build_panel();
  // The row is made again for each case and its sprites get new addresses, so the table of
  // expected calls has to be built inside the loop, after the adds. The 9 must match the number of
  // cases in it.
  for (int n = 0; n < 9; ++n) {
    start_row();
    for (const std::uint32_t id : ids) game_call<GameFn::panel_add_item>(id);
    // Shown before the item is held, because holding hides its sprite again.
    show_window();
    const Case cases[] = {
        {"look, nothing held: acts on the item", 0, -1, 0, {view_click(ids[0])}, -1, 0},
        {"look, nothing held: the text-list item opens the location's list", 0, -1, 2,
         {{GameFn::run_text_list_window, {text_list[0], text_list[1]}}}, -1, 0},
        {"look, holding: the text-list item is acted on", 0, 0, 2, {view_click(ids[2])}, 0, 0},
        {"use, holding: acts on the item", 3, 0, 1, {view_click(ids[1])}, 0, 3},
        {"walk, nothing held: takes the item", 1, -1, 1, taken(sprite(1), ids[1]), 1, 3},
        {"talk, holding another: takes this one", 2, 0, 3, taken(sprite(3), ids[3]), 3, 3},
        {"use, nothing held: takes the item", 3, -1, 0, taken(sprite(0), ids[0]), 0, 3},
        {"the held item's slot puts it back", 3, 1, 1,
         {{GameFn::cursor_from_sprite_frame, {0, 0xFFFFFFFFu}}}, -1, 3},
        {"a slot without an item", 1, -1, 4, {}, -1, 1},
    };
    const Case& c = cases[n];
    SCOPED_TRACE(c.name);
    kLocationPanelMode.set(c.mode);
    if (c.held >= 0) hold(c.held);
    // A marker that must survive unless an item is taken; a take replaces it with the object of
    // the taken item.
    wr32(kLocation + kLocationSecondActorRecord, 0xABC);
    for (std::uint32_t i = 0; i < 6; ++i) UiControl(slot(i)).clear_flags(kControlRedraw);
    calls_.clear();

    // The press is taken even on a slot without an item, where nothing else happens.
    EXPECT_EQ(handler(GameFn::item_slot_click, kMouseEventHandler, c.slot, slot(c.slot)), -2);

    EXPECT_EQ(calls_.calls_among({GameFn::handle_view_click, GameFn::run_text_list_window,
                                  GameFn::run_modal_dialog, GameFn::cursor_from_sprite_frame,
                                  GameFn::draw_mode_buttons}),
              c.calls);
    EXPECT_EQ(kLocationHeldItem.get(), c.held_after < 0 ? 0u : panel_item(c.held_after).address());
    EXPECT_EQ(kLocationPanelMode.get(), c.mode_after);
    const bool takes = c.calls.size() == 3;
    EXPECT_EQ(rd32(kLocation + kLocationSecondActorRecord),
              takes ? kResolvedObjects + ids[c.slot] : 0xABCu);
    // Exactly the held item is hidden afterwards.
    for (std::int32_t i = 0; i < panel_item_count(); ++i)
      EXPECT_EQ(shown_[sprite_of(i)], i != c.held_after) << "item " << i;
    // Slots 0 to 3 have items and are marked for redraw; slot 4 is empty and stays unmarked.
    EXPECT_EQ(UiControl(slot(c.slot)).has(kControlRedraw), static_cast<std::int32_t>(c.slot) < 4);
  }
}

// The item is held by its entry's address, so it needs no sprite. The three presses act on it in
// mode 0, take it in mode 1 and put it back, and none of them may show or hide the sprite address
// 0.
TEST_F(PanelItemRow, ItemWithoutSpriteCanBeActedOnTakenAndPutBack) {
  g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size == Sprite::kBytes; };
  add_items(1);
  g_shell_fakes.alloc_fails_for = nullptr;
  kLocationPanelMode.set(0);
  handler(GameFn::item_slot_click, kMouseEventHandler, 0);
  EXPECT_EQ(calls_.calls_of(GameFn::handle_view_click).size(), 1u);
  kLocationPanelMode.set(1);
  handler(GameFn::item_slot_click, kMouseEventHandler, 0);
  EXPECT_EQ(kLocationHeldItem.get(), panel_item(0).address());
  handler(GameFn::item_slot_click, kMouseEventHandler, 0);
  EXPECT_EQ(kLocationHeldItem.get(), 0u);
  EXPECT_TRUE(calls_.calls_among({GameFn::sprite_show, GameFn::sprite_hide}).empty());
}

// The counter has to be strictly above the threshold, so 1 against 1 is refused. Both are compared
// as signed bytes: -2 is stored as 254, which an unsigned comparison would wrongly find larger
// than 1. A refused press gives -1 and so goes on to others.
TEST_F(PanelItemRow, SlotIgnoresThePressWhileThePlayerCharacterCannotAct) {
  const struct {
    std::string name;
    std::uint32_t record, companion;
    std::int8_t condition, critical;
    std::int32_t result;
  } cases[] = {
      {"able", object(0), kPlayerCompanion, 3, 1, -2},
      {"no player character", 0, kPlayerCompanion, 3, 1, -1},
      {"no companion", object(0), 0, 3, 1, -1},
      {"at its critical level", object(0), kPlayerCompanion, 1, 1, -1},
      {"below, signed", object(0), kPlayerCompanion, -2, 1, -1},
  };
  add_items(1);
  show_window();
  kLocationPanelMode.set(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    wr32(kLocation + kLocationActorRecord, c.record);
    wr32(object(0) + kObjectCompanion, c.companion);
    wr8(kPlayerCompanion + kCompanionCounter, static_cast<std::uint8_t>(c.condition));
    wr8(kPlayerCompanion + kCompanionThreshold, static_cast<std::uint8_t>(c.critical));
    // Set anew for each case and expected to be gone even when the press is refused, so the
    // handler has to forget the drag before it tests the character.
    wr32(kLocationHandlerValue.address(), 0x00500060);  // a pending drag
    kLocationHandlerFlag.set(1);
    calls_.clear();
    EXPECT_EQ(handler(GameFn::item_slot_click, kMouseEventHandler, 0), c.result);
    EXPECT_EQ(rd32(kLocationHandlerValue.address()), 0xFFFFFFFFu) << "the drag is forgotten";
    EXPECT_EQ(kLocationHandlerFlag.get(), 0);
    EXPECT_EQ(calls_.calls_of(GameFn::handle_view_click).size(), c.result == -2 ? 1u : 0u);
  }
}

TEST_F(PanelItemRow, ReleaseOnTheHeldItemUsesItAtThePointer) {
  add_items(2);
  show_window();
  // The event holds the pointer's x at offset 12 and y at 16; they come back as the last two
  // arguments of the action.
  wr32(kPointerEvent + 12, 260);
  wr32(kPointerEvent + 16, 450);
  wr32(kLocation + kLocationActor, 0);
  // This record lets the character act. Afterwards it must hold the faked resolve's answer for the
  // character's id, which shows that the release sets the actor and its record anew.
  wr32(kLocation + kLocationActorRecord, object(0));
  // A release on an item that is not held does nothing.
  EXPECT_EQ(handler(GameFn::item_slot_click, kReleaseHandler, 0), -2);
  EXPECT_TRUE(calls_.calls_of(GameFn::object_do_action).empty());

  hold(1);
  EXPECT_EQ(handler(GameFn::item_slot_click, kReleaseHandler, 1), -2);
  const auto character = static_cast<std::uint32_t>(object_id(0));
  EXPECT_EQ(calls_.calls_of(GameFn::object_do_action),
            (std::vector<RecordedCall>{{GameFn::object_do_action,
                                        {kResolvedObjects + kFirstItem + 1, 0, character,
                                         0xFFFFFFFFu, 260, 450}}}));
  EXPECT_EQ(rd32(kLocation + kLocationActor), character);
  EXPECT_EQ(rd32(kLocation + kLocationActorRecord), kResolvedObjects + character);
}

}  // namespace
