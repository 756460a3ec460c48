// The small handlers of the party screen: the arrow buttons over the
// focused column's rows, the strip's scroll buttons, the door's cursor and
// menu, the slide gate that swallows presses, and the scene control's press
// and its drag that leaves for the destination.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/partyscreen/party_screen_state.h"
#include "game/records/sprite_record.h"
#include "game/screens/interface_sounds.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/partyscreen/party_screen_test.h"
#include "tests/game/support/heap_expectations.h"

namespace {

// Guest addresses picked for the tests. The first two hold the handler entry and the mouse event
// that handle() fills before a call; the others stand for the panel control, a sound, the gate
// sprite and the marker sprite.
constexpr std::uint32_t kSmallHandlerEntry = 0x00E00100;
constexpr std::uint32_t kSmallHandlerMouse = 0x00E00200;
constexpr std::uint32_t kRedrawnPanel = 0x00E10000;
constexpr std::uint32_t kScrollClick = 0x00E20000;
constexpr std::uint32_t kSliderGate = 0x00E30000;
constexpr std::uint32_t kDestinationMarker = 0x00E30100;

// Fixture that calls one handler at a time through its guest address. The functions a handler
// calls are replaced by fakes that record their arguments, so a test checks the returned number,
// the PartyState fields and the recorded calls.
class PartyHandlers : public PartyScreenTest {
 protected:
  void SetUp() override {
    PartyScreenTest::SetUp();
    // Slot 2 gets a recognisable value, so a test can tell from the first argument of sound_play
    // that the click came from this slot.
    interface_sound_slot(2).set(kScrollClick);
    PartyState::panel_control.set(kRedrawnPanel);
    UiControl(kRedrawnPanel).flags().set(0);
    for (const GameFn quiet :
         {GameFn::sound_play, GameFn::mode1_draw_chosen_items, GameFn::set_cursor_kind,
          GameFn::mode1_door_open, GameFn::mode1_door_close, GameFn::open_menu_dialog})
      fake_neighbour(quiet);
    // This fake gives back the menu address it was passed instead of 0, so the handler gets the
    // record's own address as the result of closing it.
    fake_neighbour(GameFn::close_menu_dialog,
                   [](const NeighbourCall& call) { return call.arguments[0]; });
    // The fake reads walking_ when it is called, so a test can change the answer between cases
    // without installing the fake again.
    fake_neighbour(GameFn::sprite_is_walking,
                   [this](const NeighbourCall&) { return walking_ ? 1u : 0u; });
    // Start with no walker placed and no sprite in the slots. The drag test depends on this, since
    // empty slots and placed walkers lead to different answers.
    for (std::uint32_t s = 0; s < Mode1Slot::kCount; ++s) {
      PartyState::slot(s).walker().set(Mode1Slot::kEmpty);
      PartyState::slot(s).sprite().set(0);
    }
  }

  // Fills the handler entry and mouse event, then calls the handler by its guest address. The
  // result is cast to signed so that answers such as -1 and -2 compare directly. The pointer's x
  // is fixed at 430; a test varies the kind, the caller value and y.
  static std::int32_t handle(GameFn handler, std::uint8_t kind = 0, std::uint32_t value = 0,
                             std::int32_t y = 0) {
    UiHandler(kSmallHandlerEntry).kind().set(kind);
    UiHandler(kSmallHandlerEntry).caller_value().set(value);
    UiEvent(kSmallHandlerMouse).mouse_x().set(430);
    UiEvent(kSmallHandlerMouse).mouse_y().set(y);
    return static_cast<std::int32_t>(game_call_address(guest_address_of(handler), 0x00E00000u,
                                                       kSmallHandlerEntry, kSmallHandlerMouse));
  }

  // "3 1": the cursor kinds set, in order.
  std::vector<std::string> cursors() const {
    // The first argument is printed as signed, so a cursor kind of 0xFFFFFFFF reads "-1"; the
    // second is printed as unsigned.
    std::vector<std::string> lines;
    for (const NeighbourCall& call : calls_of(GameFn::set_cursor_kind))
      lines.push_back(std::to_string(static_cast<std::int32_t>(call.arguments[0])) + " " +
                      std::to_string(call.arguments[1]));
    return lines;
  }

  bool walking_ = false;
};

using Lines = std::vector<std::string>;

// Both pools follow the same rule, each with its own count, first row and selected row. The
// selection moves by one and stops at the ends, and the first row follows only when the selection
// would leave the five visible rows.
TEST_F(PartyHandlers, TheArrowsMoveTheFocusedColumnsSelectionInsideItsWindow) {
  struct Case {
    std::int32_t focus, count, first, selected;
    GameFn arrow;
    std::int32_t first_after, selected_after;
    bool click;
  };
  const GameFn up = GameFn::mode1_select_up, down = GameFn::mode1_select_down;
  // With 7 items, first row 0 and row 4 selected, down selects row 5; rows 0 to 4 no longer hold
  // it, so the first row becomes 1. From row 2 the selection goes to 3 and the window stays. Going
  // up from first row 3 with row 3 selected pulls both to 2.
  for (const Case& c : {Case{kWalkerPoolFocus, 6, 3, 3, up, 2, 2, true},
                        Case{kWalkerPoolFocus, 6, 1, 3, up, 1, 2, true},
                        Case{kWalkerPoolFocus, 6, 0, 0, up, 0, 0, false},
                        Case{kItemPoolFocus, 7, 2, 6, down, 2, 6, false},
                        Case{kItemPoolFocus, 7, 0, 4, down, 1, 5, true},
                        Case{kItemPoolFocus, 7, 0, 2, down, 0, 3, true},
                        Case{kItemPoolFocus, 3, 0, 2, down, 0, 2, false},
                        Case{kItemPoolFocus, 7, 2, 2, up, 1, 1, true}}) {
    SCOPED_TRACE(std::to_string(c.focus) + " " + std::to_string(c.first) + " " +
                 std::to_string(c.selected));
    clear_neighbour_calls();
    // The flags start from 0 in each case, so the redraw flag checked at the end was set by this
    // press and not by the one before.
    UiControl(kRedrawnPanel).flags().set(0);
    const bool walkers = c.focus == kWalkerPoolFocus;
    PartyState::list_focus.set(c.focus);
    (walkers ? PartyState::walker_count : PartyState::item_count).set(c.count);
    (walkers ? PartyState::walker_first_row : PartyState::item_first_row).set(c.first);
    (walkers ? PartyState::walker_selected_row : PartyState::item_selected_row).set(c.selected);
    EXPECT_EQ(handle(c.arrow), -2);
    EXPECT_EQ((walkers ? PartyState::walker_first_row : PartyState::item_first_row).get(),
              c.first_after);
    EXPECT_EQ((walkers ? PartyState::walker_selected_row : PartyState::item_selected_row).get(),
              c.selected_after);
    // The click sounds for a real move and is left out at either end, as with row 0 and up, or row
    // 6 of 7 and down.
    ASSERT_EQ(calls_of(GameFn::sound_play).size(), c.click ? 1u : 0u);
    if (c.click) {
      EXPECT_EQ(calls_of(GameFn::sound_play)[0].arguments[0], kScrollClick);
    }
    // The panel is asked to redraw even when the selection could not move, unlike the sound.
    EXPECT_EQ(UiControl(kRedrawnPanel).flags().get(), kControlRedrawOnly);
  }
}

// With no items to select, a press on either arrow moves the focus from the item pool to the
// walker pool and does nothing else.
TEST_F(PartyHandlers, AnArrowOverAnEmptyItemPoolOnlyHandsTheFocusOn) {
  for (const GameFn arrow : {GameFn::mode1_select_up, GameFn::mode1_select_down}) {
    PartyState::list_focus.set(kItemPoolFocus);
    PartyState::item_count.set(0);
    PartyState::item_selected_row.set(0);
    PartyState::walker_count.set(4);
    PartyState::walker_selected_row.set(1);
    EXPECT_EQ(handle(arrow), -2);
    EXPECT_EQ(PartyState::list_focus.get(), kWalkerPoolFocus);
    // The same press must not also move the walker selection: row 1 stays selected for both up and
    // down.
    EXPECT_EQ(PartyState::walker_selected_row.get(), 1);
  }
  // The calls are not cleared inside the loop, so this covers both arrows. The panel's flags stay
  // 0 as well, which differs from a press over a filled pool.
  EXPECT_TRUE(calls_of(GameFn::sound_play).empty());
  EXPECT_EQ(UiControl(kRedrawnPanel).flags().get(), 0u);
}

TEST_F(PartyHandlers, TheStripScrollsWithinItsChosenItems) {
  PartyState::chosen_count.set(10);
  PartyState::chosen_first_cell.set(0);
  // Ten chosen items in eight cells leave 10 - 8 = 2 as the last first cell. Of the four presses
  // two scroll, with one sound and one redraw each, and the other two still answer -1.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(handle(GameFn::mode1_strip_scroll_right), -1);
  EXPECT_EQ(PartyState::chosen_first_cell.get(), 2);
  EXPECT_EQ(calls_of(GameFn::sound_play).size(), 2u);
  EXPECT_EQ(calls_of(GameFn::mode1_draw_chosen_items).size(), 2u);
  // Two of the three presses go back from 2 to 0 and the third finds the strip at its start, so
  // the number of draws rises from 2 to 4 and not to 5.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(handle(GameFn::mode1_strip_scroll_left), -1);
  EXPECT_EQ(PartyState::chosen_first_cell.get(), 0);
  EXPECT_EQ(calls_of(GameFn::mode1_draw_chosen_items).size(), 4u);
  // Eight or fewer never scroll.
  PartyState::chosen_count.set(8);
  handle(GameFn::mode1_strip_scroll_right);
  EXPECT_EQ(PartyState::chosen_first_cell.get(), 0);
}

// The dialog's result decides the answer. Both -3 and -2 come back as -2 with no cursor change,
// while a real choice such as 4 is returned unchanged after the cursor is set to "-1 0".
TEST_F(PartyHandlers, TheDoorsMenuRunsWithTheDoorOpenAndHandsItsChoiceOn) {
  struct Case {
    std::int32_t chosen, answer;
    Lines cursors;
  };
  for (const Case& c : {Case{-3, -2, {}}, Case{-2, -2, {}}, Case{4, 4, {"-1 0"}}}) {
    SCOPED_TRACE(c.chosen);
    clear_neighbour_calls();
    fake_neighbour(GameFn::run_modal_dialog, static_cast<std::uint32_t>(c.chosen));
    // The addresses of the live heap blocks are kept here, so the comparison at the end of the
    // case shows that the menu record was released, whichever result the dialog gave.
    const std::vector<std::uint32_t> live_before = live_heap_addresses();
    EXPECT_EQ(handle(GameFn::mode1_menu_click), c.answer);
    EXPECT_EQ(cursors(), c.cursors);
    // The calls are taken together in the order they happened. The door has to open before the
    // menu does and close after the menu is closed, and the count is asserted first because the
    // lines below index up to 4.
    const std::vector<NeighbourCall> order =
        calls_among({GameFn::mode1_door_open, GameFn::open_menu_dialog, GameFn::run_modal_dialog,
                     GameFn::close_menu_dialog, GameFn::mode1_door_close});
    ASSERT_EQ(order.size(), 5u);
    EXPECT_EQ(order[0].function, GameFn::mode1_door_open);
    // The menu's address is known only from the open call. Running and closing must receive that
    // same address.
    const std::uint32_t menu = order[1].arguments[0];
    EXPECT_EQ((std::vector<std::uint32_t>(order[1].arguments.begin() + 1,
                                          order[1].arguments.begin() + 5)),
              (std::vector<std::uint32_t>{0, 111, 0x561348, 3}));
    EXPECT_EQ(order[2].arguments[0], menu);
    EXPECT_EQ(order[2].arguments[1], 1u);
    EXPECT_EQ(order[3].arguments[0], menu);
    EXPECT_EQ(order[4].function, GameFn::mode1_door_close);
    EXPECT_EQ(live_heap_addresses(), live_before);
  }
}

TEST_F(PartyHandlers, AMenuRecordThatCannotBeHadEndsTheGameAsAScreenOutOfMemory) {
  g_service_fakes.fatals.clear();
  // Allocations of 144 bytes fail and other sizes still succeed, so the failure hits the menu
  // record alone.
  g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size == 144; };
  expect_game_end([] { handle(GameFn::mode1_menu_click); });
  // The failure rule is lifted as soon as the game has ended, before the checks, so it does not
  // stay in the shared fake.
  g_shell_fakes.alloc_fails_for = nullptr;
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 6u);
  // The allocation comes before the dialog is opened, so after a failure no open call may have
  // been recorded.
  EXPECT_TRUE(calls_of(GameFn::open_menu_dialog).empty());
}

// Three states of the gate: no sprite, a sprite without the shown flag, and a shown sprite. The
// first two answer -1 and let the press pass; the last answers -2. The sprite address has to be
// tested before its flags, since it can be 0.
TEST_F(PartyHandlers, TheGateSwallowsPressesOnlyWhileItIsShown) {
  PartyState::gate_sprite.set(0);
  EXPECT_EQ(handle(GameFn::mode1_swallow_clicks, kMouseEventHandler), -1);
  PartyState::gate_sprite.set(kSliderGate);
  Sprite(kSliderGate).flags().set(0);
  EXPECT_EQ(handle(GameFn::mode1_swallow_clicks, kMouseEventHandler), -1);
  Sprite(kSliderGate).set_flags(Sprite::kShown);
  EXPECT_EQ(handle(GameFn::mode1_swallow_clicks, kReleaseHandler), -2);
}

TEST_F(PartyHandlers, TheHoverCursorsOfTheDoorAndTheSceneControl) {
  EXPECT_EQ(handle(GameFn::mode1_hover_cursor, kEnterHandler, 0x123), -2);
  EXPECT_EQ(handle(GameFn::mode1_hover_cursor, kLeaveHandler, 0), -2);
  // A press point is stored before the enter event and again before the leave event, so each one
  // must reset it to kNoPressPoint by itself.
  PartyState::scene_press.set(0x00500040);
  EXPECT_EQ(handle(GameFn::mode1_scene_pointer, kEnterHandler), -1);
  EXPECT_EQ(PartyState::scene_press.get(), kNoPressPoint);
  PartyState::scene_press.set(0x00500040);
  EXPECT_EQ(handle(GameFn::mode1_scene_pointer, kLeaveHandler), -1);
  EXPECT_EQ(PartyState::scene_press.get(), kNoPressPoint);
  // Both controls set the same cursors, "3 1" on entering and "-1 0" on leaving. They differ in
  // their answers: -2 for the door and -1 for the scene.
  EXPECT_EQ(cursors(), (Lines{"3 1", "-1 0", "3 1", "-1 0"}));
  EXPECT_EQ(handle(GameFn::mode1_scene_pointer, kMouseEventHandler, 0, 77), -1);
  // The press point packs y into the high 16 bits and x into the low 16, here row 77 and the
  // column 430 that handle() supplies.
  EXPECT_EQ(PartyState::scene_press.get(), (77u << 16) | 430u);
  EXPECT_EQ(handle(GameFn::mode1_scene_pointer, kReleaseHandler), -2);
}

// Holding the mouse leaves for the destination, answer 11, when the pointer is more than 20 rows
// from the pressed row, a preset is active and at least one walker is placed. In view 1 the marker
// must be shown too. A walker that is still walking gives -2, and an unmet condition gives -1.
TEST_F(PartyHandlers, DraggingTheSceneLeavesForTheDestinationOnceThePartyStands) {
  PartyState::marker_sprite.set(kDestinationMarker);
  struct Case {
    const char* what;
    std::int32_t pressed_y, preset, view, walkers;
    bool marker_shown, walking;
    std::int32_t pointer_y, answer;
  };
  // Pressed at row 50, row 71 is 21 rows below and row 29 is 21 rows above, so both leave; row 70
  // is exactly 20 away and does not.
  for (const Case& c : {Case{"four empty slots", 50, 1, 0, 0, false, false, 100, -1},
                        Case{"a walker placed", 50, 1, 0, 1, false, false, 71, 11},
                        Case{"upwards", 50, 1, 0, 2, false, false, 29, 11},
                        Case{"20 rows", 50, 1, 0, 1, false, false, 70, -1},
                        Case{"no preset", 50, 0, 0, 1, false, false, 100, -1},
                        Case{"no press", -1, 1, 0, 1, false, false, 100, -1},
                        Case{"a walker walking", 50, 1, 0, 2, false, true, 100, -2},
                        Case{"view 1 before the marker", 50, 1, 1, 1, false, false, 100, -1},
                        Case{"view 1 with the marker", 50, 1, 1, 1, true, false, 100, 11}}) {
    SCOPED_TRACE(c.what);
    // For the "no press" case, -1 shifted up leaves 0xFFFF in the row half. That must count as no
    // press and not as a row far from the pointer.
    PartyState::scene_press.set((static_cast<std::uint32_t>(c.pressed_y) << 16) | 400u);
    PartyState::preset_active.set(c.preset);
    PartyState::view.set(c.view);
    Sprite(kDestinationMarker).flags().set(c.marker_shown ? Sprite::kShown : 0);
    walking_ = c.walking;
    // The first c.walkers slots are filled with walkers 3, 4 and so on, and the rest are emptied
    // again, because earlier cases leave theirs behind. The sprite addresses lie Sprite::kBytes
    // apart so that the records do not overlap.
    for (std::uint32_t s = 0; s < Mode1Slot::kCount; ++s) {
      const bool placed = static_cast<std::int32_t>(s) < c.walkers;
      PartyState::slot(s).walker().set(placed ? 3 + static_cast<std::int32_t>(s)
                                              : Mode1Slot::kEmpty);
      PartyState::slot(s).sprite().set(placed ? 0x00E40000 + Sprite::kBytes * s : 0);
    }
    EXPECT_EQ(handle(GameFn::mode1_scene_pointer, kMouseHeldHandler, 0, c.pointer_y), c.answer);
  }
}

}  // namespace
