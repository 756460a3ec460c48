// The two space screens inside each other, with the real code of both:
// entered from the main loop's mode 9, button 1 of the mode-9 screen runs
// the mode-7 screen, whose button 1 brings the mode-9 screen back, and
// button 0 there leaves the space modes. The buttons are clicked through
// the mouse records of the two screens and released by their timers; the
// frames go through the real flush. Drawing that the nesting does not
// depend on, the per-ship updates and the parts of the scene not built yet
// are faked.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/shell/palette.h"
#include "game/space/scene/panel_records.h"
#include "game/space/screen7/space_frame_loop.h"
#include "game/space/screen7/space_setup.h"
#include "game/space/screen9/mode9_screen.h"
#include "game/records/location_record.h"
#include "runtime/host/hires_pass.h"
#include "runtime/machine/descriptors.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/panel_test.h"
#include "tests/game/space/screen7/screen7_test.h"
#include "tests/game/space/screen9/mode9_bundle.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/resource_blob_fakes.h"
#include "tests/support/video_fixture.h"

namespace {

// Where the test places the buttons it clicks: button 1 of each screen and
// button 0 of the mode-9 screen, by their items' rectangles.
struct ButtonPlace {
  std::uint32_t item;
  std::int32_t left, top;
};
constexpr ButtonPlace kMode9Leave{PanelItemTables::mode9_button_items, 10, 10};
constexpr ButtonPlace kMode9ToMode7{PanelItemTables::mode9_button_items + 64, 40, 10};
constexpr ButtonPlace kMode7ToMode9{PanelItemTables::mode7_button_items + 64, 70, 10};
constexpr std::int32_t kButtonSize = 20;
constexpr std::uint32_t kItemRect = 32;

// Each read of a mouse record is one frame: the clock moves on by this.
constexpr std::uint32_t kClockPerFrame = 20;
constexpr int kMostFrames = 400;

class SpaceScreenNesting : public Screen7Test {
 protected:
  void SetUp() override {
    Screen7Test::SetUp();
    PanelTest::prepare_frame();
    rt_load_segment(SegmentRegister::ds, kFlatDataSelector);
    rt_load_segment(SegmentRegister::es, kFlatDataSelector);
    fake_unbuilt_scene_neighbours();
    real_.install(GameFn::space_frame_loop, &game_function<&space_frame_loop>);
    real_.install(GameFn::space_mode9_teardown, &game_function<&space_mode9_teardown>);
    fake_neighbour(GameFn::space_setup, [](const RecordedCall&) { return space_setup(); });
    fake_neighbour(GameFn::space_teardown, [](const RecordedCall&) { return space_teardown(); });
    fake_neighbour(GameFn::location_load, [](const RecordedCall&) {
      const std::uint32_t scene = game_call<GameFn::mem_alloc>(48u, 0u, 0u, 0u);
      return game_call<GameFn::list_append>(0u, scene);
    });
    for (const GameFn neighbour :
         {GameFn::backdrop_points_draw, GameFn::rt_hook_hr_begin, GameFn::rt_hook_dbg_camera,
          GameFn::ship_frame_update, GameFn::space_selected_ship_cue,
          GameFn::ship_update_effect_objects, GameFn::space_shots_update,
          GameFn::upscale_3d_view, GameFn::scanner_draw, GameFn::rt_hook_hr_end,
          GameFn::space_draw_info_panels, GameFn::space_draw_hud_texts,
          GameFn::space_draw_view_panels, GameFn::debug_status_text, GameFn::space_handle_command,
          GameFn::panel_draw_panel, GameFn::gauge_draw, GameFn::panel_draw_gauge_readouts,
          GameFn::ship_systems_step, GameFn::apply_palette_resource, GameFn::ship_setup_systems,
          GameFn::ship_clear_systems, GameFn::ship_select_system_profile})
      fake_neighbour(neighbour);
    fake_neighbour(GameFn::mouse_input_read, [this](const RecordedCall& call) {
      read_mouse(MouseInput(call.arguments[0]));
      return 0u;
    });
    // The list library's node pool has grown before: it keeps its blocks.
    game_call<GameFn::list_destroy>(game_call<GameFn::list_append>(0u, 1u), 0u);
    wr32(kUpperHalfLoaded, 1);
    poke_text(0x4FB90E, "SPACE.PAL");
    g_resource_blobs.blobs["SPACE.PAL"] = Bytes(768);
    serve_mode9_bundle();
    for (const ButtonPlace& place : {kMode9Leave, kMode9ToMode7, kMode7ToMode9}) {
      const PanelItemRect rect(place.item + kItemRect);
      rect.left().set(place.left);
      rect.top().set(place.top);
      rect.right().set(place.left + kButtonSize);
      rect.bottom().set(place.top + kButtonSize);
    }
    // The scene's start puts the bench's player ship into the scene's list;
    // the game starts without a list.
    player_ = add_ship({.kind = kPlayerShipKind});
    kShipListPointer.set(0);
    kSpaceCameraPointer.set(0);
    kCameraShotTable.set(0);
    fake_neighbour(GameFn::space_mode_startup, [this](const RecordedCall& call) {
      kRunningSpaceScene.set(static_cast<std::int32_t>(call.arguments[0]));
      const ShipList ships(kShipListPointer.get());
      ships.count().set(1);
      ships.ship(0).set(player_.address());
      ships.player().set(player_.address());
      return 0u;
    });
    kMode7ScreenPointer.set(game_call<GameFn::space_mode7_startup>());
    kSpaceSceneToStart.set(-1);
    kSpaceScreenFlags.set(0);
    set_game_clock(1000);
    set_pacing_sleeper(&skip_sleep);
  }

  static void skip_sleep() {}

  void TearDown() override {
    set_pacing_sleeper(nullptr);
    real_.clear();
    Screen7Test::TearDown();
  }

  // One frame of whichever screen reads its mouse: the clock moves on, and
  // the pointer clicks the button that the visit's next step needs.
  void read_mouse(const MouseInput& mouse) {
    set_game_clock(game_clock() + kClockPerFrame);
    if (++frames_ > kMostFrames) {
      ADD_FAILURE() << "the screens did not end";
      SpaceFrameState::leave.set(1);
      return;
    }
    const bool mode7 = mouse.address() == kMode7Mouse.address();
    const ButtonPlace* target = nullptr;
    if (mode7) {
      seen_mode7_ = true;
      if (!clicked_mode7_) target = &kMode7ToMode9;
      clicked_mode7_ = true;
    } else if (!clicked_to_mode7_) {
      target = &kMode9ToMode7;
      clicked_to_mode7_ = true;
    } else if (seen_mode7_ && !clicked_leave_) {
      target = &kMode9Leave;
      clicked_leave_ = true;
    }
    mouse.x().set(target != nullptr ? target->left + kButtonSize / 2 : 600);
    mouse.y().set(target != nullptr ? target->top + kButtonSize / 2 : 470);
    mouse.double_click().set(target != nullptr ? 1 : 0);
  }

  VideoFixture video_fixture_;
  GameFunctionFakes real_;
  ShipRecord player_{0};
  int frames_ = 0;
  bool clicked_to_mode7_ = false, seen_mode7_ = false, clicked_mode7_ = false,
       clicked_leave_ = false;
};

TEST_F(SpaceScreenNesting, Mode9RunsMode7InsideItAndLeavesWithEverythingReleased) {
  ASSERT_TRUE(VideoFixture::start());
  // The main loop's own preparations and turns around the space visit: its
  // first turn's mode-0 screen asks for mode 9, its second quits.
  wr32(kCurrentLocation, allocate(kLocationRecordBytes));
  for (const GameFn neighbour :
       {GameFn::srand, GameFn::time, GameFn::reset_world_position, GameFn::control_set_layer,
        GameFn::save_game, GameFn::music_play, GameFn::sound_set_master_volume})
    fake_neighbour(neighbour);
  for (const GameFn first_argument :
       {GameFn::library_bits_load, GameFn::sprite_create, GameFn::space_after_mode_check})
    fake_neighbour(first_argument, [](const RecordedCall& call) { return call.arguments[0]; });
  fake_neighbour(GameFn::file_exists, 1);
  fake_neighbour(GameFn::push_pop_cursor, 0);
  track_heap_from_now();
  std::vector<std::uint32_t> blocks_before, blocks_after;
  std::uint8_t flags_after = 0xFF;
  fake_neighbour(GameFn::mode0_screen_run, [&](const RecordedCall&) {
    if (blocks_before.empty()) {
      blocks_before = live_heap_addresses();
      return static_cast<std::uint32_t>(kMode9SpaceScreen);
    }
    blocks_after = live_heap_addresses();
    flags_after = kSpaceScreenFlags.get();
    return 0xFFu;
  });

  game_call<GameFn::main_loop>();

  EXPECT_EQ(calls_of(GameFn::mode0_screen_run).size(), 2u);
  EXPECT_EQ(calls_of(GameFn::space_after_mode_check)[0].arguments[0], 0u)
      << "the space visit ended with mode 0";
  EXPECT_TRUE(clicked_mode7_) << "the mode-7 screen ran its frames";
  EXPECT_TRUE(clicked_leave_) << "the mode-9 screen came back from the mode-7 screen";
  EXPECT_EQ(calls_of(GameFn::space_setup).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::space_teardown).size(), 1u);
  EXPECT_EQ(flags_after, 0);
  EXPECT_EQ(mode9_screen().not_set_up().get(), 1);
  EXPECT_EQ(mode7_screen().not_set_up().get(), 1u);
  EXPECT_FALSE(blocks_before.empty());
  EXPECT_EQ(blocks_after, blocks_before);
  std::vector<std::uint32_t> stray_frees = g_shell_fakes.bad_frees;
  std::erase(stray_frees, 0u);
  EXPECT_TRUE(stray_frees.empty());
  expect_no_heap_overruns();
  EXPECT_TRUE(g_service_fakes.fatals.empty());
}

}  // namespace
