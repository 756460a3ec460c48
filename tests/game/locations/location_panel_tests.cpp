// The panel's controls as they lie in guest memory after the construction:
// their order, rectangles, pictures and handler entries, the slider by the
// item row, and the end when a control cannot be allocated.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/locations/location_panel.h"
#include "game/records/location_screen_state.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/locations/location_screen_test.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

// What one control is expected to look like. The entries are compared as a whole vector, so their
// order in the control is part of the expectation.
struct PanelRow {
  std::string name;
  std::array<std::int16_t, 4> rect;
  std::vector<PanelEntry> entries;
  // The global that keeps the control, 0 when none does.
  std::uint32_t global = 0;
};

// A button's four entries: draw (its own address), press (the action),
// enter and leave.
std::vector<PanelEntry> button_entries(std::uint32_t button, GameFn action) {
  // The draw entry carries the control's own address, so these entries can only be written down
  // once the button exists. Entering and leaving share one function, told apart by 0 and 1.
  return {{kDrawHandler, button, at(GameFn::button_draw)},
          {kMouseEventHandler, at(action), at(GameFn::button_press)},
          {kEnterHandler, 0, at(GameFn::button_hover)},
          {kLeaveHandler, 1, at(GameFn::button_hover)}};
}

// Press and release go to the same function with the same slot number. The leave entry is present
// but has neither argument nor function, and it must be listed for the vectors to be equal.
std::vector<PanelEntry> slot_entries(std::uint32_t i) {
  return {{kMouseEventHandler, i, at(GameFn::item_slot_click)},
          {kReleaseHandler, i, at(GameFn::item_slot_click)},
          {kDrawHandler, i, at(GameFn::draw_item_slot)},
          {kEnterHandler, i, at(GameFn::hover_item_slot)},
          {kLeaveHandler, 0, 0}};
}

std::vector<PanelEntry> mode_entries(std::uint32_t n) {
  return {{kMouseEventHandler, n, at(GameFn::mode_button_click)},
          {kDrawHandler, n, at(GameFn::draw_mode_buttons)}};
}

const std::vector<PanelEntry> kCursorEnterLeave = {
    {kEnterHandler, 0, at(GameFn::control_cursor_enter_leave)},
    {kLeaveHandler, 1, at(GameFn::control_cursor_enter_leave)}};

class LocationPanel : public LocationScreenTest {
 protected:
  void SetUp() override {
    LocationScreenTest::SetUp();
    // The root must exist before the panel is built, because the construction hangs its controls
    // on it.
    root_ = make_control(kScreenRoot, 0, 0, 639, 479);
  }

  // The controls made by the construction, in the table's order.
  std::vector<std::uint32_t> build() {
    // The table already holds the root and may hold more, so the new controls are those behind the
    // old size. This relies on the construction adding at the end.
    const std::size_t before = table().size();
    game_call<GameFn::build_location_panel>(root_);
    const std::vector<std::uint32_t> all = table();
    return {all.begin() + static_cast<std::ptrdiff_t>(before), all.end()};
  }

  std::uint32_t root_ = 0;
};

TEST_F(LocationPanel, MakesEveryControlInOrderWithItsRectangleAndHandlers) {
  const std::vector<std::uint32_t> made = build();
  // Eight controls up to the confirm button, six slots, the left area, two scroll buttons, the
  // strip and the label line make 19. The check must stop the test, as fixed positions such as
  // made[16] are used below.
  ASSERT_EQ(made.size(), 19u);  // no slider item: no knob

  EXPECT_EQ(entries_of(root_),
            (std::vector<PanelEntry>{{kMouseFreeHandler, 0, at(GameFn::hover_location_view)},
                                     {kReleaseHandler, 0, at(GameFn::handle_view_click)},
                                     {kMouseEventHandler, 0, at(GameFn::handle_view_click)},
                                     {kRightPressHandler, 255, at(GameFn::location_key_command)},
                                     {kKeyHandler, 0, at(GameFn::location_key_command)},
                                     {kMouseHeldHandler, 0, at(GameFn::drag_location_object)}}));

  // Rows stand in the order of construction, so a row's index is its control's index: the game
  // menu is 1, the slots are 8 to 13 and the scroll buttons 15 and 16. The mode buttons are made
  // in the order 0, 2, 3, 1, while their table entries, 12 bytes each, go by number.
  std::vector<PanelRow> rows = {
      {"panel", {0, 400, 639, 479}, {}, kLocationPanelControl.address()},
      {"game menu", {0, 421, 45, 479}, button_entries(made[1], GameFn::open_game_menu)},
      {"next character", {50, 426, 98, 477},
       {{kMouseEventHandler, 0, at(GameFn::next_player_character)}},
       kLocationNextCharacterButton.address()},
      {"mode 0", {108, 424, 147, 450}, mode_entries(0), kLocationModeButtons},
      {"mode 2", {108, 451, 147, 476}, mode_entries(2), kLocationModeButtons + 24},
      {"mode 3", {148, 424, 188, 450}, mode_entries(3), kLocationModeButtons + 36},
      {"mode 1", {148, 451, 188, 476}, mode_entries(1), kLocationModeButtons + 12},
      {"confirm", {191, 427, 231, 474}, {{kMouseEventHandler, 0, at(GameFn::panel_confirm_click)}}},
  };
  // Slots are 54 apart, except between the third and fourth, where the step is 124 and the two
  // scroll buttons find their place.
  const std::array<std::int16_t, 6> slot_lefts = {242, 296, 350, 474, 528, 582};
  for (std::uint32_t i = 0; i < 6; ++i)
    rows.push_back({"slot " + std::to_string(i),
                    {slot_lefts[i], 427, static_cast<std::int16_t>(slot_lefts[i] + 51), 474},
                    slot_entries(i),
                    kLocationItemSlots + 4 * i});
  rows.push_back({"left area", {0, 400, 241, 479}, kCursorEnterLeave});
  rows.push_back({"back", {413, 427, 437, 475}, button_entries(made[15], GameFn::item_row_scroll_back),
                  kLocationItemRowBack.address()});
  rows.push_back({"forward", {438, 427, 462, 475},
                  button_entries(made[16], GameFn::item_row_scroll_forward),
                  kLocationItemRowForward.address()});
  rows.push_back({"slider strip", {410, 401, 639, 420}, {}, kLocationSliderStrip.address()});
  rows.push_back({"label line", {0, 402, 409, 418},
                  {{kDrawHandler, kLocationSliderLabel.address(), at(GameFn::draw_panel_label)}},
                  kLocationLabelLine.address()});

  ASSERT_EQ(rows.size(), made.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].name);
    const UiControl control(made[i]);
    // All the controls hang directly on the root, even those lying inside the panel's rectangle.
    EXPECT_EQ(control.parent().get(), root_);
    // The placement is four 16-bit words in the order left, top, right, bottom.
    const std::uint32_t place = control.placement();
    EXPECT_EQ((std::array<std::int16_t, 4>{rds16(place), rds16(place + 2), rds16(place + 4),
                                           rds16(place + 6)}),
              rows[i].rect);
    EXPECT_EQ(entries_of(made[i]), rows[i].entries);
    if (rows[i].global != 0) {
      EXPECT_EQ(rd32(rows[i].global), made[i]);
    }
  }

  // The next-character control's absolute rectangle is its own.
  EXPECT_EQ(UiControl(made[2]).left().get(), 50);
  EXPECT_EQ(UiControl(made[2]).bottom().get(), 477);
  // Pictures: the three buttons' and the mode buttons' by number.
  const auto button_pictures = [](std::uint32_t button) {
    return std::array<std::uint32_t, 3>{rd32(button + 56), rd32(button + 60), rd32(button + 64)};
  };
  // The game menu uses picture 1 in both its first and third place, which is why 1 is fetched
  // twice in the list below.
  EXPECT_EQ(button_pictures(made[1]), (std::array{picture(1), picture(2), picture(1)}));
  EXPECT_EQ(button_pictures(made[15]), (std::array{picture(9), picture(10), picture(11)}));
  EXPECT_EQ(button_pictures(made[16]), (std::array{picture(6), picture(7), picture(8)}));
  for (std::uint32_t n = 0; n < 4; ++n) {
    const std::uint32_t entry = kLocationModeButtons + 12 * n;
    // The pictures go by the button's number and not by the order of making: button 1 has 15 and
    // 16, button 3 has 19 and 20.
    EXPECT_EQ(rd32(entry + 4), picture(13 + 2 * n)) << n;
    EXPECT_EQ(rd32(entry + 8), picture(14 + 2 * n)) << n;
  }
  // The pictures are fetched in this order; the background and the strip
  // without knob are drawn.
  std::vector<RecordedCall> fetches;
  for (const std::uint32_t item :
       {0u, 1u, 2u, 1u, 13u, 14u, 17u, 18u, 19u, 20u, 15u, 16u, 11u, 10u, 9u, 8u, 7u, 6u, 22u})
    fetches.push_back({GameFn::get_bundle_item, {kPanelBundle, item}});
  // The whole sequence is compared, so a picture fetched once too often or in another place fails
  // too. The mode pictures follow the order of construction, 15 and 16 last, and the scroll
  // buttons fetch theirs from the highest number down.
  EXPECT_EQ(pictures_.calls_of(GameFn::get_bundle_item), fetches);
  EXPECT_EQ(pictures_.calls_of(GameFn::draw_picture),
            (std::vector<RecordedCall>{{GameFn::draw_picture, {0, 400, picture(0)}},
                                       {GameFn::draw_picture, {411, 401, picture(22)}}}));
  EXPECT_EQ(kLocationSliderKnob.get(), 0u);
}

// The item is tried at the first and at the last place of the row, so a check of one fixed place
// would fail. An active slider has a knob and handlers on its strip; an inactive one has neither
// and shows picture 22 instead.
TEST_F(LocationPanel, SliderIsActiveExactlyWhenTheItemRowHoldsItsItem) {
  const struct {
    std::vector<std::uint32_t> items;
    bool active;
  } cases[] = {
      {{}, false},
      {{0x7001, 0x7002, 0x7004}, false},
      {{kSliderItem, 0x7001, 0x7002}, true},
      {{0x7001, 0x7002, kSliderItem}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.items.size() << " items, active " << c.active);
    set_item_row(c.items);
    // A leftover value shows that the construction sets the global in both cases, to the new knob
    // or back to 0.
    kLocationSliderKnob.set(0x1234);  // a knob of an earlier screen
    // Fetches and drawings of the previous case would otherwise be counted in this one.
    pictures_.clear();
    const std::vector<std::uint32_t> made = build();
    const std::uint32_t strip = kLocationSliderStrip.get();
    const std::uint32_t knob = kLocationSliderKnob.get();
    if (c.active) {
      ASSERT_EQ(made.size(), 20u);
      // The strip is control 17, so the knob takes 18 and moves the label line to 19.
      EXPECT_EQ(made[18], knob);  // made after the strip, before the label line
      EXPECT_EQ(entries_of(strip), active_slider_strip_entries());
      const UiControl record(knob);
      EXPECT_EQ(record.parent().get(), strip);
      EXPECT_EQ((std::array<std::int16_t, 4>{rds16(record.placement()), rds16(record.placement() + 2),
                                             rds16(record.placement() + 4),
                                             rds16(record.placement() + 6)}),
                (std::array<std::int16_t, 4>{2, 2, 18, 21}));
      // The mask leaves other flags out of the comparison; only these two must be set.
      EXPECT_EQ(record.flags().get() & (kControlKeepsBackground | kControlMoved),
                kControlKeepsBackground | kControlMoved);
      EXPECT_EQ(entries_of(knob),
                (std::vector<PanelEntry>{{kDrawHandler, 0, at(GameFn::draw_slider_knob)}}));
      EXPECT_EQ(pictures_.calls_of(GameFn::draw_picture).size(), 1u);  // the background only
    } else {
      ASSERT_EQ(made.size(), 19u);
      EXPECT_EQ(knob, 0u);
      EXPECT_TRUE(entries_of(strip).empty());
      EXPECT_EQ(pictures_.calls_of(GameFn::draw_picture).back(),
                (RecordedCall{GameFn::draw_picture, {411, 401, picture(22)}}));
    }
    // The root takes the panel with it; the next case starts afresh.
    game_call<GameFn::mem_release>(game_call<GameFn::destroy_control>(root_));
    root_ = make_control(kScreenRoot, 0, 0, 639, 479);
  }
}

// Only requests of exactly a button's size fail. The panel, made first, still succeeds, and the
// game-menu button is the first to be refused. The construction must then report a fatal end with
// code 1 and not go on to write into a control it did not get.
TEST_F(LocationPanel, ControlThatCannotBeAllocatedEndsTheGameWithoutItsHandlers) {
  g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size == kButtonBytes; };
  const std::size_t before = table().size();
  EXPECT_THROW(game_call<GameFn::build_location_panel>(root_), GuestProgramExit);
  // The report is read by index below, so the test has to stop here if there is none.
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 1u);
  // The panel was made; the game-menu button was not, and nothing after it.
  EXPECT_EQ(table().size(), before + 1);
}

}  // namespace
