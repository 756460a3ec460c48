// The location screen in the real dialog loop over real controls and the
// real panel: the panel's handlers and the two tick handlers answer at their
// guest addresses, and the location tick ends the screen the way it does
// when the location is being left. Afterwards the heap and the control
// table are back where they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/interface/ui_control.h"
#include "game/locations/location_screen_state.h"
#include "game/world/location_record.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/locations/location_screen_test.h"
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

}  // namespace
