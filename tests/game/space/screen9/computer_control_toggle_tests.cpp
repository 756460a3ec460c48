// The computer-control toggles of the two space screens, the icons that show
// their state, and the lock of the mode-9 panels.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ai_program_records.h"
#include "game/space/scene/panel_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/space_test.h"

namespace {

constexpr std::uint32_t kMode7Toggle = PanelItemTables::mode7_toggle_item;
constexpr std::uint32_t kMode9Toggle = PanelItemTables::mode9_toggle_item;
// Added to 0x700 plus the index for mode-7 table entries and to 0x900 plus the index for mode-9
// ones, so an icon value names its table and entry: 0xC70E is mode-7 entry 14.
constexpr std::uint32_t kIconBase = 0xC000;
// Bit 3 of a ship's flag byte 3. A ship that has it does not count as company for the mode-7
// toggle, whatever its other bits: 0x09 is no company, 0x00 and 0xF7 are.
constexpr std::uint8_t kNoCompany = 0x08;

// The one call when it is expected, else none.
std::vector<NeighbourCall> only_if(bool expected, const NeighbourCall& call) {
  return expected ? std::vector<NeighbourCall>{call} : std::vector<NeighbourCall>{};
}

// The routines listed in SetUp are replaced by recording fakes, so the tests see which calls the
// mode-7 toggle makes and which state it writes itself. The player's ship is added first, ahead of
// the others.
class Mode7ControlToggle : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    for (const auto& [neighbour, arity] :
         {std::pair{GameFn::sound_play_effect, 2u}, {GameFn::sound_queue_effect, 2u},
          {GameFn::ship_apply_group7_state, 0u}, {GameFn::mode7_toggle_groups_1_2_entry, 0u},
          {GameFn::mode7_panel_reset_values, 0u}, {GameFn::ai_start_pending_program, 1u},
          {GameFn::ship_select_system_profile, 1u}, {GameFn::mode7_refresh_control_toggle, 1u}})
      neighbours_.fake(neighbour, arity);
    player_ = add_ship({.kind = 2});
    player_.ai_program().set(0xA1A1);
    const SpacePanel panel = mode7_screen().panel(1);
    // The toggle fills gauges 43 and 44, so the array must reach index 44. Only these two elements
    // get an item, as the tests read no others.
    panel.element_count().set(45);
    panel.elements().set(allocate(PanelElement::kBytes * 45));
    for (const std::uint32_t element : {43u, 44u})
      panel_element(panel, element).item().set(allocate(GaugeItem::kBytes));
  }

  // Reads the signed word four bytes into the gauge item of an element on panel 1. The toggle sets
  // it to 100 when there is company.
  static std::int32_t filled_value(std::uint32_t element) {
    return static_cast<std::int32_t>(
        rd32(panel_element(mode7_screen().panel(1), element).item().get() + 4));
  }

  GameCallRecorder neighbours_;
  ShipRecord player_{0};
};

// Company means at least one other ship without the kNoCompany bit. With company, the pending
// program starts only if player_handed_over is set, and profile 4 is selected only if the current
// one is not 4 already. Without company the toggle still turns on, plays its sounds and refreshes
// its icon, but leaves the gauges, kCategory12On and the profile alone.
TEST_F(Mode7ControlToggle, SwitchingOnWithCompanyTakesTheProfileOfCompany) {
  struct Case {
    std::vector<std::uint8_t> others;  // flag byte 3 of each other ship
    std::uint8_t handed_over;
    std::int32_t profile;
    bool company, started, selected;
  };
  const Case cases[] = {
      {{}, 1, 2, false, false, false},
      {{kNoCompany, kNoCompany | 0x01}, 1, 2, false, false, false},
      {{0x00}, 0, 2, true, false, true},
      {{0xF7}, 1, 4, true, true, false},
      {{kNoCompany, 0x00}, 1, 3, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.others.size() << " others, profile " << c.profile);
    // Cutting the count back to 1 leaves the player's ship and drops those the previous case
    // added.
    ship_list().count().set(1);
    // The shift puts the case's byte into bits 24 to 31 of the flags word, which is byte 3 in
    // little-endian order: 0x08 becomes 0x08000000.
    for (const std::uint8_t flags : c.others)
      add_ship({.kind = 5, .flags = static_cast<std::uint32_t>(flags) << 24});
    // The toggle changes much of this state, so each case sets it afresh. The switch has to be 0,
    // or the call would take the switching-off path.
    AiInterpreterState::player_handed_over.set(c.handed_over);
    kCurrentSystemProfile.set(c.profile);
    kCategory12On.set(1);
    mode7_screen().computer_control().set(0);
    player_.ai_on().set(0);
    neighbours_.clear();

    game_call<GameFn::mode7_toggle_computer_control>(kMode7Toggle);
    EXPECT_EQ(mode7_screen().computer_control().get(), 1);
    EXPECT_EQ(player_.ai_on().get(), 1);
    EXPECT_EQ(neighbours_.calls_among({GameFn::sound_play_effect, GameFn::sound_queue_effect}),
              (std::vector<NeighbourCall>{{GameFn::sound_play_effect, {5, 0}},
                                          {GameFn::sound_queue_effect, {7, 0}}}));
    const std::size_t company = c.company ? 1 : 0;
    EXPECT_EQ(neighbours_.calls_of(GameFn::ship_apply_group7_state).size(), company);
    EXPECT_EQ(neighbours_.calls_of(GameFn::mode7_toggle_groups_1_2_entry).size(), company);
    EXPECT_EQ(neighbours_.calls_of(GameFn::mode7_panel_reset_values).size(), company);
    EXPECT_EQ(kCategory12On.get(), c.company ? 0 : 1);
    EXPECT_EQ(filled_value(43), c.company ? 100 : 0);
    EXPECT_EQ(filled_value(44), c.company ? 100 : 0);
    EXPECT_EQ(neighbours_.calls_of(GameFn::ai_start_pending_program),
              only_if(c.started, {GameFn::ai_start_pending_program, {0xA1A1}}));
    EXPECT_EQ(neighbours_.calls_of(GameFn::ship_select_system_profile),
              only_if(c.selected, {GameFn::ship_select_system_profile, {4}}));
    EXPECT_EQ(neighbours_.calls_of(GameFn::mode7_refresh_control_toggle),
              (std::vector<NeighbourCall>{{GameFn::mode7_refresh_control_toggle, {kMode7Toggle}}}));
    // The gauges go back to 0 by hand. Otherwise the 100 written in the third case would still be
    // there in the fourth and pass for a fresh fill.
    wr32(panel_element(mode7_screen().panel(1), 43).item().get() + 4, 0);
    wr32(panel_element(mode7_screen().panel(1), 44).item().get() + 4, 0);
  }
}

// Compares the whole ship record byte by byte, so a write to a field not listed as cleared fails
// the test. The recorder must stay empty as well: switching off plays no sound and does not
// refresh the icon, which is why an item of 0 will do.
TEST_F(Mode7ControlToggle, SwitchingOffOnlyStopsThePlayersAi) {
  add_ship({.kind = 5});
  mode7_screen().computer_control().set(1);
  player_.ai_on().set(1);
  player_.has_camera_point().set(1);
  for (std::uint32_t axis = 0; axis < 3; ++axis) {
    player_.flight_control(axis).set(1.5F);
    player_.camera_point().component(axis).set(2.5F);
  }
  const std::vector<std::uint8_t> before = peek_bytes(player_.address(), ShipRecord::kBytes);
  kCurrentSystemProfile.set(2);
  kCategory12On.set(1);

  game_call<GameFn::mode7_toggle_computer_control>(0u);
  EXPECT_EQ(mode7_screen().computer_control().get(), 0);
  EXPECT_TRUE(neighbours_.calls().empty());
  std::vector<std::uint8_t> expected = before;
  // Two groups of three four-byte floats, at 352 to 363 and 440 to 451; 0.0F is four zero bytes.
  // Together with the single bytes at 452 and 1364 they are the only parts of the record that may
  // change.
  for (const std::uint32_t cleared : {352u, 356u, 360u, 440u, 444u, 448u})
    for (std::uint32_t b = 0; b < 4; ++b) expected[cleared + b] = 0;
  expected[452] = 0;
  expected[1364] = 0;
  EXPECT_EQ(peek_bytes(player_.address(), ShipRecord::kBytes), expected);
  EXPECT_EQ(kCurrentSystemProfile.get(), 2);
  EXPECT_EQ(kCategory12On.get(), 1);
}

TEST_F(Mode7ControlToggle, NothingHappensWithoutScreenShipsOrPanel) {
  // Each use takes one thing away, toggles, and puts it back before the checks, so these read the
  // real screen and ship again and the next use starts from a complete set-up.
  const auto without = [&](auto take_away, auto put_back) {
    take_away();
    game_call<GameFn::mode7_toggle_computer_control>(kMode7Toggle);
    put_back();
    EXPECT_EQ(mode7_screen().computer_control().get(), 0);
    EXPECT_EQ(player_.ai_on().get(), 0);
    EXPECT_TRUE(neighbours_.calls().empty());
  };
  const std::uint32_t screen = kMode7ScreenPointer.get();
  const std::uint32_t list = kShipListPointer.get();
  const std::uint32_t elements = mode7_screen().panel(1).elements().get();
  without([] { kMode7ScreenPointer.set(0); }, [&] { kMode7ScreenPointer.set(screen); });
  without([] { kShipListPointer.set(0); }, [&] { kShipListPointer.set(list); });
  without([] { ship_list().player().set(0); }, [&] { ship_list().player().set(player_.address()); });
  without([] { mode7_screen().panel(1).elements().set(0); },
          [&] { mode7_screen().panel(1).elements().set(elements); });
}

class Mode9ControlToggle : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    for (const auto& [neighbour, arity] :
         {std::pair{GameFn::sound_play_effect, 2u}, {GameFn::sound_queue_effect, 2u},
          {GameFn::ship_select_system_profile_click, 1u},
          {GameFn::mode9_refresh_control_toggle, 1u}})
      neighbours_.fake(neighbour, arity);
  }

  GameCallRecorder neighbours_;
};

// The complete call list is compared, so the order counts: both sounds, then the current profile,
// 3, selected again, then the icon refresh with the item passed in.
TEST_F(Mode9ControlToggle, OnReappliesTheCurrentProfileAndOffChangesNoSystem) {
  kCurrentSystemProfile.set(3);
  mode9_screen().computer_control().set(0);
  game_call<GameFn::mode9_toggle_computer_control>(kMode9Toggle);
  EXPECT_EQ(mode9_screen().computer_control().get(), 1);
  EXPECT_EQ(neighbours_.calls(),
            (std::vector<NeighbourCall>{
                {GameFn::sound_play_effect, {6, 0}},
                {GameFn::sound_queue_effect, {9, 0}},
                {GameFn::ship_select_system_profile_click, {3}},
                {GameFn::mode9_refresh_control_toggle, {kMode9Toggle}},
            }));

  neighbours_.clear();
  game_call<GameFn::mode9_toggle_computer_control>(0u);
  EXPECT_EQ(mode9_screen().computer_control().get(), 0);
  EXPECT_TRUE(neighbours_.calls().empty());

  kMode9ScreenPointer.set(0);
  game_call<GameFn::mode9_toggle_computer_control>(kMode9Toggle);
  EXPECT_TRUE(neighbours_.calls().empty());
}

// Both icon tables are filled with distinct words and both bundles hold as many items as the
// tables have entries, so a refresh finds each icon it asks for unless a test serves a smaller
// bundle.
class ControlToggleIcons : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    neighbours_.fake(GameFn::panel_draw_bitmap_pair2, 1);
    const std::uint32_t mode7_icons = allocate(4 * kTableEntries);
    const std::uint32_t mode9_icons = allocate(4 * kTableEntries);
    for (std::uint32_t i = 0; i < kTableEntries; ++i) {
      wr32(mode7_icons + 4 * i, kIconBase + 0x700 + i);
      wr32(mode9_icons + 4 * i, kIconBase + 0x900 + i);
    }
    mode7_screen().bitmap_items().set(mode7_icons);
    mode9_screen().bitmap_table().set(mode9_icons);
    serve_bitmap_bundle(kPanelBitmapBundle, kTableEntries);
    serve_bitmap_bundle(kMode9BitmapBundle, kTableEntries);
  }

  static constexpr std::uint32_t kTableEntries = 20;
  GameCallRecorder neighbours_;
};

// Switched on, the lower-numbered icon is the released one and the next is the pressed one;
// switched off, they trade places. Both are written even when the other space screen is current,
// and only the drawing call depends on kCurrentSpaceScreen.
TEST_F(ControlToggleIcons, TheIconOrderShowsTheStateAndOnlyTheShownScreenDraws) {
  struct Case {
    std::int32_t screen;
    bool on;
    std::int32_t current;
    std::uint32_t first, second;
    bool drawn;
  };
  const Case cases[] = {
      {7, true, 7, 0x70E, 0x70F, true},   {7, false, 7, 0x70F, 0x70E, true},
      {7, true, 9, 0x70E, 0x70F, false},  {9, true, 9, 0x90B, 0x90C, true},
      {9, false, 9, 0x90C, 0x90B, true},  {9, false, 7, 0x90C, 0x90B, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "screen " << c.screen << " on " << c.on << " current "
                                    << c.current);
    neighbours_.clear();
    kCurrentSpaceScreen.set(c.current);
    const std::uint32_t item = c.screen == 7 ? kMode7Toggle : kMode9Toggle;
    if (c.screen == 7) {
      mode7_screen().computer_control().set(c.on ? 1 : 0);
      game_call<GameFn::mode7_refresh_control_toggle>(item);
    } else {
      mode9_screen().computer_control().set(c.on ? 1 : 0);
      game_call<GameFn::mode9_refresh_control_toggle>(item);
    }
    const PanelPushButton toggle(item);
    EXPECT_EQ(toggle.released_icon().get(), kIconBase + c.first);
    EXPECT_EQ(toggle.pressed_icon().get(), kIconBase + c.second);
    EXPECT_EQ(neighbours_.calls_of(GameFn::panel_draw_bitmap_pair2),
              only_if(c.drawn, {GameFn::panel_draw_bitmap_pair2, {item}}));
  }
}

// The icons are items 14 and 15 of the mode-7 bundle and 11 and 12 of the
// mode-9 bundle. The screens' tables hold words past their bundles' items
// here: an icon the bundle does not hold shows nothing (0), in a bundle of
// 10 items and as the item just at the bundle's count.
TEST_F(ControlToggleIcons, IconsPastTheBundlesItemsShowNothing) {
  // Indices run from 0, so 12 items hold icon 11 but not 12, and 15 hold icon 14 but not 15. The
  // toggles stay on throughout, which makes the released icon the on one.
  const struct {
    std::uint32_t items;
    std::uint32_t mode7_on, mode7_off, mode9_on, mode9_off;
  } cases[] = {
      {10, 0, 0, 0, 0},
      {12, 0, 0, kIconBase + 0x90B, 0},
      {15, kIconBase + 0x70E, 0, kIconBase + 0x90B, kIconBase + 0x90C},
  };
  kCurrentSpaceScreen.set(7);
  mode7_screen().computer_control().set(1);
  mode9_screen().computer_control().set(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.items << " items");
    serve_bitmap_bundle(kPanelBitmapBundle, c.items);
    serve_bitmap_bundle(kMode9BitmapBundle, c.items);
    game_call<GameFn::mode7_refresh_control_toggle>(kMode7Toggle);
    game_call<GameFn::mode9_refresh_control_toggle>(kMode9Toggle);
    EXPECT_EQ(PanelPushButton(kMode7Toggle).released_icon().get(), c.mode7_on);
    EXPECT_EQ(PanelPushButton(kMode7Toggle).pressed_icon().get(), c.mode7_off);
    EXPECT_EQ(PanelPushButton(kMode9Toggle).released_icon().get(), c.mode9_on);
    EXPECT_EQ(PanelPushButton(kMode9Toggle).pressed_icon().get(), c.mode9_off);
  }
}

// Five panels of three elements, all active and with the same click routine at first, so both a
// change and its absence show.
class Mode9PanelLocks : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    for (std::uint32_t panel = 0; panel < 5; ++panel) {
      mode9_screen().panel(panel).element_count().set(3);
      mode9_screen().panel(panel).elements().set(allocate(PanelElement::kBytes * 3));
      for (std::uint32_t index = 0; index < 3; ++index) {
        const PanelElement element = panel_element(mode9_screen().panel(panel), index);
        element.active().set(1);
        element.last_click_routine().set(0x4444);
      }
    }
  }

  // Elements 0 and 2 trade the active flag between locked and unlocked. Element 1 has to stay
  // active, and element 0 keeps its 0x4444 routine throughout; only element 2 has its routine
  // replaced.
  static void expect_panels(std::uint8_t leave_active, std::uint8_t locked_active,
                            std::uint32_t routine) {
    for (std::uint32_t panel = 0; panel < 5; ++panel) {
      SCOPED_TRACE(testing::Message() << "panel " << panel);
      const SpacePanel p = mode9_screen().panel(panel);
      EXPECT_EQ(panel_element(p, 0).active().get(), leave_active);
      EXPECT_EQ(panel_element(p, 0).last_click_routine().get(), 0x4444u);
      EXPECT_EQ(panel_element(p, 1).active().get(), 1);
      EXPECT_EQ(panel_element(p, 2).active().get(), locked_active);
      EXPECT_EQ(panel_element(p, 2).last_click_routine().get(), routine);
    }
  }
};

TEST_F(Mode9PanelLocks, LockAndUnlockSwapTheButtonsAndAlwaysAskForARedraw) {
  const std::uint32_t locked_click = guest_address_of(GameFn::space_locked_panel_click);
  // The second round locks panels that are locked already: the result must be the same, and the
  // request, cleared before the call, must be set again.
  for (int round = 0; round < 2; ++round) {
    SpaceFrameState::redraw_request.set(0);
    game_call<GameFn::mode9_lock_panels>();
    expect_panels(0, 1, locked_click);
    EXPECT_EQ(SpaceFrameState::redraw_request.get(), 1);
  }
  for (int round = 0; round < 2; ++round) {
    SpaceFrameState::redraw_request.set(0);
    game_call<GameFn::mode9_unlock_panels>();
    // Unlocking sets the routine of element 2 to 0; the 0x4444 it had before the lock is not
    // brought back.
    expect_panels(1, 0, 0);
    EXPECT_EQ(SpaceFrameState::redraw_request.get(), 1);
  }
}

// A null element array and then a null screen pointer: neither may be followed, yet the redraw is
// requested in both cases.
TEST_F(Mode9PanelLocks, PanelsThatAreNotBuiltAreSkipped) {
  for (std::uint32_t panel = 0; panel < 5; ++panel) mode9_screen().panel(panel).elements().set(0);
  game_call<GameFn::mode9_lock_panels>();
  EXPECT_EQ(SpaceFrameState::redraw_request.get(), 1);
  kMode9ScreenPointer.set(0);
  SpaceFrameState::redraw_request.set(0);
  game_call<GameFn::mode9_unlock_panels>();
  EXPECT_EQ(SpaceFrameState::redraw_request.get(), 1);
}

}  // namespace
