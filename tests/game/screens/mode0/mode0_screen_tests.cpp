// The mode-0 screen's run from set-up to tear-down, its scene object sprites,
// the release levels and the interface sounds, over faked neighbours.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/records/sprite_record.h"
#include "game/screens/interface_sounds.h"
#include "game/screens/mode0/mode0_state.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/screens/mode0/mode0_test.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

// Runs the whole screen over faked dialogs, heap, sprites and sounds, and checks what it returns
// and what stays behind. Dialog results are queued in dialog_results_, and what exists just during
// the dialog loop is captured through on_dialog_pass_. The speaker and the scene object sprites
// outlive a run and are reused by the next one until a release at level 1 deletes them. A derived
// fixture builds that kept state by hand for the release tests; the last two tests cover the
// interface sounds and the function bindings.
constexpr std::uint32_t kSpeakerName = 0x4F6B57;
constexpr std::uint32_t kViewFrameName = 0x4F691A;

class Mode0Screen : public Mode0Test {
 protected:
  static std::uint32_t run(std::int16_t open_view = 0, std::int32_t object = 0) {
    return game_call<GameFn::mode0_screen_run>(open_view, object);
  }
  // The sprites the screen keeps between runs: the speaker and the five
  // scene object sprites.
  static std::vector<std::uint32_t> kept_sprites() {
    // The order, speaker first, matters: one test compares this list element by element with the
    // live heap addresses.
    std::vector<std::uint32_t> kept = {kMode0SpeakerSprite.get()};
    for (std::uint32_t j = 0; j < kMode0SceneSpriteCount; ++j)
      kept.push_back(mode0_scene_sprite(j).sprite().get());
    return kept;
  }
  // The block comes from the game's allocator, so the heap fake counts it as live and the screen's
  // code can delete it like a sprite of its own.
  static std::uint32_t new_block() {
    return game_call<GameFn::mem_alloc_2>(Sprite::kBytes, 0u, 0u);
  }
};

// Result 2 passes 0 and result 0x102 passes 1 as the first argument, with the chosen object as the
// second. The screen's controls must be gone before the conversation starts, the root is 0 once
// the run returns, and the run hands on the conversation's own result.
TEST_F(Mode0Screen, ConversationResultsRunTheConversationScreenOverAnEmptyRoot) {
  struct Case {
    std::int32_t result;
    std::uint32_t with_request;
  };
  for (const Case c : {Case{2, 0}, Case{0x102, 1}}) {
    SCOPED_TRACE(c.result);
    dialog_results_ = {c.result};
    kMode0ChosenObject.set(0x1234);
    // Not empty at the start, so the check below holds only if the fake ran and found no children.
    std::vector<std::uint32_t> children_meanwhile = {0xDEAD};
    GameCallRecorder conversation;
    conversation.fake(GameFn::mode2_4_screen_run, 2, [&](const RecordedCall&) {
      children_meanwhile = children_of(kMode0Root.get());
      return 0x55u;
    });
    EXPECT_EQ(run(), 0x55u);
    EXPECT_EQ(conversation.calls(), (std::vector<RecordedCall>{
                                        {GameFn::mode2_4_screen_run, {c.with_request, 0x1234}}}));
    EXPECT_TRUE(children_meanwhile.empty());
    EXPECT_EQ(kMode0Root.get(), 0u);
  }
}

TEST_F(Mode0Screen, OtherResultsComeBackAfterTheTearDownWithNothingOfTheRunLeft) {
  struct Case {
    const char* name;
    bool first_run_menu;
    std::uint32_t expected;
  };
  for (const Case c : {Case{"dialog loop", false, 5}, Case{"first-run menu", true, 0x304}}) {
    SCOPED_TRACE(c.name);
    // The release has to come before the heap reset: it deletes the sprites kept from the round
    // before while the fake heap still knows their blocks, and zeroes their slots.
    game_call<GameFn::mode0_screen_release>(std::int16_t{1});
    reset_shell_heap_fakes(true);
    clear_neighbour_calls();
    dialog_results_ = {5};
    // With a start sprite present and the file found, the game menu runs first. Its result 0x304
    // is returned and the dialog loop is skipped, so the 5 queued above goes unused.
    if (c.first_run_menu) {
      kMode0StartSprite.set(new_block());
      fake_neighbour(GameFn::file_exists, 1);
      fake_neighbour(GameFn::run_game_menu, 0x304);
    }
    EXPECT_EQ(run(), c.expected);
    EXPECT_EQ(live_heap_addresses(), kept_sprites());
    EXPECT_EQ(kMode0Root.get(), 0u);
    EXPECT_EQ(kMode0StartSprite.get(), 0u);
    std::uint32_t loops = 0;
    for (const RecordedCall& call : calls_of(GameFn::run_modal_dialog))
      if (call.arguments[1] == kLoopUntilResult) ++loops;
    EXPECT_EQ(loops, c.first_run_menu ? 0u : 1u);
    EXPECT_TRUE(calls_of(GameFn::mode2_4_screen_run).empty());
  }
}

// The counterpart of the first-run case above: a menu result of 0 does not end the run, so the 9
// comes from the dialog loop.
TEST_F(Mode0Screen, AMenuResultOf0LetsTheDialogLoopRun) {
  kMode0StartSprite.set(new_block());
  fake_neighbour(GameFn::file_exists, 1);
  fake_neighbour(GameFn::run_game_menu, 0);
  dialog_results_ = {9};
  EXPECT_EQ(run(), 9u);
}

TEST_F(Mode0Screen, AViewFlagOpensTheViewAtOnceWithoutClickOrFade) {
  dialog_results_ = {5};
  bool view_shown = false;
  std::uint32_t button_flags = 0;
  on_dialog_pass_ = [&](std::uint32_t, std::uint32_t mode) {
    if (mode != kLoopUntilResult) return;
    view_shown = shown(mode0_view_sprite(0).get()) && shown(mode0_view_sprite(2).get());
    button_flags = UiControl(kMode0ViewButton.get()).flags().get();
  };
  EXPECT_EQ(run(1), 5u);
  EXPECT_TRUE(view_shown);
  EXPECT_NE(button_flags & kControlRedraw, 0u);
  EXPECT_TRUE(calls_of(GameFn::sound_play).empty());
  EXPECT_TRUE(calls_of(GameFn::fade_sound_and_palette).empty());
  // The release at the end hides the view with the rest.
  EXPECT_FALSE(shown(mode0_view_sprite(0).get()));
}

TEST_F(Mode0Screen, ARecordOfTheScreenThatCannotBeHadEndsTheGameWithExitCode6) {
  struct Case {
    const char* record;
    std::uint32_t bytes;
  };
  // The failing allocation is picked by its size alone, so the numbers must match the sizes of the
  // records. If a record's layout changes, its number has to change here too, or the case no
  // longer makes that record fail.
  for (const Case c : {Case{"control", 56}, Case{"bundle", 16}, Case{"button", 76},
                       Case{"sprite", Sprite::kBytes}}) {
    SCOPED_TRACE(c.record);
    g_service_fakes = {};
    g_shell_fakes.alloc_fails_for = [&c](std::uint32_t size) { return size == c.bytes; };
    expect_game_end([] { run(); });
    ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
    EXPECT_EQ(g_service_fakes.fatals[0].code, 6u);
    EXPECT_NE(g_service_fakes.fatal_messages[0].find("Out of memory"), std::string::npos);
  }
}

// The object is passed to object_do_action once, followed by 0, 0 and three times -1.
TEST_F(Mode0Screen, AnObjectHandedOverIsActedOnBeforeTheLoop) {
  dialog_results_ = {5};
  run(0, 0x4321);
  const std::vector<RecordedCall> actions = calls_of(GameFn::object_do_action);
  ASSERT_EQ(actions.size(), 1u);
  EXPECT_EQ(actions[0].arguments,
            (std::vector<std::uint32_t>{0x4321, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}));
}

TEST_F(Mode0Screen, ASecondRunShowsTheKeptSpeakerAtLayer1000) {
  dialog_results_ = {5, 5};
  run();
  const std::uint32_t speaker = kMode0SpeakerSprite.get();
  // Moved to layer 7 between the runs, so that the 1000 found afterwards must have been set by the
  // second run.
  UiControl(speaker).layer().set(7);
  clear_neighbour_calls();
  run();
  EXPECT_EQ(sprites_named(kSpeakerName), (std::vector<std::uint32_t>{speaker}));
  EXPECT_EQ(UiControl(speaker).layer().get(), 1000);
  bool shown_again = false;
  for (const RecordedCall& call : calls_of(GameFn::sprite_show))
    shown_again = shown_again || call.arguments[0] == speaker;
  EXPECT_TRUE(shown_again);
}

TEST_F(Mode0Screen, TheControlsAreBuiltWithTheirHandlers) {
  dialog_results_ = {5};
  std::vector<AddedEntry> root_entries, spot_entries, row_entries, panel_entries;
  // The entries are copied while the loop runs, because the controls are torn down before run()
  // returns. One hot spot and one log row stand for the rest; their indexes, 4 and 2, are not 0,
  // so a handler entry that lost its index would show.
  on_dialog_pass_ = [&](std::uint32_t, std::uint32_t mode) {
    if (mode != kLoopUntilResult) return;
    root_entries = entries_of(kMode0Root.get());
    spot_entries = entries_of(mode0_hot_spot(4).control().get());
    row_entries = entries_of(mode0_list_row(2).get());
    panel_entries = entries_of(kMode0TextPanel.get());
  };
  run();
  const auto at = [](GameFn function) { return guest_address_of(function); };
  EXPECT_EQ(root_entries, (std::vector<AddedEntry>{{5, 0, at(GameFn::mode0_key_handler)},
                                                   {10, 0, at(GameFn::mode0_pass_handler)}}));
  const std::uint32_t spot = mode0_hot_spot(4).address();
  // The hover handler is bound twice: under kind 6 it gets the address of the spot's record, under
  // kind 7 it gets 0.
  EXPECT_EQ(spot_entries, (std::vector<AddedEntry>{{6, spot, at(GameFn::mode0_hotspot_hover)},
                                                   {3, spot, at(GameFn::mode0_hotspot_click)},
                                                   {7, 0, at(GameFn::mode0_hotspot_hover)}}));
  EXPECT_EQ(row_entries, (std::vector<AddedEntry>{{8, 2, at(GameFn::mode0_log_row_draw)},
                                                  {3, 2, at(GameFn::mode0_log_row_click)}}));
  EXPECT_EQ(panel_entries, (std::vector<AddedEntry>{{8, 3, at(GameFn::mode0_text_panel_draw)}}));
  // The view button with its closed pictures and its action.
  const std::vector<RecordedCall> buttons = buttons_.calls();
  ASSERT_EQ(buttons.size(), 4u);
  const std::vector<std::uint32_t>& view_button = buttons[1].arguments;
  // The first two arguments are skipped. The third button has an item of the other bundle in the
  // place where this one has the 0.
  EXPECT_EQ(std::vector<std::uint32_t>(view_button.begin() + 2, view_button.end()),
            (std::vector<std::uint32_t>{484, 426, 604, 467, bundle_b_item(3), bundle_b_item(2), 0,
                                        at(GameFn::mode0_view_toggle)}));
  EXPECT_EQ(buttons[2].arguments[8], bundle_a_item(2));
}

// Sequence 0 is set first for each sprite. Sprite 1 then takes 5 for the draws 3, 7 and 0x7FFF,
// but not for 0, 1 or 2.
TEST_F(Mode0Screen, SceneObjectSprite1TakesSequence5ExactlyWhenTheDrawSaysSo) {
  struct Case {
    std::uint32_t draw;
    std::vector<std::uint32_t> sequences;
  };
  for (const Case& c : {Case{3, {0, 5}}, Case{7, {0, 5}}, Case{0x7FFF, {0, 5}}, Case{1, {0}},
                        Case{2, {0}}, Case{0, {0}}}) {
    SCOPED_TRACE(c.draw);
    clear_neighbour_calls();
    // Just the second draw varies. The others are 3, a value that switches sprite 1, and their
    // sprites must still stay at sequence 0.
    random_ = {3, c.draw, 3, 3, 3};
    game_call<GameFn::mode0_scene_sprites_show>();
    for (std::uint32_t j = 0; j < kMode0SceneSpriteCount; ++j) {
      std::vector<std::uint32_t> sequences;
      for (const RecordedCall& call : calls_of(GameFn::sprite_set_sequence))
        if (call.arguments[0] == mode0_scene_sprite(j).sprite().get())
          sequences.push_back(call.arguments[1]);
      EXPECT_EQ(sequences, j == 1 ? c.sequences : std::vector<std::uint32_t>{0}) << j;
    }
  }
}

// Showing twice must leave one sprite per name. The link runs both ways, from the object's record
// to the sprite and back, and the layer is 20 plus the index, so sprite 3 lies on layer 23.
TEST_F(Mode0Screen, SceneObjectSpritesAreMadeOnceAndLinkedWithTheirObjects) {
  game_call<GameFn::mode0_scene_sprites_show>();
  game_call<GameFn::mode0_scene_sprites_show>();
  for (std::uint32_t j = 0; j < kMode0SceneSpriteCount; ++j) {
    const std::uint32_t sprite = mode0_scene_sprite(j).sprite().get();
    EXPECT_EQ(sprites_named(0x004F7000 + j), (std::vector<std::uint32_t>{sprite}));
    EXPECT_EQ(rd32(object_record(j) + kObjectSprite), sprite);
    EXPECT_EQ(rd32(object_record(j) + kObjectSpriteState), 1u);
    EXPECT_EQ(Sprite(sprite).linked_record().get(), object_record(j));
    EXPECT_EQ(UiControl(sprite).layer().get(), static_cast<std::int32_t>(20 + j));
    EXPECT_TRUE(shown(sprite));
  }
}

// The kept sprites made: the scene object sprites (object 2 has moved on to
// another sprite since), three view sprites and the speaker, all shown, and
// a cell sound playing.
class Mode0Release : public Mode0Screen {
 protected:
  void SetUp() override {
    Mode0Screen::SetUp();
    game_call<GameFn::mode0_scene_sprites_show>();
    wr32(object_record(2) + kObjectSprite, 0x00ABC000);
    for (std::uint32_t i = 0; i < kMode0ViewSpriteCount; ++i) {
      mode0_view_sprite(i).set(new_block());
      Sprite(mode0_view_sprite(i).get()).set_flags(Sprite::kShown);
    }
    kMode0SpeakerSprite.set(new_block());
    Sprite(kMode0SpeakerSprite.get()).set_flags(Sprite::kShown);
    kMode0ViewPicture.set(783);
    kMode0CellSound.set(0x4444);
  }
  static void release(std::int16_t level) { game_call<GameFn::mode0_screen_release>(level); }
  // The addresses are read from the slots on each call and returned as a copy, so a list taken
  // before a release still holds the old addresses when the slots have become 0.
  static std::vector<std::uint32_t> kept() {
    std::vector<std::uint32_t> sprites = kept_sprites();
    for (std::uint32_t i = 0; i < kMode0ViewSpriteCount; ++i)
      sprites.push_back(mode0_view_sprite(i).get());
    return sprites;
  }
};

// The -3 shows that the rule is not limited to the levels 0 and 2. The slots keep their addresses,
// so the same sprites can be shown again; level 0 differs by one call to free_control_buffers.
TEST_F(Mode0Release, LevelsOtherThan1HideAndLevel0AlsoFreesTheBackgrounds) {
  for (const std::int16_t level : {2, 0, -3}) {
    SCOPED_TRACE(level);
    clear_neighbour_calls();
    // The round before has hidden the sprites and released the sound, so both are put back;
    // otherwise later rounds would have nothing to hide or release.
    for (const std::uint32_t sprite : kept()) Sprite(sprite).set_flags(Sprite::kShown);
    kMode0CellSound.set(0x4444);
    const std::vector<std::uint32_t> before = kept();
    release(level);
    EXPECT_EQ(kept(), before);
    for (const std::uint32_t sprite : kept()) EXPECT_FALSE(shown(sprite)) << sprite;
    EXPECT_EQ(calls_of(GameFn::free_control_buffers).size(), level == 0 ? 1u : 0u);
    EXPECT_EQ(calls_of(GameFn::sound_release).size(), 1u);
    EXPECT_EQ(kMode0CellSound.get(), 0u);
    EXPECT_TRUE(calls_of(GameFn::sprite_delete).empty());
  }
}

TEST_F(Mode0Release, Level1DeletesTheKeptSpritesAndDetachesOnlyObjectsStillShowingThem) {
  const std::vector<std::uint32_t> sprites = kept();
  release(1);
  for (const std::uint32_t sprite : sprites) EXPECT_NE(sprite, 0u);
  EXPECT_EQ(calls_of(GameFn::sprite_delete).size(), sprites.size());
  EXPECT_EQ(live_heap_addresses(), std::vector<std::uint32_t>{});
  for (const std::uint32_t sprite : kept()) EXPECT_EQ(sprite, 0u);
  EXPECT_EQ(kMode0ViewPicture.get(), -1);
  for (std::uint32_t j = 0; j < kMode0SceneSpriteCount; ++j) {
    SCOPED_TRACE(j);
    // An object whose record still names the kept sprite gets sprite 0 and state -1, so that it
    // does not point at a deleted block. Object 2 shows another sprite by now and keeps it
    // together with its state 1.
    EXPECT_EQ(rd32(object_record(j) + kObjectSprite), j == 2 ? 0x00ABC000u : 0u);
    EXPECT_EQ(rds32(object_record(j) + kObjectSpriteState), j == 2 ? 1 : -1);
  }
  EXPECT_EQ(kMode0CellSound.get(), 0u);
  EXPECT_EQ(calls_of(GameFn::sound_release).size(), 1u);
}

// After the first row of levels the slots are 0. From then on a release must pass over them: no
// delete, hide or sound release may be called.
TEST_F(Mode0Release, EveryLevelWorksTwiceInARowAndWithNothingMade) {
  for (const std::int16_t level : {1, 1, 0, 2}) release(level);
  clear_neighbour_calls();
  for (const std::int16_t level : {0, 2, 1}) release(level);
  EXPECT_TRUE(calls_of(GameFn::sprite_delete).empty());
  EXPECT_TRUE(calls_of(GameFn::sprite_hide).empty());
  EXPECT_TRUE(calls_of(GameFn::sound_release).empty());
}

// The slots are not filled in the order of loading: the second name goes to slot 2 and the third
// to slot 1. The fake returns the name's address plus 0x100000, so 0x4F68B7 shows up as 0x5F68B7
// and tells which sound landed where. The fifth load fails and leaves slot 4 at 0.
TEST_F(Mode0Test, TheInterfaceSoundsFillTheirSlotsAndASoundThatFailsLeaves0) {
  const std::vector<std::uint32_t> names = {0x4F68AC, 0x4F68B7, 0x4F68C3, 0x4F68CE,
                                            0x4F68D8, 0x4F68E5, 0x4F68F1};
  fake_neighbour(GameFn::sound_load, [](const RecordedCall& call) {
    return call.arguments[0] == 0x4F68D8 ? 0u : call.arguments[0] + 0x100000;
  });
  game_call<GameFn::mode0_sounds_load>();
  std::vector<std::uint32_t> loaded;
  for (const RecordedCall& call : calls_of(GameFn::sound_load)) {
    loaded.push_back(call.arguments[0]);
    EXPECT_EQ(call.arguments[1], 0u);
    EXPECT_EQ(call.arguments[2], 0u);
  }
  EXPECT_EQ(loaded, names);
  std::vector<std::uint32_t> slots;
  for (std::uint32_t slot = 0; slot < kInterfaceSoundCount; ++slot)
    slots.push_back(interface_sound_slot(slot).get());
  EXPECT_EQ(slots, (std::vector<std::uint32_t>{0x5F68AC, 0x5F68C3, 0x5F68B7, 0x5F68CE, 0, 0x5F68E5,
                                               0x5F68F1}));
  // Seven slots give six releases, because the empty one is skipped. Freeing zeroes the slots, so
  // the second call releases nothing and the count stays at 6.
  game_call<GameFn::mode0_sounds_free>();
  EXPECT_EQ(calls_of(GameFn::sound_release).size(), 6u);
  for (std::uint32_t slot = 0; slot < kInterfaceSoundCount; ++slot)
    EXPECT_EQ(interface_sound_slot(slot).get(), 0u);
  game_call<GameFn::mode0_sounds_free>();
  EXPECT_EQ(calls_of(GameFn::sound_release).size(), 6u);
}

TEST_F(Mode0Test, EveryFunctionOfTheScreenIsBound) {
  const GameFn functions[] = {
      GameFn::mode0_sounds_load,    GameFn::mode0_sounds_free,
      GameFn::mode0_controls_build, GameFn::mode0_scene_sprites_show,
      GameFn::mode0_screen_run,     GameFn::mode0_screen_release,
      GameFn::mode0_view_toggle,    GameFn::mode0_hotspots_lock,
      GameFn::sprite_get_file,      GameFn::mode0_travel_step,
      GameFn::mode0_subscreen_run,  GameFn::mode0_pass_handler,
      GameFn::mode0_hotspot_hover,  GameFn::mode0_hotspot_click,
      GameFn::choose_object_from_group, GameFn::show_dialogue_history,
      GameFn::mode0_log_row_draw,   GameFn::mode0_log_row_click,
      GameFn::mode0_log_scroll_up,  GameFn::mode0_log_scroll_down,
      GameFn::mode0_game_menu_button, GameFn::mode0_text_panel_draw,
      GameFn::mode0_key_handler,    GameFn::mode0_sprite_animation_start,
  };
  // Comparing with an empty list makes a failure print the names that have no binding. A function
  // added to the screen is covered only once it is added to the list above.
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

}  // namespace
