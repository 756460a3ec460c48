// The set-up and tear-down of a visit's space scene, each with its
// neighbours faked.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <vector>

#include "game/binding/game_function.h"
#include "game/shell/fatal_end.h"
#include "game/space/scene/panel_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/screen7/screen7_test.h"

namespace {

constexpr std::uint32_t kLoadedSounds[] = {0x9100, 0x9200, 0x9300, 0x9400};
// These names pair with kLoadedSounds by index: the faked sound_load answers name i with sound i,
// and any other name with 0.
constexpr std::uint32_t kSoundNames[] = {0x4FB468, 0x4FB472, 0x4FB47F, 0x4FB48C};
// These are guest addresses of words holding sounds, which SetUp fills with 0x8100 to 0x8102. The
// set-up copies those values into slots 1 to 3 of the sound set, and the teardown must not release
// them.
constexpr std::uint32_t kLentSounds[] = {0x610924, 0x610930, 0x61092C};
constexpr std::uint32_t kMusicName = 0x4FB4FA;
constexpr std::uint32_t kEffectsVolume = 0x5F;

// Float arguments are recorded as raw 32-bit words, so expected values are compared by bit pattern
// rather than as numbers.
std::uint32_t float_word(float value) { return std::bit_cast<std::uint32_t>(value); }

class SpaceSetup : public Screen7Test {
 protected:
  void SetUp() override {
    Screen7Test::SetUp();
    fake_all(kSetupNeighbours);
    fake_neighbour(GameFn::get_sound_volume_2, kEffectsVolume);
    fake_neighbour(GameFn::sound_load, [](const RecordedCall& call) {
      for (std::uint32_t i = 0; i < 4; ++i)
        if (call.arguments[0] == kSoundNames[i]) return kLoadedSounds[i];
      return 0u;
    });
    // The bitmaps load and the panels build.
    fake_neighbour(GameFn::mode7_load_panel_bitmaps, [](const RecordedCall&) {
      // A non-zero bitmap_items is how the set-up can tell that the bitmaps loaded; the return
      // value is 0 here too. A fake that leaves the field alone makes the set-up end the game.
      mode7_screen().bitmap_items().set(0xB17000);
      return 0u;
    });
    // Here 1 means success, whereas render_startup reports success with 0. The failure cases below
    // depend on that difference.
    fake_neighbour(GameFn::mode7_build_panels, 1);
    for (std::uint32_t i = 0; i < 3; ++i) wr32(kLentSounds[i], 0x8100 + i);
    mode7_screen().not_set_up().set(1);
  }

  // The set is looked up anew on every call because space_setup allocates it, so an address taken
  // beforehand would be stale.
  static Mode7SoundSet sound_set() { return Mode7SoundSet(mode7_screen().sound_set().get()); }
};

TEST_F(SpaceSetup, TheSceneNumberChoosesTheSceneAndWhetherThePanelsStartLocked) {
  // The number -1 stands for scene 8 with the panels unlocked, while asking for 8 directly starts
  // the same scene with them locked. Scene 80 is also unlocked; 0 and -2 pass through unchanged
  // and locked.
  const struct {
    std::int32_t number, scene, locked;
  } cases[] = {{-1, 8, 0}, {80, 80, 0}, {8, 8, 1}, {0, 0, 1}, {-2, -2, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    kSpaceSceneToStart.set(c.number);
    // The flag starts at the opposite of the expected value, so a set-up that never wrote it would
    // fail the case.
    kSpacePanelsLocked.set(c.locked == 0 ? 1 : 0);
    clear_neighbour_calls();
    EXPECT_EQ(game_call<GameFn::space_setup>(), 1u);
    ASSERT_EQ(calls_of(GameFn::space_mode_startup).size(), 1u);
    EXPECT_EQ(static_cast<std::int32_t>(calls_of(GameFn::space_mode_startup)[0].arguments[0]),
              c.scene);
    EXPECT_EQ(kSpacePanelsLocked.get(), c.locked);
  }
}

TEST_F(SpaceSetup, LeavesTheScreenSetUpOnTheTacticalViewWithItsSoundsAndMusic) {
  // Bit 0x01 is set beforehand to show that the set-up adds 0x04 and keeps what was there, giving
  // 0x05. The other fields get values that differ from those expected afterwards.
  kSpaceScreenFlags.set(0x01);
  kViewDetailLevel.set(3);
  SpaceFrameState::current_view.set(5);
  kPanelLockHold.set(1);
  kCategory7Applied.set(1);

  game_call<GameFn::space_setup>();

  EXPECT_EQ(kSpaceScreenFlags.get(), 0x05);
  EXPECT_EQ(kViewDetailLevel.get(), 0);
  EXPECT_EQ(SpaceFrameState::current_view.get(), 3);
  EXPECT_EQ(mode7_screen().not_set_up().get(), 0u);
  EXPECT_EQ(kPanelLockHold.get(), 0);
  EXPECT_EQ(kCategory7Applied.get(), 0);
  // The sound set takes 28 bytes, seven slots of 4 bytes, and is the last block the set-up
  // allocates.
  EXPECT_EQ(g_shell_fakes.allocs.back(), (AllocCall{28, 0x4FB3D2, 0x4FB3BF, 628}));
  // Slot 0 and slots 4 to 6 hold sounds the set-up loads itself; slots 1 to 3 hold the lent ones.
  // The teardown relies on this layout to know which to release.
  const std::uint32_t expected_sounds[] = {kLoadedSounds[0], 0x8100, 0x8101, 0x8102,
                                           kLoadedSounds[1], kLoadedSounds[2], kLoadedSounds[3]};
  for (std::uint32_t i = 0; i < 7; ++i)
    EXPECT_EQ(sound_set().sound(i).get(), expected_sounds[i]) << i;

  EXPECT_EQ(calls_of(GameFn::mode0_screen_release)[0].arguments[0], 1u);
  EXPECT_EQ(calls_of(GameFn::set_ambient_light)[0].arguments[0], float_word(0.55f));
  EXPECT_EQ(calls_of(GameFn::sound_play_effect_kind)[0].arguments,
            (std::vector<std::uint32_t>{kMusicName, 0, 8, 1, kEffectsVolume, 0}));
  std::vector<std::uint32_t> view = calls_of(GameFn::set_view_rect_relative)[0].arguments;
  // The recorded call may carry more words than are compared here, so the list is cut to the six
  // that matter.
  view.resize(6);
  EXPECT_EQ(view, (std::vector<std::uint32_t>{0, 0, float_word(1.0f), float_word(1.0f),
                                              float_word(0.5f), float_word(0.5f)}));
  EXPECT_EQ(calls_of(GameFn::model_set_draw_flags)[0].arguments[0], 0x4000u);
  std::vector<std::uint32_t> light = calls_of(GameFn::add_light)[0].arguments;
  light.resize(3);
  EXPECT_EQ(light, (std::vector<std::uint32_t>{0, float_word(-1.0f), float_word(1.0f)}));
  // The end of the 3D pass is reached through the runtime's replacement.
  ASSERT_EQ(calls_of(GameFn::N_hr_end).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::N_hr_end)[0].arguments[0], 1u);
  EXPECT_EQ(calls_of(GameFn::space_draw_readouts)[0].arguments[0], 1u);
}

TEST_F(SpaceSetup, SoundsAndSceneComeAfterThePanelsAndTheKeysLast) {
  game_call<GameFn::space_setup>();
  std::vector<GameFn> order;
  for (const NeighbourCall& call : neighbour_calls()) order.push_back(call.function);
  // This gives the place of the first call to a function, which matters for sound_load, since it
  // is called once for each of four names.
  const auto position = [&](GameFn f) {
    return std::find(order.begin(), order.end(), f) - order.begin();
  };
  EXPECT_LT(position(GameFn::camera_create), position(GameFn::render_startup));
  EXPECT_LT(position(GameFn::render_startup), position(GameFn::mode7_load_panel_bitmaps));
  EXPECT_LT(position(GameFn::space_screen_prepare), position(GameFn::sound_load));
  EXPECT_LT(position(GameFn::sound_load), position(GameFn::mode7_build_panels));
  EXPECT_LT(position(GameFn::mode7_build_panels), position(GameFn::space_location_setup));
  EXPECT_LT(position(GameFn::space_location_setup), position(GameFn::space_mode_startup));
  EXPECT_LT(position(GameFn::space_mode_startup), position(GameFn::space_shots_alloc));
  EXPECT_LT(position(GameFn::N_hr_end), position(GameFn::space_keys_reset));
  EXPECT_EQ(order.back(), GameFn::space_keys_load);
}

TEST_F(SpaceSetup, EveryFailedCheckEndsTheGameWithItsOwnMessage) {
  // Each case breaks one condition and names the failure record expected for it. A missing screen
  // record and a wrong tag share the same check, so their records are identical.
  const struct {
    const char* what;
    std::function<void()> arrange;
    AssertionFailure failure;
  } cases[] = {
      {"no screen record", [] { kMode7ScreenPointer.set(0); },
       {0x4FB206, 0x4FB1D4, 0x4FB21D, 0x4FB20A, 576, 0x4FB241}},
      {"a wrong tag", [] { mode7_screen().tag().set(0); },
       {0x4FB206, 0x4FB1D4, 0x4FB21D, 0x4FB20A, 576, 0x4FB241}},
      {"a render start-up that fails",
       [this] { fake_neighbour(GameFn::render_startup, 1); },
       {0x4FB289, 0x4FB260, 0x4FB2A0, 0x4FB28D, 587, 0x4FB2C4}},
      {"no memory for the sound set", [] { g_shell_fakes.alloc_fails = true; },
       {0x4FB403, 0x4FB3D9, 0x4FB41A, 0x4FB407, 631, 0x4FB43E}},
      {"panels that were not built",
       [this] { fake_neighbour(GameFn::mode7_build_panels, 0); },
       {0x4FB4AC, 0x4FB499, 0x4FB4C3, 0x4FB4B0, 653, 0x4FB4E7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The first case sets this pointer to 0, so it is saved before the case is arranged. It is
    // restored before the tag is written, because that write needs the record again.
    const std::uint32_t screen = kMode7ScreenPointer.get();
    c.arrange();
    arm_assertion(c.failure);
    // Earlier prints and other service records are dropped, so the expectation sees nothing but
    // what this case produced.
    g_service_fakes = {};
    expect_game_end([] { game_call<GameFn::space_setup>(); });
    expect_assertion(c.failure);
    g_shell_fakes.alloc_fails = false;
    kMode7ScreenPointer.set(screen);
    mode7_screen().tag().set(kMode7ScreenTag);
    fake_neighbour(GameFn::render_startup, 0);
    fake_neighbour(GameFn::mode7_build_panels, 1);
  }
}

TEST_F(SpaceSetup, BitmapsThatDidNotLoadShutTheRendererDownBeforeTheGameEnds) {
  // This fake replaces the one that fills bitmap_items, so the set-up finds no bitmaps.
  fake_neighbour(GameFn::mode7_load_panel_bitmaps);
  const AssertionFailure failure{0x4FB365, 0x4FB2FE, 0x4FB37C, 0x4FB369, 604, 0x4FB3A0};
  arm_assertion(failure);
  poke_text(0x4FB329, "%s %s %d\n");
  // The starting value 99 cannot be mistaken for a real count: if the shutdown never ran, the
  // comparison with 1 would fail.
  std::size_t prints_at_shutdown = 99;
  fake_neighbour(GameFn::render_shutdown, [&](const RecordedCall&) {
    prints_at_shutdown = g_service_fakes.prints.size();
    return 0u;
  });
  expect_game_end([] { game_call<GameFn::space_setup>(); });
  // One print comes before the renderer is shut down and the assertion's two come after it, making
  // three in all.
  EXPECT_EQ(prints_at_shutdown, 1u);
  ASSERT_EQ(g_service_fakes.prints.size(), 3u);
  EXPECT_EQ(g_service_fakes.prints[0],
            (std::vector<std::uint32_t>{0x4FB329, 0x4FB2FE, 0x4FB2EB, 600}));
  // The extra first print is removed because expect_assertion is meant to see the assertion's own
  // output.
  g_service_fakes.prints.erase(g_service_fakes.prints.begin());
  expect_assertion(failure);
}

class SpaceTeardown : public Screen7Test {
 protected:
  // The scene is put together by hand instead of through space_setup, with made-up addresses that
  // can be recognised in the lists of released and freed blocks.
  void SetUp() override {
    Screen7Test::SetUp();
    fake_all(kTeardownNeighbours);
    fake_unbuilt_scene_neighbours();
    const Mode7Screen screen = mode7_screen();
    const PanelTextItem texts(allocate(PanelTextItem::kBytes));
    texts.text().set(0x7E7000);
    screen.text_items().set(texts.address());
    const Mode7SoundSet sounds(allocate(Mode7SoundSet::kBytes));
    for (std::uint32_t i = 0; i < 7; ++i) sounds.sound(i).set(0x9000 + i);
    // The empty slot lies among the sounds the screen owns, so the release loop has to skip a 0
    // there.
    sounds.sound(5).set(0);
    screen.sound_set().set(sounds.address());
    for (std::uint32_t view = 0; view < Mode7Screen::kPanels; ++view)
      screen.panel(view).elements().set(0xE1E000 + 0x100 * view);
    // With all bits set, the result 0xF3 shows that exactly the bits 0x0C are cleared and the rest
    // survive.
    kSpaceScreenFlags.set(0xFF);
    kSpacePanelsLocked.set(1);
    kRunningSpaceScene.set(80);
  }

  static std::vector<std::uint32_t> script_objects(const std::vector<NeighbourCall>& calls) {
    std::vector<std::uint32_t> objects;
    for (const NeighbourCall& call : calls) objects.push_back(call.arguments[0]);
    return objects;
  }
};

TEST_F(SpaceTeardown, ReleasesWhatTheSetUpMadeAndLeavesTheScreenNotSetUp) {
  // The address is read before the call because the teardown frees this block.
  const std::uint32_t sounds = mode7_screen().sound_set().get();
  EXPECT_EQ(game_call<GameFn::space_teardown>(), 1u);

  // The order of the frees is checked too: the text first, then the sound set, then the element
  // blocks of the six panels from view 0 upwards.
  std::vector<FreeCall> expected_frees = {{0x7E7000, 0x4FB195, 430}, {sounds, 0x4FB1A8, 518}};
  for (std::uint32_t view = 0; view < 6; ++view)
    expected_frees.push_back({0xE1E000 + 0x100 * view, 0x4FB1BB, 527});
  EXPECT_EQ(g_shell_fakes.frees, expected_frees);
  // The screen's own sounds, the lent ones kept, an empty slot skipped.
  EXPECT_EQ(script_objects(calls_of(GameFn::sound_release)),
            (std::vector<std::uint32_t>{0x9006, 0x9004, 0x9000}));
  // The releases above run from the last slot down: 6, then 4, then 0. Slot 5 is empty and slots 1
  // to 3 are lent.
  EXPECT_EQ(calls_of(GameFn::sound_play_effect_kind)[0].arguments[1], 3u);
  EXPECT_EQ(kSpaceScreenFlags.get(), 0xF3);
  EXPECT_EQ(kSpacePanelsLocked.get(), 0);
  EXPECT_EQ(mode7_screen().not_set_up().get(), 1u);
  EXPECT_EQ(kRunningSpaceScene.get(), -1);
  for (const GameFn released :
       {GameFn::mode7_free_panel_bitmaps, GameFn::space_store_ships_to_objects,
        GameFn::space_location_free, GameFn::camera_free, GameFn::render_shutdown,
        GameFn::backdrop_points_free, GameFn::space_shots_free, GameFn::message_panels_free,
        GameFn::ship_release_system_profiles, GameFn::ai_reset_all_programs})
    EXPECT_EQ(calls_of(released).size(), 1u) << game_function_info(released).name;
}

TEST_F(SpaceTeardown, LeavingShipsRunTheirObjectScriptOnceMoreUnlessTheGameIsQuitting) {
  const auto ship = [&](std::uint32_t flags, std::int32_t removed, std::uint32_t object) {
    const ShipRecord record = add_ship({.kind = 5, .flags = flags});
    record.removed().set(removed);
    record.world_object().set(object);
    return record;
  };
  // Both passes use the same five ships, so the quitting flag alone explains why the second one
  // makes no script requests.
  for (const bool quitting : {false, true}) {
    SCOPED_TRACE(quitting);
    // A fresh list for each pass keeps ships of the first pass out of the second.
    kShipListPointer.set(allocate(ShipList::kBytes));
    ship(kShipDestroyed, 0, 0xAB0100);
    ship(0, 1, 0xAB0200);
    ship(0, 0, 0xAB0300);               // still in the fight
    ship(kShipDestroyed, 0, 0);         // no world object
    ship(kShipBystander, 1, 0xAB0500);  // removed, whatever its flags
    wr8(kQuittingFlag, quitting ? 1 : 0);
    std::vector<std::vector<std::uint32_t>> requests;
    fake_neighbour(GameFn::ship_run_object_script_b, [&](const RecordedCall& call) {
      // The six words are copied while the call is running, since the request's guest memory need
      // not keep its contents afterwards.
      std::vector<std::uint32_t> words;
      for (std::uint32_t k = 0; k < 6; ++k) words.push_back(rd32(call.arguments[0] + 4 * k));
      requests.push_back(words);
      return 0u;
    });
    std::vector<std::uint32_t> ships_at_removal;
    fake_neighbour(GameFn::space_free_effect_sprites, [&](const RecordedCall&) {
      // The count is taken in the middle of the teardown: all five ships must still be listed when
      // the effect sprites are freed, although the list is empty at the end.
      ships_at_removal.push_back(ship_list().count().get());
      return 0u;
    });

    game_call<GameFn::space_teardown>();

    const std::uint32_t none = 0xFFFFFFFF;
    // Three of the five ships qualify: two destroyed or removed ones and the removed bystander.
    // The ship still in the fight and the one without a world object make no request.
    const std::vector<std::vector<std::uint32_t>> expected = {
        {6, 0xAB0100, none, 0, none, none},
        {6, 0xAB0200, none, 0, none, none},
        {6, 0xAB0500, none, 0, none, none}};
    EXPECT_EQ(requests, quitting ? std::vector<std::vector<std::uint32_t>>{} : expected);
    EXPECT_EQ(ships_at_removal, std::vector<std::uint32_t>{5});
    // All five ships leave the scene in both passes, including those that ran no script.
    EXPECT_EQ(calls_of(GameFn::ship_remove_from_scene).size(), 5u);
    EXPECT_EQ(ship_list().count().get(), 0u);
    // The recorded calls of this pass would otherwise be added to the counts of the next.
    clear_neighbour_calls();
  }
}

}  // namespace
