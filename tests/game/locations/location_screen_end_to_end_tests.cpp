// The location screen in the real dialog loop over real controls and the
// real panel: the panel's handlers and the two tick handlers answer at their
// guest addresses, and the location tick ends the screen the way it does
// when the location is being left. Afterwards the heap and the control
// table are back where they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/locations/location_panel.h"
#include "game/records/location_screen_state.h"
#include "game/locations/panel_slider.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/locations/location_screen_test.h"
#include "tests/game/support/dialog_fakes.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

constexpr std::uint32_t kEndToEndPicturePixel = 0x2A;

class LocationScreenEndToEnd : public LocationScreenTest {
 protected:
  void SetUp() override {
    LocationScreenTest::SetUp();
    // Every picture of the bundle: 2 x 2 pixels.
    for (std::uint32_t item = 0; item <= 22; ++item) {
      wr16(picture(item), 2);
      wr16(picture(item) + 2, 2);
      wr32(picture(item) + 4, kEndToEndPicturePixel * 0x01010101u);
    }
    const auto keep_going = [](const RecordedCall&) { return 0xFFFFFFFFu; };
    for (const GameFn handler :
         {GameFn::hover_location_view, GameFn::handle_view_click, GameFn::location_key_command,
          GameFn::drag_location_object, GameFn::draw_mode_buttons, GameFn::draw_item_slot,
          GameFn::draw_panel_label, GameFn::location_world_tick, GameFn::hover_item_slot,
          GameFn::control_cursor_enter_leave})
      neighbours_.fake(handler, 3, keep_going);
    for (const GameFn neighbour :
         {GameFn::set_conversation_anchor, GameFn::refresh_location_objects,
          GameFn::set_busy_cursor, GameFn::set_cursor_kind, GameFn::redraw_location_screen,
          GameFn::update_slider_knob, GameFn::cursor_from_sprite_frame,
          GameFn::objects_remove_sprites, GameFn::play_location_arrival_music,
          GameFn::location_music_schedule, GameFn::sprite_scene_screen_run})
      neighbours_.fake(neighbour, 5);
    const auto first_argument = [](const RecordedCall& call) { return call.arguments[0]; };
    neighbours_.fake(GameFn::load_bundle, 2, first_argument);
    neighbours_.fake(GameFn::free_bundle, 1, first_argument);
    neighbours_.fake(GameFn::object_pick_preferred, 1,
                     [](const RecordedCall&) { return static_cast<std::uint32_t>(object_id(0)); });
    neighbours_.fake(GameFn::object_resolve, 1, [](const RecordedCall&) { return object(0); });
    // The location tick: the third pass finds the location being left for
    // the in-game menu with location flags 3.
    neighbours_.fake(GameFn::location_tick, 3, [this](const RecordedCall&) {
      if (++ticks_ < 3) return 0xFFFFFFFFu;
      wr32(kLocation + kLocationNumber, 95);
      return 3u * 256 + 254;
    });
    kLocationPanelPictures.set(0);
    wr32(kLocation + kLocationNumber, 5);
    place_objects({false});
  }

  GameCallRecorder neighbours_;
  int ticks_ = 0;
};

TEST_F(LocationScreenEndToEnd, TheLocationTickEndsTheScreenAndNothingIsLeft) {
  const std::vector<std::uint32_t> controls_before = table();
  const std::size_t blocks_before = live_heap_blocks().size();
  EXPECT_EQ(game_call<GameFn::run_location_screen>(1u), 0x3FEu);
  EXPECT_EQ(ticks_, 3);
  EXPECT_FALSE(neighbours_.calls_of(GameFn::location_world_tick).empty());
  // The panel's controls were drawn: the game-menu button's picture lies in
  // the frame at the button's corner, and the mode buttons' draw handler ran.
  EXPECT_EQ(rd8(kFrame + 421 * 640), kEndToEndPicturePixel);
  EXPECT_EQ(rd8(kFrame + 422 * 640 + 1), kEndToEndPicturePixel);
  EXPECT_FALSE(neighbours_.calls_of(GameFn::draw_mode_buttons).empty());
  EXPECT_EQ(table(), controls_before);
  EXPECT_EQ(live_heap_blocks().size(), blocks_before);
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

// The slider item in the running screen: added on the first pass, it makes
// the strip active and a press on the strip moves the knob to the cell of its
// place with that cell's band and label; removed on the pass after that, it
// leaves a plain strip covered with its picture.
class SliderItemEndToEnd : public LocationScreenEndToEnd {
 protected:
  void SetUp() override {
    LocationScreenEndToEnd::SetUp();
    kLocationPanelItems.set(0);
    const auto first_argument = [](const RecordedCall& call) { return call.arguments[0]; };
    script_.fake(GameFn::get_numbered_text, 1);
    script_.fake(GameFn::sprite_create, 3, first_argument);
    script_.fake(GameFn::sprite_hide, 1);
    script_.fake(GameFn::sprite_delete, 2, first_argument);
    // The screen's fixture stands in for the knob's update; here it is the
    // real one again.
    script_.fake(GameFn::update_slider_knob, 3, [](const RecordedCall& call) {
      return static_cast<std::uint32_t>(
          update_slider_knob(call.arguments[0], call.arguments[1], call.arguments[2]));
    });
    script_.fake(GameFn::location_tick, 3, [this](const RecordedCall&) {
      if (++ticks_ == 1) {
        game_call<GameFn::panel_add_item>(kSliderItem);
        active_strip_ = kLocationSliderStrip.get();
        active_entries_ = entries_of(active_strip_);
        knob_ = kLocationSliderKnob.get();
        kLocationSliderValue.set(0);
        g_dialog_fakes.mouse = {{530, 410}, {530, 410, 0, 1, 1}};
      } else if (kLocationSliderValue.get() != 0 && kLocationSliderKnob.get() != 0) {
        cell_ = kLocationSliderValue.get();
        band_ = rd32(kLocation + kLocationLevel);
        label_ = kLocationSliderLabel.get();
        pictures_.clear();
        game_call<GameFn::panel_remove_item>(kSliderItem);
        plain_strip_ = kLocationSliderStrip.get();
        plain_entries_ = entries_of(plain_strip_);
      } else if (plain_strip_ != 0 || ticks_ > 50) {
        wr32(kLocation + kLocationNumber, 95);
        return 3u * 256 + 254;
      }
      return 0xFFFFFFFFu;
    });
  }

  GameCallRecorder script_;
  std::uint32_t cell_ = 0, band_ = 0, label_ = 0;
  std::uint32_t active_strip_ = 0, knob_ = 0, plain_strip_ = 0;
  std::vector<PanelEntry> active_entries_, plain_entries_;
};

TEST_F(SliderItemEndToEnd, SliderItemMakesTheStripActiveUntilItGoes) {
  const std::vector<std::uint32_t> controls_before = table();
  const std::size_t blocks_before = live_heap_blocks().size();
  EXPECT_EQ(game_call<GameFn::run_location_screen>(1u), 0x3FEu);

  EXPECT_EQ(active_entries_, active_slider_strip_entries());
  EXPECT_NE(knob_, 0u);
  EXPECT_EQ(cell_, 8u);
  EXPECT_EQ(band_, 2u);
  EXPECT_EQ(label_, 0x4F3F52u);
  ASSERT_NE(plain_strip_, 0u);
  EXPECT_NE(plain_strip_, active_strip_);
  EXPECT_TRUE(plain_entries_.empty());
  EXPECT_EQ(pictures_.calls_of(GameFn::draw_picture).front(),
            (RecordedCall{GameFn::draw_picture, {411, 401, picture(22)}}));
  // Everything went with the screen but the row's array, which stays.
  EXPECT_EQ(table(), controls_before);
  EXPECT_EQ(live_heap_blocks().size(), blocks_before + 1);
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

}  // namespace
