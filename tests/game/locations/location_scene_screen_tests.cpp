// The location screen over a scene set up from loose files: the object
// manager starts, the location is entered and its scene set up with real
// sprites from a sprite file, then the screen runs in the real dialog loop
// with the real panel, redraw and tick handlers until the location record
// says the location is being left. Only neighbours of other subsystems that
// the screen merely calls are faked. A press in talk mode on an object far
// from the player character goes through the real click handler, the object
// action and the per-pass object step: the player character walks there
// and the conversation of the object's text starts on arrival.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/locations/location_object_step.h"
#include "game/locations/player_character.h"
#include "game/records/location_screen_state.h"
#include "game/locations/location_screen_ticks.h"
#include "game/locations/view_clicks.h"
#include "game/pictures/scene_update.h"
#include "game/pictures/sprite_globals.h"
#include "game/records/sprite_record.h"
#include "game/records/location_record.h"
#include "game/location_objects/object_queries.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/interface/control_test.h"
#include "tests/game/pictures/sprite_files.h"
#include "tests/game/pictures/sprite_scripts.h"
#include "tests/game/screen/screen_test.h"
#include "tests/game/support/dialog_fakes.h"
#include "tests/game/support/image_texts.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"
#include "tests/game/location_objects/scene_end_to_end_test.h"
#include "tests/support/video_fixture.h"
#include "tools/synthetic_install/figures.h"
#include "tools/synthetic_install/pictures.h"

namespace {

constexpr std::uint32_t kFrame = VideoFixture::kFrame;
constexpr std::uint32_t kPanelPixel = 0x2A;
constexpr std::uint32_t kPanelPicture = 0x00690000;
constexpr std::int32_t kFigureWidth = 6;
constexpr std::int32_t kFigureHeight = 8;
constexpr std::uint8_t kFigurePixel = 0x37;

constexpr ImageText kSpriteNameSuffixes[] = {
    {0x4F1DB9, ".SPR"}, {0x4F1DBE, "W.SP"}, {0x4F1DC3, "T.SP"}};

constexpr GameBinding kRealSceneUpdate{GameFn::scene_update, &game_function<&scene_update>};

class LocationSceneScreen : public SceneEndToEnd {
 protected:
  LocationSceneScreen() : SceneEndToEnd(SceneSprites::real) {}

  void SetUp() override {
    SceneEndToEnd::SetUp();
    start_screen_machine(clock_);
    start_control_machine(machine_);
    // The dialog loop brings the sprites' scripts on for real.
    machine_.install(std::span(&kRealSceneUpdate, 1));
    poke_sprite_script_opcode_table();
    poke_image_texts(kSpriteNameSuffixes, 0x4F1DC8);
    std::array<std::uint32_t, kSceneObjectSprite + 1> names{};
    names.back() = guest_text("FIGURE");
    const std::uint32_t table = guest_buffer(4 * names.size());
    for (std::uint32_t i = 0; i < names.size(); ++i) wr32(table + 4 * i, names[i]);
    wr32(kSpriteNameTable, table);
    wr32(kSpriteNameCount, static_cast<std::uint32_t>(names.size()));
    // One figure, shown by a script that shows its frame and ends.
    add_file("FIGURE.SPR", one_frame_sprite_file(kFigureWidth, kFigureHeight, kFigurePixel));
    // The follower is the one the player plays.
    wr32(kPreferredObjects, kFollower);

    // Every panel picture: 2 x 2 pixels.
    wr16(kPanelPicture, 2);
    wr16(kPanelPicture + 2, 2);
    wr32(kPanelPicture + 4, kPanelPixel * 0x01010101u);
    const auto first_argument = [](const RecordedCall& call) { return call.arguments[0]; };
    neighbours_.fake(GameFn::load_bundle, 2, first_argument);
    neighbours_.fake(GameFn::free_bundle, 1, first_argument);
    neighbours_.fake(GameFn::get_bundle_item, 2, [](const RecordedCall&) { return kPanelPicture; });
    neighbours_.fake(GameFn::draw_picture, 3);
    const auto keep_going = [](const RecordedCall&) { return 0xFFFFFFFFu; };
    for (const GameFn handler :
         {GameFn::hover_location_view, GameFn::handle_view_click, GameFn::location_key_command,
          GameFn::drag_location_object, GameFn::draw_mode_buttons, GameFn::draw_item_slot,
          GameFn::draw_panel_label, GameFn::hover_item_slot, GameFn::control_cursor_enter_leave,
          GameFn::mode_button_click, GameFn::panel_slots_mark_redraw})
      neighbours_.fake(handler, 3, keep_going);
    for (const GameFn neighbour :
         {GameFn::refresh_location_objects, GameFn::update_slider_knob,
          GameFn::sprite_scene_screen_run, GameFn::world_travel_tick})
      neighbours_.fake(neighbour, 5);
    // The scene's entry action waits: it starts a conversation, which is not
    // this screen's business.
    neighbours_.fake(GameFn::object_actions_pending, 0, [](const RecordedCall&) { return 0u; });
    // The objects' step: the third finds the player gone to the in-game menu.
    neighbours_.fake(GameFn::step_location_objects, 0, [this](const RecordedCall&) {
      if (++steps_ == 3) {
        wr32(current_location() + kLocationNumber, 95);
        wr32(current_location() + kLocationScene, kLocationMenuMode);
      }
      return 0u;
    });
  }

  // Starts the object manager and enters scene 4 of the location, whose
  // objects then stand placed, the follower first, as the location's script
  // leaves them.
  void enter_scene() {
    game_call<GameFn::objects_startup>();
    wr32(current_location() + kLocationArrivalVariant, 1);
    game_call<GameFn::location_enter>(kEndToEndLocation, 0u);
    game_call<GameFn::location_setup_scene>(4, 0u);
    const std::uint32_t placed = current_location() + location_list(LocationList::placed);
    for (const std::uint32_t id : {kLamp, kFollower})
      wr32(placed, game_call<GameFn::list_push>(rd32(placed), game_call<GameFn::object_find>(id)));
  }

  void TearDown() override {
    EXPECT_TRUE(overrun_heap_blocks().empty());
    EXPECT_TRUE(g_shell_fakes.bad_frees.empty());
    set_host_clock(nullptr);
    SceneEndToEnd::TearDown();
  }

  FakeHostClock clock_;
  GameFunctionFakes machine_;
  VideoFixture video_;
  int steps_ = 0;
};

TEST_F(LocationSceneScreen, TheScreenShowsTheSceneAndEndsWhenTheLocationIsLeft) {
  enter_scene();
  ASSERT_TRUE(g_service_fakes.fatals.empty());
  // Their sprites go with the screen: each sprite with its file and its
  // control's handler entries.
  std::vector<std::uint32_t> sprite_controls, sprite_blocks;
  for (const std::uint32_t id : {kLamp, kFollower}) {
    const std::uint32_t object = game_call<GameFn::object_find>(id);
    const Sprite sprite(rd32(object + kObjectSprite));
    ASSERT_NE(sprite.address(), 0u);
    sprite_controls.push_back(sprite.address());
    sprite_blocks.insert(sprite_blocks.end(), {sprite.address(), sprite.file().get(),
                                               sprite.control().handlers().get()});
  }
  const std::uint32_t follower = game_call<GameFn::object_find>(kFollower);
  const Sprite figure(rd32(follower + kObjectSprite));
  const auto without = [](const std::vector<std::uint32_t>& all,
                          const std::vector<std::uint32_t>& gone) {
    std::vector<std::uint32_t> kept;
    std::copy_if(all.begin(), all.end(), std::back_inserter(kept), [&](std::uint32_t v) {
      return std::find(gone.begin(), gone.end(), v) == gone.end();
    });
    return kept;
  };
  const std::vector<std::uint32_t> controls_left = without(ControlTest::table(), sprite_controls);
  const std::vector<std::uint32_t> blocks_left = without(live_heap_addresses(), sprite_blocks);
  // While the screen runs the follower's figure is a control of the table,
  // at the box of the file's frame over the follower's point, drawn by the
  // loop's redraws.
  struct Shown {
    bool in_table, drawn;
    std::int32_t left, top, right, bottom;
    bool operator==(const Shown&) const = default;
  };
  std::vector<Shown> shown;
  g_dialog_fakes.after_mouse_read = [&](unsigned) {
    const std::vector<std::uint32_t> controls = ControlTest::table();
    const UiControl control = figure.control();
    const bool in_table =
        std::find(controls.begin(), controls.end(), figure.address()) != controls.end();
    shown.push_back({in_table, (control.flags().get() & kControlRedraw) == 0, control.left().get(),
                     control.top().get(), control.right().get(), control.bottom().get()});
  };

  EXPECT_EQ(game_call<GameFn::run_location_screen>(1u), 1u * 256 + 0xFE);
  EXPECT_EQ(steps_, 3);
  EXPECT_TRUE(g_service_fakes.fatals.empty());
  EXPECT_EQ(rd8(kFrame + 421 * 640), kPanelPixel) << "the game-menu button at its corner";
  ASSERT_FALSE(shown.empty());
  const Shown standing{true, true, 100 - kFigureWidth / 2, 210 - kFigureHeight,
                       100 - kFigureWidth / 2 + kFigureWidth - 1, 209};
  for (const Shown& pass : shown) EXPECT_EQ(pass, standing);
  // Nothing the screen made is left, and the objects' sprites are gone.
  EXPECT_EQ(rd32(follower + kObjectSprite), 0u);
  EXPECT_EQ(ControlTest::table(), controls_left);
  EXPECT_EQ(live_heap_addresses(), blocks_left);
}

// The handlers of a press on the view and the objects' step, for real over
// the fixture's fakes.
constexpr GameBinding kRealViewClicks[] = {
    {GameFn::handle_view_click, &game_function<&handle_view_click>},
    {GameFn::step_location_objects, &game_function<&step_location_objects>},
};

TEST_F(LocationSceneScreen, ATalkPressOnAFarObjectWalksThereAndTheTalkStartsOnArrival) {
  enter_scene();
  ASSERT_TRUE(g_service_fakes.fatals.empty());
  const std::uint32_t lamp = game_call<GameFn::object_find>(kLamp);
  const std::uint32_t follower = game_call<GameFn::object_find>(kFollower);
  // The follower is able to act; the lamp stands far away with a box of its
  // own around (500, 300) and a text to talk about.
  const std::uint32_t companion = guest_buffer(kCompanionBytes);
  wr8(companion + kCompanionCounter, 5);
  wr8(companion + kCompanionThreshold, 1);
  wr32(follower + kObjectCompanion, companion);
  wr32(lamp + kObjectX, 500);
  wr32(lamp + kObjectY, 300);
  wr32(lamp + kObjectPlaceX, 480);
  wr32(lamp + kObjectPlaceY, 250);
  wr16(lamp + kObjectWidth, 40);
  wr16(lamp + kObjectHeight, 50);
  poke_text(lamp + kObjectConversation, "LAMP TALK");

  GameFunctionFakes real;
  real.install(kRealViewClicks);
  // The game's table of the view's click cases, by panel mode.
  const GameFn click_cases[] = {GameFn::view_click_case_look, GameFn::view_click_case_walk,
                                GameFn::view_click_case_talk, GameFn::view_click_case_use};
  for (std::uint32_t mode = 0; mode < 4; ++mode)
    wr32(0x4387CC + 4 * mode, guest_address_of(click_cases[mode]));
  struct Walk {
    std::uint32_t object;
    std::int32_t x, y;
    std::uint32_t arrival;
    unsigned read;
  };
  std::vector<Walk> walks;
  bool arrived = false;
  // The walk is the sprite's business: it starts, and ends when the test
  // says.
  neighbours_.fake(GameFn::walk_object_to, 3, [&](const RecordedCall& call) {
    walks.push_back({call.arguments[0], rds16(call.arguments[1]), rds16(call.arguments[1] + 2),
                     call.arguments[2], g_dialog_fakes.mouse_reads});
    return 1u;
  });
  std::vector<std::string> talks;
  neighbours_.fake(GameFn::dialogue_run, 6, [&](const RecordedCall& call) {
    EXPECT_TRUE(arrived) << "the talk waits for the arrival";
    talks.push_back(peek_text(call.arguments[3]));
    wr32(current_location() + kLocationNumber, 95);
    wr32(current_location() + kLocationScene, kLocationMenuMode);
    return 0u;
  });
  // Talk mode, then a press on the lamp with its release; three reads after
  // the walk started the follower stands at its end and its sprite reports
  // the arrival.
  g_dialog_fakes.mouse = {{510, 280}, {510, 280}, {510, 280, 0, 1, 1}};
  g_dialog_fakes.after_mouse_read = [&](unsigned reads) {
    if (reads == 1) kLocationPanelMode.set(2);
    if (arrived || walks.empty() || reads < walks[0].read + 3) return;
    arrived = true;
    wr32(follower + kObjectX, static_cast<std::uint32_t>(walks[0].x));
    wr32(follower + kObjectY, static_cast<std::uint32_t>(walks[0].y));
    game_call_address(walks[0].arrival, follower);
  };

  EXPECT_EQ(game_call<GameFn::run_location_screen>(1u), 1u * 256 + 0xFE);
  EXPECT_TRUE(g_service_fakes.fatals.empty());
  // One walk, to the lamp's near side, a step below its foot; the talk waited
  // for the arrival and then started once with the lamp's text.
  ASSERT_EQ(walks.size(), 1u);
  EXPECT_EQ(walks[0].object, follower);
  EXPECT_EQ(walks[0].x, 500 - 40);
  EXPECT_EQ(walks[0].y, 302);
  EXPECT_TRUE(arrived);
  EXPECT_EQ(talks, std::vector<std::string>{"LAMP TALK"});
  // The press was handled, so its release only cleared the flag.
  EXPECT_EQ(kLocationPressHandled.get(), 0);
  EXPECT_EQ(rd32(current_location() + kLocationSecondActorRecord), lamp);
}

// The portrait of the player character for real: made from its file by
// the screen's set-up and redraw, and drawn by the dialog loop's passes.
constexpr GameBinding kRealPortrait[] = {
    {GameFn::refresh_location_objects, &game_function<&refresh_location_objects>},
};

TEST_F(LocationSceneScreen, ThePlayerCharactersPortraitStandsInThePanel) {
  enter_scene();
  ASSERT_TRUE(g_service_fakes.fatals.empty());
  GameFunctionFakes real;
  real.install(kRealPortrait);
  poke_picture_code_tables();
  add_file("PILOTP.SPR", portrait_sprite_file(kPlayerCoat));
  const std::uint32_t name = guest_text("PILOTP.SPR");
  neighbours_.fake(GameFn::get_numbered_text, 1, [name](const RecordedCall&) { return name; });
  // The gauge beside it is its own business.
  neighbours_.fake(GameFn::draw_gauge_bar, 4);

  EXPECT_EQ(game_call<GameFn::run_location_screen>(1u), 1u * 256 + 0xFE);
  EXPECT_TRUE(g_service_fakes.fatals.empty());
  // The portrait's frame stands on the panel's point for it, 75, 476.
  const Bytes portrait = portrait_pixels(kPlayerCoat);
  const std::int32_t left = 75 - kPortraitWidth / 2, top = 476 - kPortraitHeight;
  std::size_t differing = 0;
  for (std::int32_t y = 0; y < kPortraitHeight; ++y)
    for (std::int32_t x = 0; x < kPortraitWidth; ++x)
      differing += rd8(kFrame + static_cast<std::uint32_t>((top + y) * 640 + left + x)) !=
                   portrait[static_cast<std::size_t>(y * kPortraitWidth + x)];
  EXPECT_EQ(differing, 0u) << "pixels of the portrait not in the frame";
}

}  // namespace
