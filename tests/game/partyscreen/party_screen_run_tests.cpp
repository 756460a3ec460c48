// The party screen's runner over the real pools, preset, list moves and
// closing steps, with the controls, the dialog loop and the walking faked:
// the unseen location, who gets the dialog, option 0's own confirmation,
// the optional item, the lists written back on both ends, the rating, the
// closing animation row by row, and nothing left allocated.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/partyscreen/party_screen_state.h"
#include "game/records/sprite_record.h"
#include "game/screen/frame_globals.h"
#include "game/records/game_clock.h"
#include "game/shell/node_pool.h"
#include "game/shell/small_routines.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/partyscreen/party_screen_test.h"
#include "tests/game/support/heap_expectations.h"

namespace {

// These are addresses in guest memory that the tests hand to the screen as sound entries, item
// row, offering table, marker sprite and old list heads. They lie 0x10000 apart, so what the tests
// write at one does not spill into the next.
constexpr std::uint32_t kSoundEntries = 0x00E00000;
constexpr std::uint32_t kRunRowItems = 0x00E10000;
constexpr std::uint32_t kOfferingTable = 0x00E20000;
constexpr std::uint32_t kMarker = 0x00E30000;
constexpr std::uint32_t kPlacedBefore = 0x00E40000;

// The fixture turns each neighbour of the runner into a fake steered by the members at the bottom.
// The fakes read those members when they are called, so a test sets them before run() and may
// change them between runs. The countdowns are used up by a run and need setting again.
class PartyRun : public PartyScreenTest {
 protected:
  void SetUp() override {
    PartyScreenTest::SetUp();
    start_clock_ticks();
    wr32(kScreenPitch, 640);
    wr32(kScreenHeight, 480);
    for (std::uint32_t i = 0; i < Mode1SoundSlot::kCount; ++i) {
      // The low byte of the name is the slot's index, and the sound_load fake turns it into an
      // entry address: slot 3 gives kSoundEntries + 48. A test can thus tell from a sound_play
      // argument which slot was played.
      PartyState::sound(i).name().set(0x00E50000 + i);
      PartyState::sound(i).load_value().set(static_cast<std::int8_t>(i == 2 ? -3 : 0));
    }
    for (std::uint32_t s = 0; s < Mode1Slot::kCount; ++s) PartyState::slot(s).stand_x().set(300);
    // Row 4: walkers 1 and 2, item 0x7010.
    const std::uint32_t row = PartyState::kPresetTable + 4 * PartyState::kPresetRowBytes;
    // The walkers come first and end at 0xFFFFFFFF; the sixth word points to the item ids, which
    // end the same way. The row is found by the location's kind, so set_kind(4) below selects it.
    poke_words(row, {1, 2, 0xFFFFFFFF, 0, 0, kRunRowItems});
    poke_words(kRunRowItems, {0x7010, 0xFFFFFFFF});
    // The table takes effect only in a test that sets table_ to this address. Otherwise
    // object_table_load answers 0 and item 0x7003 is not offered.
    wr32(kOfferingTable, 1);
    wr32(kOfferingTable + 4, 0x00010000);
    set_kind(4);
    set_location_word(kLocationWalkers, list_of({1, 2, 3}));
    set_location_word(kLocationItems, list_of({0x7001, 0x7010, 0x7002}));
    // A recognisable value stands in both result lists beforehand, so a test can tell a run that
    // left them alone from one that wrote an empty list.
    set_location_word(kLocationPlacedWalkers, kPlacedBefore);
    set_location_word(kLocationChosenItems, kPlacedBefore);
    add_object(0x7003);
    Sprite(kMarker).flags().set(Sprite::kShown);

    // Returning the first argument hands the caller back the very control or bundle it passed in,
    // so the runner can go on working with it.
    for (const GameFn returns_first :
         {GameFn::create_control, GameFn::destroy_control, GameFn::load_bundle,
          GameFn::free_bundle})
      fake_neighbour(returns_first, [](const NeighbourCall& call) { return call.arguments[0]; });
    for (const GameFn quiet :
         {GameFn::set_blit_key_colour, GameFn::cursor_from_sprite_frame,
          GameFn::apply_palette_resource, GameFn::music_play, GameFn::sound_release,
          GameFn::sound_play, GameFn::sound_stop, GameFn::sound_service,
          GameFn::redraw_location_screen, GameFn::mode1_build_controls, GameFn::N_hr_flush,
          GameFn::set_busy_cursor, GameFn::set_cursor_kind, GameFn::panel_add_item,
          GameFn::mode1_walk_slot, GameFn::get_numbered_text, GameFn::object_ext4_get})
      fake_neighbour(quiet);
    fake_neighbour(GameFn::sound_load, [](const NeighbourCall& call) {
      return kSoundEntries + (call.arguments[0] & 0xFF) * 16;
    });
    fake_neighbour(GameFn::object_table_load, [this](const NeighbourCall&) { return table_; });
    fake_neighbour(GameFn::mem_free, 1u);
    // The real switch would set up the view and the marker sprite. The fake does just the part the
    // runner's wait looks at: view 1 is the scene, view 0 the lists.
    fake_neighbour(GameFn::mode1_switch_view, [](const NeighbourCall&) {
      PartyState::view.set(1);
      PartyState::marker_sprite.set(kMarker);
      return 0xFFFFFFFEu;
    });
    // The marker appears on exactly the step numbered marker_after_. The count runs on across
    // runs, so a test that runs twice has to reset scene_steps_.
    fake_neighbour(GameFn::mode1_scene_step, [this](const NeighbourCall&) {
      if (++scene_steps_ == marker_after_) Sprite(kMarker).set_flags(Sprite::kShown);
      return 0xFFFFFFFFu;
    });
    fake_neighbour(GameFn::sprite_get_sequence_state, 0u);
    // Counts down to zero: with walking_ at 3 the first three questions are answered with yes, and
    // from the fourth on everyone stands.
    fake_neighbour(GameFn::sprite_is_walking, [this](const NeighbourCall&) {
      return walking_ > 0 ? walking_-- : 0u;
    });
    // Only calls with 2 as second argument stand for the player's dialog; the others are passes
    // that return 0 at once. The hook runs before the result is read, so it can act on the lists
    // and slots as a player would while the dialog is open.
    fake_neighbour(GameFn::run_modal_dialog, [this](const NeighbourCall& call) {
      if (call.arguments[1] != 2) return 0u;
      if (in_dialog_) in_dialog_();
      return dialog_result_;
    });
    // Picks the id of the first object in the list, or -1 for an empty list. The confirmation test
    // relies on this when it expects the first placed walker as the location's actor.
    fake_neighbour(GameFn::object_pick_preferred, [](const NeighbourCall& call) {
      return call.arguments[0] == 0 ? 0xFFFFFFFFu : rd32(rd32(call.arguments[0] + kListNodeData));
    });
    // The sprite addresses are copied during the call because the tests look at them only after
    // the run, when the screen has given up its sprites. Clearing first keeps just the last call.
    fake_neighbour(GameFn::sprite_scene_screen_run, [this](const NeighbourCall& call) {
      scene_sprites_.clear();
      for (std::uint32_t i = 0; i < call.arguments[1]; ++i)
        scene_sprites_.push_back(rd32(call.arguments[0] + 4 * i));
      return 0u;
    });
    fake_neighbour(GameFn::sound_is_playing, [this](const NeighbourCall&) {
      return sound_left_ > 0 ? sound_left_-- : 0u;
    });
  }

  // The marker is set anew for each run: shown from the start if marker_after_ is 0, otherwise
  // hidden until the fake scene step shows it. The result is made signed so that answers such as
  // -4 compare directly.
  std::int32_t run(std::uint32_t option) {
    wr32(kPartyOption, option);
    Sprite(kMarker).flags().set(marker_after_ == 0 ? Sprite::kShown : 0);
    return static_cast<std::int32_t>(game_call<GameFn::mode1_screen_run>());
  }

  static std::vector<std::int32_t> location_ids(std::uint32_t offset) {
    return ids_in(location_word(offset));
  }

  std::uint32_t table_ = 0;
  std::uint32_t dialog_result_ = 11;
  std::function<void()> in_dialog_;
  std::uint32_t walking_ = 0;
  int scene_steps_ = 0;
  int marker_after_ = 0;
  std::uint32_t sound_left_ = 0;
  std::vector<std::uint32_t> scene_sprites_;
};

TEST_F(PartyRun, AnUnseenLocationShowsNothingAndTakesThePresetsAnswerAtOnce) {
  set_kind(6);
  poke_words(PartyState::kPresetTable + 6 * PartyState::kPresetRowBytes,
             {1, 0xFFFFFFFF, 0, 0, 0, kRunRowItems});
  // Stale nonzero values are planted so that the zeros checked at the end can only come from the
  // run itself.
  PartyState::strip_right_button.set(0x00EF0000);
  PartyState::door_sprite.set(0x00EF0100);
  EXPECT_EQ(run(1), 11);
  for (const GameFn shown :
       {GameFn::apply_palette_resource, GameFn::music_play, GameFn::sound_load,
        GameFn::mode1_build_controls, GameFn::mode1_switch_view, GameFn::sprite_scene_screen_run,
        GameFn::mode1_walk_slot})
    EXPECT_TRUE(calls_of(shown).empty()) << static_cast<int>(shown);
  // The fake dialog would also answer 11 by default, so the result alone does not show that the
  // player was never asked; the arguments do.
  for (const NeighbourCall& dialog : calls_of(GameFn::run_modal_dialog))
    EXPECT_NE(dialog.arguments[1], 2u);
  for (const NeighbourCall& item : calls_of(GameFn::get_bundle_item))
    EXPECT_NE(item.arguments[1], 12u);  // no closing strip
  EXPECT_EQ(location_ids(kLocationPlacedWalkers), std::vector<std::int32_t>{1});
  for (const std::uint32_t node : list_nodes(location_word(kLocationPlacedWalkers)))
    EXPECT_EQ(rd32(node + kListNodeSecond), 0u);
  EXPECT_EQ(PartyState::strip_right_button.get(), 0u);
  EXPECT_EQ(PartyState::door_sprite.get(), 0u);
}

TEST_F(PartyRun, LocationsWithoutAPresetGetTheDialogWhateverTheOption) {
  for (const std::int32_t kind : {0, -1}) {
    for (const std::uint32_t option : {0u, 1u, 2u}) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " option " << option);
      set_kind(kind);
      // The calls pile up over the six passes, so they are cleared before each one to count
      // exactly one dialog per run.
      clear_neighbour_calls();
      dialog_result_ = 4;
      EXPECT_EQ(run(option), 4);
      std::size_t dialogs = 0;
      for (const NeighbourCall& dialog : calls_of(GameFn::run_modal_dialog))
        if (dialog.arguments[1] == 2) ++dialogs;
      EXPECT_EQ(dialogs, 1u);
    }
  }
}

TEST_F(PartyRun, OptionZeroShowsThePresetUntilTheMarkerShowsOrTheListsAreChosen) {
  marker_after_ = 6;
  // The dialog would answer 4, so a result of 11 can only be the screen's own confirmation.
  dialog_result_ = 4;
  EXPECT_EQ(run(0), 11);
  EXPECT_EQ(scene_steps_, 6);
  for (const NeighbourCall& dialog : calls_of(GameFn::run_modal_dialog))
    EXPECT_EQ(dialog.arguments[1], 0u);
  EXPECT_EQ(location_ids(kLocationPlacedWalkers), (std::vector<std::int32_t>{1, 2}));
  // Switched to the lists, the wait ends as well.
  clear_neighbour_calls();
  // The first run moved walkers 1 and 2 out of this list, so the preset needs them back for the
  // second.
  set_location_word(kLocationWalkers, list_of({1, 2}));
  scene_steps_ = 0;
  // A marker due at step 1000 never shows in this run, which leaves the change of view as the only
  // way out of the wait.
  marker_after_ = 1000;
  // The sound service serves as a hook inside the waiting loop. After the third step it sets the
  // view to the lists, and the count of 3 checked below shows that no further scene step follows.
  fake_neighbour(GameFn::sound_service, [this](const NeighbourCall&) {
    if (scene_steps_ == 3) PartyState::view.set(0);
    return 0u;
  });
  EXPECT_EQ(run(0), 11);
  EXPECT_EQ(scene_steps_, 3);
}

// All runs use option 2, which leaves the row's own item 0x7010 in the pool. In the first case
// 0x7003 is added and chosen along with 0x7001, giving 0x7010, 0x7003, 0x7001. In the second it is
// already in the list and must not appear twice. Kind 3 drops it even though the list held it.
TEST_F(PartyRun, TheOptionalItemIsOfferedOnceExceptWhereLocationsGoWithoutIt) {
  struct Case {
    std::int32_t kind;
    std::vector<std::int32_t> items;
    std::vector<std::int32_t> after;
  };
  table_ = kOfferingTable;
  // Left without entering: the pool, then what the preset chose (the
  // optional and the standard item).
  for (const Case& c : {Case{4, {0x7001, 0x7010}, {0x7010, 0x7003, 0x7001}},
                        Case{4, {0x7003, 0x7001}, {0x7003, 0x7001}},
                        Case{3, {0x7001, 0x7003, 0x7010}, {0x7010, 0x7001}}}) {
    SCOPED_TRACE(c.kind);
    set_kind(c.kind);
    set_location_word(kLocationItems, list_of(c.items));
    wr32(object(0x7003) + kObjectFlags, 0);
    dialog_result_ = 4;
    run(2);
    EXPECT_EQ(location_ids(kLocationItems), c.after);
    // The whole word is compared, not one bit: the object has to be marked present in every case,
    // also where the location drops it, and no carried bit may remain after leaving.
    EXPECT_EQ(rd32(object(0x7003) + kObjectFlags), kObjectPresent);
  }
  // A game without the optional item leaves the list as it is.
  forget_object(0x7003);
  set_kind(4);
  set_location_word(kLocationItems, list_of({0x7001, 0x7010}));
  run(2);
  EXPECT_EQ(location_ids(kLocationItems), (std::vector<std::int32_t>{0x7010, 0x7001}));
}

TEST_F(PartyRun, LeavingGivesEveryObjectBackToItsListAndWritesNothingForEntering) {
  set_location_word(kLocationItems, list_of({0x7001, 0x7010, 0x7011, 0x7012, 0x7002}));
  // The preset has already taken 0x7001 and 0x7010, so index 0 of the pool is now 0x7011.
  in_dialog_ = [] { game_call<GameFn::mode1_choose_item>(0, 0u); };
  // The upper half is filled on purpose: the runner must take the low 16 bits as a signed number
  // and ignore the rest.
  dialog_result_ = 0x0001FFFC;  // -4 in its low 16 bits
  const std::vector<std::uint32_t> live_before = live_heap_addresses();
  EXPECT_EQ(run(1), -4);
  // The preset chose 0x7001 (0x7003 is not offered here), then 0x7010; the
  // player chose 0x7011; walkers 1 and 2 stood in the slots. The panel-only
  // item is gone from the list.
  EXPECT_EQ(location_ids(kLocationWalkers), (std::vector<std::int32_t>{3, 1, 2}));
  EXPECT_EQ(location_ids(kLocationItems),
            (std::vector<std::int32_t>{0x7012, 0x7001, 0x7010, 0x7011}));
  for (const std::uint32_t object : list_data(location_word(kLocationItems)))
    EXPECT_EQ(rd32(object + kObjectFlags) & kObjectCarried, 0u);
  // A placed walker's node holds its slot number in this word, so it has to be zero again once the
  // walker is back in the location's list.
  for (const std::uint32_t head : {location_word(kLocationWalkers), location_word(kLocationItems)})
    for (const std::uint32_t node : list_nodes(head)) EXPECT_EQ(rd32(node + kListNodeSecond), 0u);
  EXPECT_EQ(location_word(kLocationPlacedWalkers), kPlacedBefore);
  EXPECT_EQ(location_word(kLocationChosenItems), kPlacedBefore);
  EXPECT_EQ(location_word(kLocationRating), 0u);
  EXPECT_TRUE(calls_of(GameFn::panel_add_item).empty());
  EXPECT_EQ(live_heap_addresses(), live_before);
  expect_no_heap_overruns();
  // The heads must be cleared too, or the next run would start from lists that are no longer the
  // screen's.
  for (const GuestField<std::uint32_t> list : {PartyState::walker_pool, PartyState::walker_chosen,
                                               PartyState::item_pool, PartyState::item_chosen})
    EXPECT_EQ(list.get(), 0u);
}

TEST_F(PartyRun, AConfirmationWritesTheListsPreferredWalkerRatingAndSlots) {
  struct Case {
    std::uint32_t option;
    bool drop_walker;
    std::uint32_t rating;
  };
  // The rating stays 0 when the preset party is confirmed unchanged, whether by the player or by
  // option 0. It becomes 2 when a preset walker is removed or when the party is put together by
  // hand under option 2.
  for (const Case& c : {Case{1, false, 0}, Case{1, true, 2}, Case{2, false, 2}, Case{0, false, 0}}) {
    SCOPED_TRACE(testing::Message() << "option " << c.option << (c.drop_walker ? " dropped" : ""));
    // A confirmation moves objects out of these lists, so each pass has to start from full ones.
    set_location_word(kLocationWalkers, list_of({1, 2, 3}));
    set_location_word(kLocationItems, list_of({0x7001, 0x7010, 0x7002}));
    clear_neighbour_calls();
    in_dialog_ = [&c] {
      if (c.option == 2) {
        // Option 2 leaves all three walkers in the pool, so index 2 is walker 3. Taking it out
        // does not shift walker 1, which is still at index 0 for the next call.
        game_call<GameFn::mode1_place_walker>(2, 1);  // walker 3 into slot 1
        game_call<GameFn::mode1_place_walker>(0, 3);  // walker 1 into slot 3
      }
      if (c.drop_walker) game_call<GameFn::mode1_remove_walker>(0);
    };
    walking_ = 3;
    const std::vector<std::uint32_t> live_before = live_heap_addresses();
    EXPECT_EQ(run(c.option), 11);
    EXPECT_EQ(location_word(kLocationRating), c.rating);
    std::vector<std::int32_t> placed = location_ids(kLocationPlacedWalkers);
    const std::vector<std::uint32_t> nodes = list_nodes(location_word(kLocationPlacedWalkers));
    ASSERT_FALSE(placed.empty());
    EXPECT_EQ(rds32(kLocation + kLocationActor), placed[0]);
    EXPECT_EQ(location_word(kLocationActorRecord), object(placed[0]));
    // Each placed walker's node names its slot.
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      // Position in the list and slot number can differ: with walker 1 dropped, walker 2 is first
      // in the list but stands in slot 1. The 99 matches no slot, so a walker missing from the
      // slots fails the comparison.
      std::uint32_t slot = 99;
      for (std::uint32_t s = 0; s < 4; ++s)
        if (PartyState::slot(s).walker().get() == placed[i]) slot = s;
      EXPECT_EQ(rd32(nodes[i] + kListNodeSecond), slot) << placed[i];
      EXPECT_EQ(PartyState::slot(slot).sprite().get(), 0u);
    }
    EXPECT_EQ(scene_sprites_.size(), placed.size());
    // The chosen items went to the panel; the panel-only item follows them.
    std::vector<std::int32_t> chosen = location_ids(kLocationChosenItems);
    ASSERT_FALSE(chosen.empty());
    EXPECT_EQ(chosen.back(), 0x7002);
    std::vector<std::int32_t> added;
    for (const NeighbourCall& call : calls_of(GameFn::panel_add_item))
      added.push_back(static_cast<std::int32_t>(call.arguments[0]));
    // The panel-only item is in the chosen list but must not be passed to panel_add_item, so it is
    // taken off before the two orders are compared.
    chosen.pop_back();
    EXPECT_EQ(added, chosen);
    for (const std::uint32_t object : list_data(location_word(kLocationChosenItems)))
      EXPECT_NE(rd32(object + kObjectFlags) & kObjectCarried, 0u);
    for (const std::uint32_t object : list_data(location_word(kLocationItems)))
      EXPECT_EQ(rd32(object + kObjectFlags) & kObjectCarried, 0u);
    EXPECT_EQ(live_heap_addresses(), live_before);
    // Every sound that was loaded was released.
    EXPECT_EQ(calls_of(GameFn::sound_release).size(), 4u);
  }
  expect_no_heap_overruns();
}

TEST_F(PartyRun, TheClosingStripMovesOneRowPerClockAdvanceAlongItsRows) {
  sound_left_ = 5;
  std::vector<std::int32_t> rows;
  std::vector<std::uint32_t> clocks;
  fake_neighbour(GameFn::mark_rect_dirty, [&](const NeighbourCall& call) {
    // Other parts of the screen mark rectangles as well; the left edge at 422 singles out the
    // strip's.
    if (call.arguments[0] == 422) {
      rows.push_back(static_cast<std::int32_t>(call.arguments[1]));
      clocks.push_back(game_clock());
      EXPECT_EQ(call.arguments[2], 560u);
      EXPECT_EQ(call.arguments[3], call.arguments[1] + 3);
    }
    return 0u;
  });
  EXPECT_EQ(run(1), 11);
  std::vector<std::int32_t> expected;
  // The strip climbs in two stretches with a jump between them: 396 down to 360 gives 13 rows, 346
  // down to 295 gives 18, together the 31 checked below.
  for (std::int32_t y = 396; y >= 360; y -= 3) expected.push_back(y);
  for (std::int32_t y = 346; y > 292; y -= 3) expected.push_back(y);
  EXPECT_EQ(rows, expected);
  ASSERT_EQ(rows.size(), 31u);
  for (std::size_t i = 1; i < clocks.size(); ++i) EXPECT_GE(clocks[i] - clocks[i - 1], 4u);
  std::size_t strip_draws = 0;
  for (const NeighbourCall& call : calls_of(GameFn::draw_picture))
    if (call.arguments[2] == kPictures + 12) ++strip_draws;
  // Three draws of picture 12 for each of the 31 rows.
  EXPECT_EQ(strip_draws, 93u);
  // The closing sound plays at full volume and is waited for.
  bool played = false;
  for (const NeighbourCall& call : calls_of(GameFn::sound_play))
    played = played || call.arguments[0] == kSoundEntries + 3 * 16;
  EXPECT_TRUE(played);
  // The countdown began at 5, so reaching 0 shows that the screen kept asking until the sound had
  // ended.
  EXPECT_EQ(sound_left_, 0u);
}

TEST_F(PartyRun, NoRootForTheScreenEndsTheGameAsAScreenOutOfMemory) {
  g_service_fakes.fatals.clear();
  // Only requests of exactly a control's size fail, so the run gets past its other allocations and
  // stops at the root control.
  g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size == UiControl::kBytes; };
  expect_game_end([this] { run(1); });
  // The hook is global and is removed before the ASSERT, which would leave the test early on
  // failure and keep it in force.
  g_shell_fakes.alloc_fails_for = nullptr;
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 6u);
}

}  // namespace
