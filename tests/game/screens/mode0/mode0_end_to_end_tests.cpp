// The mode-0 screen in the real dialog loop over real controls, buttons and
// sprites made from a sprite file of the game root, with the real timed
// events, the real per-pass handler and the screen's real handlers, menu
// dialog and objects: a request waiting before the run ends the screen on
// the loop's first pass; a request for a conversation with the view opens
// the view and runs the (faked) conversation while the screen goes on; a
// click on a group hot spot offers the group's objects in a menu, and the
// chosen one goes to the conversation screen while those loaded for the
// menu leave; a click on a log row leaves for the world screen. The
// world's calls and the dialogue engine are faked. On the conversation
// screen, the speaker made from the synthetic install's file stands behind
// the screen's console.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/interface/dialog_root.h"
#include "game/interface/menu_dialog.h"
#include "game/records/ui_control.h"
#include "game/planets/world_locations.h"
#include "game/screens/message_log.h"
#include "game/pictures/scene_update.h"
#include "game/records/sprite_record.h"
#include "game/screens/mode0/mode0_state.h"
#include "game/scripts/dialogue_message_ops.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "game/screens/conversation_screen.h"
#include "game/starmap/database/world_database.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/interface/control_test.h"
#include "tests/game/interface/dialog_test.h"
#include "tests/game/pictures/sprite_files.h"
#include "tests/game/pictures/sprite_scripts.h"
#include "tests/game/screen/screen_test.h"
#include "tests/game/support/dialog_fakes.h"
#include "tests/game/support/object_test.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"
#include "tests/game/location_objects/scene_end_to_end_test.h"
#include "tests/support/video_fixture.h"
#include "tools/synthetic_install/figures.h"
#include "tools/synthetic_install/pictures.h"

namespace {

constexpr std::uint32_t kHubPicture = 0x00690000;
// Behind the frame of the video side (0xC00000 to 0xC4AFFF).
constexpr std::uint32_t kHubWorld = 0x00C80000;
// Every sprite the screen makes comes from one file of one 4 x 4 frame.
constexpr std::uint32_t kHubSpriteNames[] = {0x4F6C5D, 0x4F6C7F, 0x4F6B57, 0x4F691A, 0x4F693B,
                                             0x00C81000};
constexpr std::uint32_t kHubConversationFormat = 0x4F6BC0;
constexpr std::uint32_t kHubLabel = 0x00C82000;
// The screens' location and its group 1, the visitors.
constexpr std::int32_t kHubLocation = 95;
constexpr std::int32_t kVisitorGroup = 1;

// Three visitors of group 1, present and with a sprite, named for their
// menu rows.
constexpr std::uint32_t kVisitors[] = {0x30031, 0x30032, 0x30033};
constexpr const char* kVisitorNames[] = {"ADA", "BEA", "CYD"};
constexpr const char* kVisitorFiles[] = {"30031.OBJ", "30032.OBJ", "30033.OBJ"};

Bytes visitor_description(std::uint32_t id, const char* name) {
  FieldBytes header = header_item(id);
  header.set(4, 1, kVisitorGroup).set(32, 1, 0x20).set(26, 2, 9).text(40, name);
  header.set(6, 2, 0xFFFF).set(8, 2, 0xFFFF).set(86, 2, 0xFFFF).set(22, 2, 0xFFFF);
  return description_with(header);
}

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
    // The handlers draw their texts in the dialogs' fonts; menus take the
    // dialogs' square frame.
    DialogTest::load_dialog_fonts();
    DialogTest::poke_square_style(kMenuFrameStyle, 4);
    poke_text(kHubLabel, "SPOT");
    for (std::uint32_t i = 0; i < kMode0HotSpotCount; ++i) wr32(mode0_hot_spot(i).address(), kHubLabel);
    neighbours_.fake(GameFn::world_text_line, 1, [](const RecordedCall&) { return kHubLabel; });
    neighbours_.fake(GameFn::mode2_4_screen_run, 2, [](const RecordedCall&) { return 0x55u; });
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
    g_dialog_fakes.after_mouse_read = [this](unsigned) {
      ++passes_;
      if (menu_choice_ != 0 && g_dialog_fakes.mouse.empty()) press_menu_row(menu_choice_);
    };
  }

  // Once the menu shows the row of `value`, a press and release on it.
  static void press_menu_row(std::uint32_t value) {
    for (const std::uint32_t control : ControlTest::table()) {
      const UiControl row(control);
      for (std::int32_t i = 0; i < row.handler_count().get(); ++i) {
        const UiHandler entry(row.handlers().get() + UiHandler::kBytes * i);
        if (entry.routine().get() != guest_address_of(GameFn::menu_item_choose) ||
            entry.caller_value().get() != value)
          continue;
        // The row has its place on the screen from the menu's first pass on.
        if (row.right().get() == 0) return;
        const std::int32_t x = (row.left().get() + row.right().get()) / 2;
        const std::int32_t y = (row.top().get() + row.bottom().get()) / 2;
        g_dialog_fakes.mouse = {{x, y}, {x, y, 1, 1}, {x, y, 0, 0, 1}};
        return;
      }
    }
  }
  // A press and release at (x, y).
  static void click_at(std::int32_t x, std::int32_t y) {
    g_dialog_fakes.mouse = {{x, y}, {x, y, 1, 1}, {x, y, 0, 0, 1}};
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
  // The value of the menu row to press once a menu shows it; 0 none.
  std::uint32_t menu_choice_ = 0;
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

TEST_F(Mode0EndToEnd, AGroupHotSpotsMenuHandsTheChosenObjectOnAndTheOthersLeaveAgain) {
  LocationPlan hub;
  hub.info.resize(2);
  hub.info[1].id = kVisitorGroup;
  hub.index = {kVisitorGroup};
  for (std::uint32_t k = 0; k < 3; ++k) {
    hub.objects[kVisitorGroup].push_back(static_cast<std::int32_t>(kVisitors[k]));
    add_file(kVisitorFiles[k], visitor_description(kVisitors[k], kVisitorNames[k]));
  }
  add_location_files(kHubLocation, hub);
  // The first visitor is loaded already; the others only for the menu.
  const std::uint32_t first = game_call<GameFn::object_load>(kVisitors[0]);
  ASSERT_NE(first, 0u);
  const HotSpotRecord spot = mode0_hot_spot(0);
  wr32(spot.address() + 24, 2);
  click_at(spot.x().get() + 5, spot.y().get() + 5);
  menu_choice_ = kVisitors[2];
  EXPECT_EQ(run(), 0x55u);
  EXPECT_EQ(kMode0ChosenObject.get(), static_cast<std::int32_t>(kVisitors[2]));
  const std::vector<RecordedCall> conversations = calls_of(GameFn::mode2_4_screen_run);
  ASSERT_EQ(conversations.size(), 1u);
  EXPECT_EQ(conversations[0].arguments, (std::vector<std::uint32_t>{0, kVisitors[2]}));
  EXPECT_EQ(game_call<GameFn::object_find>(kVisitors[0]), first);
  EXPECT_EQ(game_call<GameFn::object_find>(kVisitors[1]), 0u);
  EXPECT_EQ(game_call<GameFn::object_find>(kVisitors[2]), 0u);
  // The menu is gone.
  for (const std::uint32_t control : ControlTest::table())
    EXPECT_NE(UiControl(control).layer().get(), kMenuOutsideLayer);
  game_call<GameFn::mode0_screen_release>(std::int16_t{1});
}

TEST_F(Mode0EndToEnd, AClickOnALogRowLeavesForTheWorldWithItsPlace) {
  const std::uint32_t first = guest_buffer(16), second = guest_buffer(16);
  poke_text(first, "FIRST");
  poke_text(second, "SECOND");
  const std::vector<std::uint32_t> texts = {first, second};
  const std::uint32_t records[2] = {guest_buffer(MessageRecord::kHeaderBytes),
                                    guest_buffer(MessageRecord::kHeaderBytes)};
  std::uint32_t log = 0;
  for (std::uint32_t i = 0; i < 2; ++i) {
    const MessageRecord record(records[i]);
    record.first_text().set(texts[i]);
    for (std::uint32_t w = 0; w < 5; ++w)
      record.place_word(w).set(static_cast<std::int16_t>(10 * i + w));
    log = game_call<GameFn::list_append>(log, records[i]);
  }
  kMessageLog.set(log);
  kMessageLogTop.set(0);
  // Row 1, the older entry.
  click_at(200, 450);
  EXPECT_EQ(run(), 0x104u);
  for (std::uint32_t w = 0; w < 5; ++w)
    EXPECT_EQ(kCurrentWorldLocation.place_word(w).get(), static_cast<std::int16_t>(10 + w));
  game_call<GameFn::mode0_screen_release>(std::int16_t{1});
  kMessageLog.set(0);
}

// The conversation screen for real, from its backdrop to the speaker.
constexpr GameBinding kRealConversationScreen[] = {
    {GameFn::mode2_4_screen_run, &game_function<&mode2_4_screen_run>},
    {GameFn::run_object_conversation, &game_function<&run_object_conversation>},
    {GameFn::conversation_sprite_name, &game_function<&conversation_sprite_name>},
};

TEST_F(Mode0EndToEnd, TheConversationScreensSpeakerStandsBehindItsConsole) {
  GameFunctionFakes real;
  real.install(kRealConversationScreen);
  poke_picture_code_tables();
  // The backdrop: a console of colour 20 along x 220 to 419, y 340 to 379.
  constexpr std::int32_t kConsoleTop = 340;
  constexpr std::uint8_t kConsole = 20;
  poke_text(0x4F6E75, "CONSOLE.SPR");
  add_file("CONSOLE.SPR",
           placed_sprite_file(320, kConsoleTop + 40, 200, 40, {Bytes(200 * 40, kConsole)}));
  add_file("SPEAKER.SPR", navigator_speaker_sprite_file());
  const std::uint32_t speaker_name = guest_buffer(16);
  poke_text(speaker_name, "SPEAKER.SPR");
  neighbours_.fake(GameFn::sprite_file_name, 3,
                   [speaker_name](const RecordedCall&) { return speaker_name; });
  constexpr std::int32_t kSpeaker = 0x30034;
  const std::uint32_t object = guest_buffer(kObjectRecordBytes);
  wr32(object + kObjectId, kSpeaker);
  wr16(object + kObjectSpriteNumber, 11);
  neighbours_.fake(GameFn::object_resolve, 1, [object](const RecordedCall& call) {
    return call.arguments[0] == kSpeaker ? object : 0u;
  });
  for (const GameFn neighbour : {GameFn::sound_set_master_volume, GameFn::fade_sound_and_palette})
    neighbours_.fake(neighbour, 2, [](const RecordedCall&) { return 0u; });
  // What the frame shows as the conversation starts: the speaker's box, its
  // part below the console's top left out.
  const std::int32_t left = kSpeakerX - kSpeakerWidth / 2, top = kSpeakerY - kSpeakerHeight;
  const Bytes figure = navigator_speaker_pixels();
  std::size_t speaker_pixels = 0, console_pixels = 0, other_pixels = 0;
  neighbours_.fake(GameFn::dialogue_run, 7, [&](const RecordedCall&) {
    for (std::int32_t y = 0; y < kSpeakerHeight; ++y)
      for (std::int32_t x = 0; x < kSpeakerWidth; ++x) {
        const std::uint8_t shown =
            rd8(VideoFixture::kFrame + static_cast<std::uint32_t>((top + y) * 640 + left + x));
        const std::uint8_t own = figure[static_cast<std::size_t>(y * kSpeakerWidth + x)];
        if (top + y >= kConsoleTop) {
          ++(shown == kConsole ? console_pixels : other_pixels);
        } else if (own != 13) {
          ++(shown == own ? speaker_pixels : other_pixels);
        }
      }
    return 0u;
  });

  EXPECT_EQ(game_call<GameFn::mode2_4_screen_run>(0u, kSpeaker), 0u);
  std::size_t own_pixels = 0;
  for (std::int32_t y = 0; y < kConsoleTop - top; ++y)
    for (std::int32_t x = 0; x < kSpeakerWidth; ++x)
      own_pixels += figure[static_cast<std::size_t>(y * kSpeakerWidth + x)] != 13;
  EXPECT_EQ(speaker_pixels, own_pixels) << "the speaker above the console";
  EXPECT_EQ(console_pixels, static_cast<std::size_t>(kSpeakerWidth * (kSpeakerY - kConsoleTop)))
      << "the console in front of the speaker";
  EXPECT_EQ(other_pixels, 0u);
}

}  // namespace
