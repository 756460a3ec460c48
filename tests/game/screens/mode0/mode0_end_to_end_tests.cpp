// The mode-0 screen in the real dialog loop over real controls, buttons and
// sprites made from a sprite file of the game root, with the real timed
// events and the real per-pass handler: a request waiting before the run
// ends the screen on the loop's first pass, and a request for a
// conversation with the view opens the view and runs the (faked)
// conversation while the screen goes on. The handlers of the hot spots, the
// log rows and the text panel, and the world's calls, are faked.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/scene_update.h"
#include "game/pictures/sprite_record.h"
#include "game/screens/mode0/mode0_state.h"
#include "game/scripts/dialogue_message_ops.h"
#include "game/world/location_record.h"
#include "game/worlddb/world_database.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/interface/control_test.h"
#include "tests/game/pictures/sprite_files.h"
#include "tests/game/pictures/sprite_scripts.h"
#include "tests/game/screen/screen_test.h"
#include "tests/game/support/dialog_fakes.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"
#include "tests/game/world/scene_end_to_end_test.h"
#include "tests/support/video_fixture.h"

namespace {

constexpr std::uint32_t kHubPicture = 0x00690000;
constexpr std::uint32_t kHubWorld = 0x00C40000;
// Every sprite the screen makes comes from one file of one 4 x 4 frame.
constexpr std::uint32_t kHubSpriteNames[] = {0x4F6C5D, 0x4F6C7F, 0x4F6B57, 0x4F691A, 0x4F693B,
                                             0x00C41000};
constexpr std::uint32_t kHubConversationFormat = 0x4F6BC0;

constexpr GameBinding kRealSceneUpdate{GameFn::scene_update, &game_function<&scene_update>};

class Mode0EndToEnd : public SceneEndToEnd {
 protected:
  Mode0EndToEnd() : SceneEndToEnd(SceneSprites::real) {}

  void SetUp() override {
    SceneEndToEnd::SetUp();
    start_screen_machine(clock_);
    start_control_machine(machine_);
    machine_.install(std::span(&kRealSceneUpdate, 1));
    poke_sprite_script_opcode_table();
    for (const std::uint32_t name : kHubSpriteNames) poke_text(name, "HUB.SPR");
    add_file("HUB.SPR", one_frame_sprite_file(4, 4, 0x33));
    wr32(kCurrentLocation, guest_buffer(kLocationRecordBytes));
    kWorldImage.set(kHubWorld);
    for (std::uint32_t i = 0; i < kMode0HotSpotCount; ++i) {
      const HotSpotRecord spot = mode0_hot_spot(i);
      spot.x().set(static_cast<std::int32_t>(50 * i));
      spot.y().set(100);
      spot.width().set(40);
      spot.height().set(40);
    }
    for (std::uint32_t j = 0; j < kMode0SceneSpriteCount; ++j)
      mode0_scene_sprite(j).file_name().set(kHubSpriteNames[5]);
    kMode0ViewPicture.set(-1);
    poke_text(kHubConversationFormat, "T%d.%d.%d");
    kScriptRequestCode.set(static_cast<std::int8_t>(255));
    kScriptRequestFirstWord.set(-1);

    // The bundles' pictures: 2 x 2 pixels each.
    wr16(kHubPicture, 2);
    wr16(kHubPicture + 2, 2);
    const auto first_argument = [](const RecordedCall& call) { return call.arguments[0]; };
    neighbours_.fake(GameFn::load_bundle, 2, first_argument);
    neighbours_.fake(GameFn::free_bundle, 1, first_argument);
    neighbours_.fake(GameFn::get_bundle_item, 2, [](const RecordedCall&) { return kHubPicture; });
    neighbours_.fake(GameFn::draw_picture, 3);
    const auto keep_going = [](const RecordedCall&) { return 0xFFFFFFFFu; };
    for (const GameFn handler :
         {GameFn::mode0_hotspot_hover, GameFn::mode0_hotspot_click, GameFn::mode0_log_row_draw,
          GameFn::mode0_log_row_click, GameFn::mode0_text_panel_draw, GameFn::mode0_key_handler})
      neighbours_.fake(handler, 3, keep_going);
    neighbours_.fake(GameFn::sprite_file_name, 3, [](const RecordedCall&) {
      return kHubSpriteNames[5];
    });
    neighbours_.fake(GameFn::world_current_place_kind, 2, [](const RecordedCall& call) {
      wr32(call.arguments[0], 0xFFFFFFFF);
      wr32(call.arguments[1], 0);
      return call.arguments[1];
    });
    neighbours_.fake(GameFn::object_resolve, 1, [](const RecordedCall&) { return 0u; });
    neighbours_.fake(GameFn::dialogue_run, 7, [this](const RecordedCall& call) {
      conversations_.push_back(peek_text(call.arguments[3]));
      view_open_in_conversation_ = Sprite(mode0_view_sprite(0).get()).has_flag(Sprite::kShown);
      // The conversation leaves a request for the mode-1 screen.
      kScriptRequestCode.set(9);
      kScriptRequestFirstWord.set(1);
      return 0u;
    });
    for (const GameFn neighbour :
         {GameFn::apply_palette_resource, GameFn::apply_palette, GameFn::set_conversation_anchor,
          GameFn::music_play, GameFn::set_cursor_kind, GameFn::world_update_travel,
          GameFn::mark_entry_places_scanned, GameFn::ring_table_word,
          GameFn::world_roll_event_variant, GameFn::object_moves_update,
          GameFn::ship_systems_step, GameFn::sound_open_stream, GameFn::sound_release,
          GameFn::sprite_set_script_value})
      neighbours_.fake(neighbour, 5, [](const RecordedCall&) { return 0u; });
    passes_ = 0;
    g_dialog_fakes.after_mouse_read = [this](unsigned) { ++passes_; };
  }

  void TearDown() override {
    EXPECT_TRUE(overrun_heap_blocks().empty());
    EXPECT_TRUE(g_shell_fakes.bad_frees.empty());
    EXPECT_TRUE(g_service_fakes.fatals.empty());
    set_host_clock(nullptr);
    SceneEndToEnd::TearDown();
  }

  static std::uint32_t run() { return game_call<GameFn::mode0_screen_run>(std::int16_t{0}, 0); }

  FakeHostClock clock_;
  GameFunctionFakes machine_;
  VideoFixture video_;
  unsigned passes_ = 0;
  std::vector<std::string> conversations_;
  bool view_open_in_conversation_ = false;
};

TEST_F(Mode0EndToEnd, ARequestWaitingBeforeTheRunEndsItOnTheFirstPassLeavingNothing) {
  const std::vector<std::uint32_t> controls_before = ControlTest::table();
  const std::vector<std::uint32_t> blocks_before = live_heap_addresses();
  kScriptRequestCode.set(9);
  kScriptRequestFirstWord.set(2);
  EXPECT_EQ(run(), 1u);
  EXPECT_EQ(passes_, 1u);
  EXPECT_EQ(static_cast<std::uint8_t>(kScriptRequestCode.get()), 255);
  EXPECT_EQ(kMode0Root.get(), 0u);
  // What the screen keeps goes with the full release.
  game_call<GameFn::mode0_screen_release>(std::int16_t{1});
  EXPECT_EQ(ControlTest::table(), controls_before);
  EXPECT_EQ(live_heap_addresses(), blocks_before);
}

TEST_F(Mode0EndToEnd, AConversationRequestWithTheViewOpensItAndTheScreenGoesOn) {
  kScriptRequestCode.set(5);
  kScriptRequestFirstWord.set(7);
  kScriptRequestSecondWord.set(8);
  // The first pass is a 25th: the timed events run after the conversation.
  kMode0PassCounter.set(24);
  EXPECT_EQ(run(), 1u);
  EXPECT_EQ(kMode0PassCounter.get(), 25);
  // The view's sprites were made from the file and stay, hidden.
  for (std::uint32_t i = 0; i < kMode0ViewSpriteCount; ++i) {
    const Sprite sprite(mode0_view_sprite(i).get());
    ASSERT_NE(sprite.address(), 0u);
    EXPECT_NE(sprite.file().get(), 0u);
    EXPECT_FALSE(sprite.has_flag(Sprite::kShown));
  }
  EXPECT_EQ(conversations_, std::vector<std::string>{"T95.7.8"});
  EXPECT_TRUE(view_open_in_conversation_);
  // The conversation ran inside the first pass; the request it left ended
  // the second.
  EXPECT_EQ(passes_, 2u);
  game_call<GameFn::mode0_screen_release>(std::int16_t{1});
}

}  // namespace
