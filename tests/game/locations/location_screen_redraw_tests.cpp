// The location screen's redraw over faked neighbours: the panel's pictures
// and marks, the walk mode and the panel switches that the location asks
// for, the debug monitor's menu made once, the overlays switched on, the
// cursor stack emptied; the panel switches themselves and the overlay
// commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/registry/registry.h"
#include "game/debug/monitor_records.h"
#include "game/records/ui_control.h"
#include "game/locations/location_screen_redraw.h"
#include "game/records/location_screen_state.h"
#include "game/screen/frame_globals.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/image_texts.h"
#include "tests/game/support/script_test.h"

namespace {

// These are plain numbers that the fakes hand out and the tests compare. They lie 0x10000 apart,
// so a small item number added to one never reaches the next.
constexpr std::uint32_t kRedrawBundle = 0x00B00000;
constexpr std::uint32_t kPictureBase = 0x00B10000;
constexpr std::uint32_t kMonitorItems = 0x00B20000;

// Every neighbour is a recording fake and the redraw itself is real, so a test sets globals and
// fields of the location record, calls redraw_location_screen and reads the recorded calls back in
// order.
class LocationRedrawTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // The dirty rectangle expected for the whole frame, 0, 0, 639, 479, ends one short of each of
    // these two sizes.
    wr32(kScreenPitch, 640);
    wr32(kScreenHeight, 480);
    kLocationPanelPictures.set(kRedrawBundle);
    for (const GameFn function :
         {GameFn::draw_picture, GameFn::mark_rect_dirty, GameFn::panel_slots_mark_redraw,
          GameFn::draw_mode_buttons, GameFn::refresh_location_objects, GameFn::mode_button_click,
          GameFn::mouse_input_read, GameFn::hover_location_view, GameFn::run_modal_dialog,
          GameFn::draw_area_outlines, GameFn::draw_object_boxes, GameFn::draw_object_marks,
          GameFn::debug_monitor_draw_menu_bar})
      fake_neighbour(function);
    // The answer carries the item number, so a recorded draw tells which picture it used: item 22
    // comes out as kPictureBase + 22.
    fake_neighbour(GameFn::get_bundle_item, [](const RecordedCall& call) {
      return kPictureBase + call.arguments[1];
    });
    // The answer is the depth before the pop, and all ones once nothing is left. With two cursors
    // the calls answer 2, 1 and then 0xFFFFFFFF, so emptying the stack takes three calls.
    fake_neighbour(GameFn::push_pop_cursor, [this](const RecordedCall&) {
      return cursors_ > 0 ? static_cast<std::uint32_t>(cursors_--) : 0xFFFFFFFFu;
    });
    // Items lie 32 bytes apart in the order they are made, which lets a test work out each item's
    // address in advance.
    fake_neighbour(GameFn::debug_monitor_add_item, [this](const RecordedCall&) {
      return kMonitorItems + 32 * static_cast<std::uint32_t>(items_made_++);
    });
    // An actor of -1 and request bytes of 0xFF, which is -1 when read as signed, ask for nothing.
    // Tests that want a refresh or a switch overwrite them.
    wr32(current_location() + kLocationActor, 0xFFFFFFFFu);
    wr8(current_location() + kLocationLockRequest, 0xFF);
    wr8(current_location() + kLocationSwitchRequest, 0xFF);
  }

  // The panel and its slider strip under the screen root, at the places
  // the panel's construction gives them.
  std::uint32_t build_panel() {
    const std::uint32_t panel = control_at(0, 400);
    kLocationPanelControl.set(panel);
    // The strip's picture is expected at 411, 401, one pixel to the right of this corner.
    kLocationSliderStrip.set(control_at(410, 401));
    return panel;
  }
  std::uint32_t control_at(std::int16_t x, std::int16_t y) {
    // Only the corner is written here; the control system takes no part in making this record.
    const UiControl control(fixture_block(UiControl::kBytes));
    control.left().set(x);
    control.top().set(y);
    return control.address();
  }
  std::vector<std::uint32_t> pictures_drawn() const {
    std::vector<std::uint32_t> words;
    // Each draw becomes three words, x, y and picture, so one comparison checks the number, the
    // order and the places of the draws.
    for (const NeighbourCall& call : calls_of(GameFn::draw_picture))
      words.insert(words.end(), {call.arguments[0], call.arguments[1], call.arguments[2]});
    return words;
  }

  int cursors_ = 0;
  int items_made_ = 0;
};

// Comparing the whole call list also proves what is absent: no picture, no object refresh, no
// menu, and no object boxes, because that overlay is left off.
TEST_F(LocationRedrawTest, WithoutPanelOnlySceneOverlaysAndCursorStack) {
  cursors_ = 2;
  kAreaOutlineOverlay.set(1);
  kObjectMarkOverlay.set(1);
  redraw_location_screen();
  using enum GameFn;
  std::vector<GameFn> seen;
  for (const NeighbourCall& call : neighbour_calls()) seen.push_back(call.function);
  EXPECT_EQ(seen, (std::vector{run_modal_dialog, mark_rect_dirty, draw_area_outlines,
                               draw_object_marks, push_pop_cursor, push_pop_cursor,
                               push_pop_cursor}));
  EXPECT_EQ(calls_of(run_modal_dialog).at(0).arguments.at(0), kScreenRoot);
  EXPECT_EQ(calls_of(run_modal_dialog).at(0).arguments.at(1), 3u);
  const std::vector<std::uint32_t> frame = calls_of(mark_rect_dirty).at(0).arguments;
  EXPECT_EQ(std::vector(frame.begin(), frame.begin() + 4), (std::vector<std::uint32_t>{0, 0, 639, 479}));
  EXPECT_EQ(calls_of(push_pop_cursor).size(), 3u);
}

// Three redraws in a row: one with an actor and a plain strip, one with a knob and no actor, and
// one without the panel's pictures.
TEST_F(LocationRedrawTest, PanelIsDrawnMarkedAndFollowsThePointer) {
  const std::uint32_t panel = build_panel();
  // Any actor but -1 should bring one object refresh. The nonzero second record is there so that
  // its clearing can be seen.
  wr32(current_location() + kLocationActor, 7);
  wr32(current_location() + kLocationSecondActorRecord, 0x1234);
  redraw_location_screen();
  EXPECT_EQ(pictures_drawn(), (std::vector<std::uint32_t>{0, 400, kPictureBase + 0, 411, 401,
                                                          kPictureBase + 22}));
  EXPECT_EQ(calls_of(GameFn::get_bundle_item).at(0).arguments.at(0), kRedrawBundle);
  EXPECT_EQ(calls_of(GameFn::mark_rect_dirty).size(), 2u);
  EXPECT_EQ(calls_of(GameFn::refresh_location_objects).size(), 1u);
  EXPECT_TRUE(UiControl(panel).has(kControlRedraw));
  EXPECT_EQ(rd32(current_location() + kLocationSecondActorRecord), 0u);
  // The record that the mouse was read into has no address known beforehand, so it is taken from
  // the first call and must turn up again as the hover handler's third argument.
  const std::uint32_t mouse = calls_of(GameFn::mouse_input_read).at(0).arguments.at(0);
  const NeighbourCall hover = calls_of(GameFn::hover_location_view).at(0);
  EXPECT_EQ(hover.arguments.at(0), panel);
  EXPECT_EQ(hover.arguments.at(1), 0u);
  EXPECT_EQ(hover.arguments.at(2), mouse);
  // The marks come before the layout pass that draws them.
  const std::vector<NeighbourCall> order = calls_among(
      {GameFn::panel_slots_mark_redraw, GameFn::draw_mode_buttons, GameFn::run_modal_dialog});
  // The two marking calls may come in either order; only the dialog pass has a fixed place, after
  // both.
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[2].function, GameFn::run_modal_dialog);

  clear_neighbour_calls();
  wr32(current_location() + kLocationActor, 0xFFFFFFFFu);
  // With a knob on the strip, picture 22 is no longer drawn and the knob is flagged instead. The
  // flags are compared exactly, so no third flag may be set.
  const UiControl knob(control_at(2, 2));
  kLocationSliderKnob.set(knob.address());
  redraw_location_screen();
  EXPECT_EQ(pictures_drawn(), (std::vector<std::uint32_t>{0, 400, kPictureBase + 0}));
  EXPECT_EQ(knob.flags().get(), kControlRedraw | kControlMoved);
  EXPECT_TRUE(calls_of(GameFn::refresh_location_objects).empty());
  // Without its pictures the panel is still marked and refreshed.
  clear_neighbour_calls();
  kLocationPanelPictures.set(0);
  redraw_location_screen();
  EXPECT_TRUE(calls_of(GameFn::get_bundle_item).empty());
  EXPECT_TRUE(pictures_drawn().empty());
  EXPECT_EQ(calls_of(GameFn::hover_location_view).size(), 1u);
}

TEST_F(LocationRedrawTest, WalkModeGivesWayToUseWhereWalkingIsOff) {
  build_panel();
  struct Case {
    std::int8_t mode;
    std::uint8_t walking_off;
    std::int8_t mode_after;
  };
  // Only mode 1 with walking off changes, to 3. With walking on it stays 1, and modes 0, 2 and 3
  // keep their value though walking is off.
  const Case cases[] = {{1, 1, 3}, {1, 0, 1}, {0, 1, 0}, {2, 1, 2}, {3, 1, 3}};
  for (const Case& c : cases) {
    clear_neighbour_calls();
    kLocationPanelMode.set(c.mode);
    wr8(current_location() + kLocationWalkingOff, c.walking_off);
    redraw_location_screen();
    EXPECT_EQ(kLocationPanelMode.get(), c.mode_after) << int{c.mode};
    // The click is faked, so the new mode must have been written by the redraw itself; the call is
    // expected once for a change and not at all otherwise.
    EXPECT_EQ(calls_of(GameFn::mode_button_click).size(), c.mode != c.mode_after ? 1u : 0u);
  }
}

TEST_F(LocationRedrawTest, PanelSwitchesComeFromTheLocationRecord) {
  build_panel();
  const std::uint32_t tick = control_at(0, 0);
  // The address is kept apart from the global, so the case with a zero tick control can still
  // check that this byte was not touched.
  const std::uint32_t flags = tick + kLocationTickControlFlags;
  struct Case {
    std::uint32_t tick_control;
    std::int32_t lock, panel_switch;
    std::uint8_t flags_before, switch_before, flags_after, switch_after;
  };
  // A value of -1 leaves its switch alone, a lock of 0 clears bit 0x08 and another lock sets it: 5
  // turns 0x21 into 0x29, 0 turns 0x29 into 0x21. Of the panel switch the low byte is stored,
  // 0x1FF as 0xFF. Without a tick control neither changes.
  const Case cases[] = {
      {tick, -1, -1, 0x21, 7, 0x21, 7},   {tick, 5, 0x1FF, 0x21, 7, 0x29, 0xFF},
      {tick, 0, 3, 0x29, 7, 0x21, 3},     {tick, 1, -1, 0x08, 7, 0x08, 7},
      {0, 5, 0x1FF, 0x21, 7, 0x21, 7},
  };
  for (const Case& c : cases) {
    kLocationTickControl.set(c.tick_control);
    wr8(flags, c.flags_before);
    kLocationPanelSwitch.set(c.switch_before);
    location_panel_set_state(c.lock, c.panel_switch);
    EXPECT_EQ(rd8(flags), c.flags_after) << c.lock << " " << c.panel_switch;
    EXPECT_EQ(kLocationPanelSwitch.get(), c.switch_after) << c.lock << " " << c.panel_switch;
  }
  // The redraw hands on the record's signed bytes.
  kLocationTickControl.set(tick);
  wr8(flags, 0);
  wr8(current_location() + kLocationLockRequest, 2);
  // Read as signed this is -128, not -1, so it counts as a request, and its low byte is 0x80
  // again.
  wr8(current_location() + kLocationSwitchRequest, 0x80);
  redraw_location_screen();
  EXPECT_EQ(rd8(flags), kLocationPanelLockBit);
  EXPECT_EQ(kLocationPanelSwitch.get(), 0x80);
}

TEST_F(LocationRedrawTest, MonitorMenuIsMadeOnceAndOnlyWithAMonitor) {
  redraw_location_screen();
  EXPECT_TRUE(calls_of(GameFn::debug_monitor_add_item).empty());
  EXPECT_EQ(kLocationMonitorMenu.get(), 0u);

  wr32(kMonitorStatePointer, 0x00B30000);
  redraw_location_screen();
  // The second redraw finds the menu already made, so both together give four items and a single
  // drawing of the menu bar.
  redraw_location_screen();
  const std::vector<NeighbourCall> made = calls_of(GameFn::debug_monitor_add_item);
  ASSERT_EQ(made.size(), 4u);
  const std::uint32_t menu = kMonitorItems;
  // Each row is text address, routine and parent. The heading has neither routine nor parent; the
  // three commands hang under the heading's address.
  const std::vector<std::vector<std::uint32_t>> expected = {
      {0x4F429B, 0, 0},
      {0x4F42A1, guest_address_of(GameFn::toggle_area_outlines), menu},
      {0x4F42B4, guest_address_of(GameFn::toggle_object_boxes), menu},
      {0x4F42C7, guest_address_of(GameFn::toggle_object_marks), menu}};
  for (std::size_t k = 0; k < made.size(); ++k)
    EXPECT_EQ(std::vector(made[k].arguments.begin(), made[k].arguments.begin() + 3), expected[k]);
  EXPECT_EQ(kLocationMonitorMenu.get(), menu);
  EXPECT_EQ(kAreaOutlineCommand.get(), menu + 32);
  EXPECT_EQ(kObjectBoxCommand.get(), menu + 64);
  EXPECT_EQ(kObjectMarkCommand.get(), menu + 96);
  EXPECT_EQ(calls_of(GameFn::debug_monitor_draw_menu_bar).size(), 1u);
  // Making the commands must not switch an overlay on.
  EXPECT_EQ(kAreaOutlineOverlay.get() + kObjectBoxOverlay.get() + kObjectMarkOverlay.get(), 0u);
}

TEST_F(LocationRedrawTest, OverlayCommandsFlipTheirSwitchNameAndLength) {
  // The texts are written into guest memory where the commands look for them. "Marks" has 5
  // characters and "Marks shown" 11, so a length that was not updated shows up.
  const ImageText texts[] = {
      {0x4F422C, "Areas off"},  {0x4F423F, "Areas: on"}, {0x4F4251, "Boxes off"},
      {0x4F4264, "Boxes: on!"}, {0x4F4276, "Marks"},     {0x4F4289, "Marks shown"},
  };
  poke_image_texts(texts, 0x4F429B);
  struct Case {
    void (*command)();
    GuestField<std::uint32_t> overlay, item;
    const char *on, *off;
  };
  const Case cases[] = {
      {&toggle_area_outlines, kAreaOutlineOverlay, kAreaOutlineCommand, "Areas: on", "Areas off"},
      {&toggle_object_boxes, kObjectBoxOverlay, kObjectBoxCommand, "Boxes: on!", "Boxes off"},
      {&toggle_object_marks, kObjectMarkOverlay, kObjectMarkCommand, "Marks shown", "Marks"},
  };
  for (const Case& c : cases) {
    const MonitorMenuItem item(fixture_block(32));
    // The command finds its menu item through this global, so it has to be set before the first
    // call.
    c.item.set(item.address());
    // From off, three calls give on, off, on. The third shows that the longer name and its length
    // come back after the shorter one.
    for (const auto& [overlay, name] : {std::pair{1u, c.on}, {0u, c.off}, {1u, c.on}}) {
      c.command();
      EXPECT_EQ(c.overlay.get(), overlay);
      EXPECT_EQ(peek_text(item.name()), name);
      EXPECT_EQ(item.name_length().get(), std::string(name).size());
    }
  }
}

}  // namespace
