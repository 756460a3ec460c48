// The panel built by its construction with the slider's item in the row,
// run by the real dialog loop: a scripted click on the strip moves the knob
// to its cell and sets the band and the label, which the label line then
// draws; a key and the right button reach the screen root's key handler and
// change the panel mode.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/records/location_screen_state.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/locations/location_screen_test.h"
#include "tests/game/support/dialog_fakes.h"

namespace {

constexpr std::uint32_t kEndToEndLoopMode = 2;
constexpr std::int32_t kEndToEndPasses = 6;

class PanelEndToEnd : public LocationScreenTest {
 protected:
  void SetUp() override {
    LocationScreenTest::SetUp();
    // The neighbours that other parts of the screen own.
    for (const GameFn handler :
         {GameFn::hover_location_view, GameFn::handle_view_click, GameFn::drag_location_object,
          GameFn::draw_item_slot, GameFn::hover_item_slot, GameFn::item_slot_click})
      neighbours_.fake(handler, 3, [](const RecordedCall&) { return 0xFFFFFFFFu; });
    for (const auto& [neighbour, arity] :
         {std::pair{GameFn::set_cursor_kind, 2u}, {GameFn::cursor_from_sprite_frame, 2u},
          {GameFn::draw_picture_clipped, 3u}, {GameFn::save_text_state, 0u},
          {GameFn::select_font, 1u}, {GameFn::draw_text, 3u}, {GameFn::restore_text_state, 0u}})
      neighbours_.fake(neighbour, arity);
    set_item_row({0x7003});
    const std::uint32_t root = make_control(kScreenRoot, 0, 0, 639, 479);
    kLocationScreenRoot.set(root);
    game_call<GameFn::build_location_panel>(root);
    // Ends the loop after a few passes.
    const std::uint32_t timer = make_control(kScreenRoot, 0, 0, 0, 0);
    add_entry(timer, kPassHandler, routine([this](std::uint32_t, std::uint32_t, std::uint32_t) {
                return ++passes_ < kEndToEndPasses ? -1 : 0;
              }));
    kLocationPanelMode.set(1);
  }

  static std::int32_t run_loop() {
    return static_cast<std::int32_t>(
        game_call<GameFn::run_modal_dialog>(kScreenRoot, kEndToEndLoopMode));
  }

  GameCallRecorder neighbours_;
  std::int32_t passes_ = 0;
};

TEST_F(PanelEndToEnd, AClickOnTheStripMovesTheKnobAndSetsBandAndLabel) {
  ASSERT_NE(kLocationSliderKnob.get(), 0u);
  g_dialog_fakes.mouse = {{530, 410}, {530, 410, 0, 1, 1}};
  EXPECT_EQ(run_loop(), 0);
  EXPECT_EQ(kLocationSliderValue.get(), 8u);
  EXPECT_EQ(rd32(kLocation + kLocationLevel), 2u);
  EXPECT_EQ(kLocationSliderLabel.get(), 0x4F3F52u);
  EXPECT_EQ(rds16(UiControl(kLocationSliderKnob.get()).placement()), 8 * 14 + 2);
  EXPECT_EQ(neighbours_.calls_of(GameFn::draw_text).back(),
            (RecordedCall{GameFn::draw_text, {0, 402, 0x4F3F52}}));
  EXPECT_FALSE(neighbours_.calls_of(GameFn::draw_picture_clipped).empty());
}

TEST_F(PanelEndToEnd, AKeyAndTheRightButtonChangeThePanelMode) {
  g_dialog_fakes.keys = {{'T', 0x14}};
  EXPECT_EQ(run_loop(), 0);
  EXPECT_EQ(kLocationPanelMode.get(), 2);

  wr32(0x439078 + 4 * 2, guest_address_of(GameFn::location_key_case_use));
  passes_ = 0;
  g_dialog_fakes.mouse = {{300, 200}, {300, 200, 0, 0, 0, 1, 1}};
  EXPECT_EQ(run_loop(), 0);
  EXPECT_EQ(kLocationPanelMode.get(), 3);
  EXPECT_EQ(neighbours_.calls_of(GameFn::set_cursor_kind).back(),
            (RecordedCall{GameFn::set_cursor_kind, {3, 0}}));
}

}  // namespace
