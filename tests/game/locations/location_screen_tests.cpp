// The location screen's runner over real controls and the real panel: its
// set-up of the screen's state, the entry scene, the walk requests of each
// pass, the exit test and the tear-down that leaves nothing behind. The
// dialog loop and the screen's other neighbours are faked.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/locations/location_screen.h"
#include "game/records/location_screen_state.h"
#include "game/location_objects/action_request.h"
#include "game/records/location_record.h"
#include "game/location_objects/pending_actions.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/program.h"
#include "tests/game/locations/location_screen_test.h"
#include "tests/game/support/heap_expectations.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

// The second argument of run_modal_dialog tells the screen's own passes from the calls with 3 and
// 0 that the runner makes while setting up. Both the fake loop and passes() go by it.
constexpr std::uint32_t kScreenLoopMode = 2;
constexpr std::uint32_t kWalkRequests = kControlTestData + 0xC000;

// The runner, the panel and the controls are real, while the dialog loop is scripted: each pass
// first runs pass_ and then answers the next entry of results_. State that the tear-down clears
// can therefore be checked only from inside pass_.
class LocationScreen : public LocationScreenTest {
 protected:
  void SetUp() override {
    LocationScreenTest::SetUp();
    // The base fixture leaves a bundle in place. Without one the runner has to allocate and load
    // its own, which the set-up, tear-down and out-of-memory tests depend on.
    kLocationPanelPictures.set(0);
    wr32(kLocation + kLocationNumber, 5);
    wr32(kArrivalActions, 0);
    // The number beside each function is how many argument words are recorded, and so how many an
    // expected call must list.
    for (const auto& [function, arity] : std::initializer_list<std::pair<GameFn, unsigned>>{
             {GameFn::set_conversation_anchor, 3}, {GameFn::play_location_arrival_music, 0},
             {GameFn::location_music_schedule, 0}, {GameFn::refresh_location_objects, 1},
             {GameFn::set_busy_cursor, 1}, {GameFn::set_cursor_kind, 2},
             {GameFn::redraw_location_screen, 0}, {GameFn::update_slider_knob, 3},
             {GameFn::object_run_pending, 2}, {GameFn::sound_release, 1},
             {GameFn::cursor_from_sprite_frame, 2}, {GameFn::objects_remove_sprites, 1}})
      calls_.fake(function, arity);
    // Each of these answers the pointer it was given.
    const auto first_argument = [](const RecordedCall& call) { return call.arguments[0]; };
    calls_.fake(GameFn::load_bundle, 2, first_argument);
    calls_.fake(GameFn::free_bundle, 1, first_argument);
    calls_.fake(GameFn::sprite_delete, 2, first_argument);
    calls_.fake(GameFn::object_pick_preferred, 1,
                [](const RecordedCall&) { return static_cast<std::uint32_t>(object_id(0)); });
    // This undoes object_id: id 103 leads to object(3).
    calls_.fake(GameFn::object_resolve, 1, [](const RecordedCall& call) {
      return object(call.arguments[0] - static_cast<std::uint32_t>(object_id(0)));
    });
    // A nonzero argument only asks for the depth. Zero pops one cursor and answers what is left,
    // so a depth of 2 gives 1 and then 0, and an empty stack answers 0 and stays empty.
    calls_.fake(GameFn::push_pop_cursor, 1, [this](const RecordedCall& call) {
      if (static_cast<std::int32_t>(call.arguments[0]) != 0) return cursor_depth_;
      if (cursor_depth_ == 0) return 0u;
      return --cursor_depth_;
    });
    // The call record keeps only the array's address, so the sprites themselves are copied while
    // the call is running.
    calls_.fake(GameFn::sprite_scene_screen_run, 5, [this](const RecordedCall& call) {
      for (std::uint32_t i = 0; i < call.arguments[1]; ++i)
        entry_scene_.push_back(rd32(call.arguments[0] + 4 * i));
      return 0u;
    });
    // The point is read as two signed 16-bit halves, x and then y. Object 0 answers 0, as if it
    // already stood there; the others answer 1 and count as walking.
    calls_.fake(GameFn::walk_object_to, 3, [this](const RecordedCall& call) {
      walked_to_.push_back({rds16(call.arguments[1]), rds16(call.arguments[1] + 2)});
      return call.arguments[0] == object(0) ? 0u : 1u;
    });
    // Calls in other modes answer 0 and use up nothing. A screen pass takes one entry, and taking
    // from an empty queue is undefined, so the script must hold an entry for every pass until the
    // runner leaves.
    calls_.fake(GameFn::run_modal_dialog, 2, [this](const RecordedCall& call) {
      if (call.arguments[1] != kScreenLoopMode) return 0u;
      if (pass_) pass_();
      const std::uint32_t result = results_.front();
      results_.pop_front();
      return result;
    });
    place_objects({true});
  }

  std::uint32_t run(std::uint32_t play_entry) {
    return game_call<GameFn::run_location_screen>(play_entry);
  }
  std::size_t passes() const {
    std::size_t n = 0;
    for (const RecordedCall& call : calls_.calls_of(GameFn::run_modal_dialog))
      n += call.arguments[1] == kScreenLoopMode;
    return n;
  }

  GameCallRecorder calls_;
  // The default script is a single pass, since a result of 0 ends the screen.
  std::deque<std::uint32_t> results_ = {0};
  // Runs before the pass takes its result, so during the last pass results_ still holds one entry.
  std::function<void()> pass_;
  std::uint32_t cursor_depth_ = 0;
  std::vector<std::uint32_t> entry_scene_;
  std::vector<std::pair<std::int16_t, std::int16_t>> walked_to_;
};

TEST_F(LocationScreen, SetsUpTheScreenRunsItAndTearsItDown) {
  // Each of these starts with a value other than the one expected during the pass, so a reset that
  // did not happen would be noticed.
  wr16(kLocationHandlerValue.address(), 7);
  kLocationHandlerFlag.set(1);
  kLocationHandlerByteAndMusicFlags.set(0x01010101);
  kLocationHandlerWord.set(9);
  kLocationPanelMode.set(0);
  kLocationSliderValue.set(7);
  wr32(kLocation + kLocationLevel, 2);
  const std::uint32_t placed = rd32(kLocation + location_list(LocationList::placed));
  std::uint32_t root = 0;
  std::uint32_t tick = 0;
  // The root and tick addresses are kept for the checks after the run, because the tick control's
  // global is zero again by then.
  pass_ = [&] {
    root = kLocationScreenRoot.get();
    tick = kLocationTickControl.get();
    EXPECT_EQ(kLocationHandlerValue.get(), -1);
    EXPECT_EQ(kLocationHandlerFlag.get(), 0);
    EXPECT_EQ(kLocationHandlerByteAndMusicFlags.get(), 0u);
    EXPECT_EQ(kLocationHandlerWord.get(), -1);
    EXPECT_EQ(kLocationPanelMode.get(), 1);
    EXPECT_EQ(rds32(kLocation + kLocationActor), object_id(0));
    EXPECT_EQ(kLocationPlayerCharacter.get(), object_id(0));
    EXPECT_EQ(rd32(kLocation + kLocationActorRecord), object(0));
    EXPECT_EQ(UiControl(root).parent().get(), kScreenRoot);
    EXPECT_EQ(rd16(UiControl(root).placement() + 4), 639);
    EXPECT_EQ(rd16(UiControl(root).placement() + 6), 479);
    // The panel's six entries, then the world tick.
    ASSERT_EQ(entries_of(root).size(), 7u);
    EXPECT_EQ(entries_of(root)[6],
              (PanelEntry{kPassHandler, 0, guest_address_of(GameFn::location_world_tick)}));
    EXPECT_EQ(UiControl(tick).parent().get(), kScreenRoot);
    EXPECT_EQ(entries_of(tick), (std::vector<PanelEntry>{
                                    {kPassHandler, 0, guest_address_of(GameFn::location_tick)}}));
    // The pictures' pointer has to be compared here, while it is set; the tear-down clears it.
    EXPECT_EQ(calls_.calls_of(GameFn::load_bundle),
              (std::vector<RecordedCall>{
                  {GameFn::load_bundle, {kLocationPanelPictures.get(), kLocationPanelBundleName}}}));
  };
  // At location 5 this result ends the screen after one pass, and the runner hands it back
  // unchanged.
  results_ = {0x1FE};
  EXPECT_EQ(run(1), 0x1FEu);
  // A root of zero would mean that pass_ never ran and that none of its checks were made.
  ASSERT_NE(root, 0u);

  const std::uint32_t top = kScreenRoot;
  // One list fixes the order across set-up, the pass and the tear-down. The address of the scene's
  // array cannot be known beforehand, so it is copied from the recorded call; what is really
  // checked there is the count of 1 and the three zeros.
  EXPECT_EQ(calls_.calls_among({GameFn::set_conversation_anchor, GameFn::object_pick_preferred,
                                GameFn::run_modal_dialog, GameFn::sprite_scene_screen_run,
                                GameFn::play_location_arrival_music,
                                GameFn::location_music_schedule, GameFn::refresh_location_objects,
                                GameFn::set_busy_cursor, GameFn::set_cursor_kind,
                                GameFn::redraw_location_screen, GameFn::update_slider_knob,
                                GameFn::cursor_from_sprite_frame, GameFn::objects_remove_sprites}),
            (std::vector<RecordedCall>{
                {GameFn::set_conversation_anchor, {75, 476, 0}},
                {GameFn::object_pick_preferred, {placed}},
                {GameFn::run_modal_dialog, {top, 3}},
                {GameFn::sprite_scene_screen_run, {calls_.calls_of(GameFn::sprite_scene_screen_run)[0].arguments[0], 1, 0, 0, 0}},
                {GameFn::play_location_arrival_music, {}},
                {GameFn::location_music_schedule, {}},
                {GameFn::refresh_location_objects, {0}},
                {GameFn::set_busy_cursor, {0}},
                {GameFn::set_cursor_kind, {1, 0}},
                {GameFn::run_modal_dialog, {top, 0}},
                {GameFn::redraw_location_screen, {}},
                {GameFn::update_slider_knob, {0, 0, 0}},
                {GameFn::run_modal_dialog, {root, 2}},
                {GameFn::cursor_from_sprite_frame, {0, 0xFFFFFFFF}},
                {GameFn::set_conversation_anchor, {0xFFFFFFFF, 0xFFFFFFFF, 0}},
                {GameFn::objects_remove_sprites, {placed}},
            }));
  // Playing the entry resets the slider: the value 7 and the level 2 set above both end as 0.
  EXPECT_EQ(kLocationSliderValue.get(), 0u);
  EXPECT_EQ(rd32(kLocation + kLocationLevel), 0u);
  // Tear-down: the root's pointer stays, the rest is cleared.
  EXPECT_EQ(kLocationScreenRoot.get(), root);
  for (const std::uint32_t global :
       {kLocationTickControl.address(), kLocationPanelControl.address(),
        kLocationPanelPictures.address(), kLocationSliderStrip.address()})
    EXPECT_EQ(rd32(global), 0u) << std::hex << global;
  for (std::uint32_t i = 0; i < kLocationItemSlotCount; ++i)
    EXPECT_EQ(rd32(kLocationItemSlots + 4 * i), 0u);
}

// The same 7 and 2 as in the test before, but with play_entry 0 they must survive the run.
TEST_F(LocationScreen, WithoutEntrySceneKeepsTheSliderAndPlaysNoMusic) {
  kLocationSliderValue.set(7);
  wr32(kLocation + kLocationLevel, 2);
  run(0);
  EXPECT_EQ(kLocationSliderValue.get(), 7u);
  EXPECT_EQ(rd32(kLocation + kLocationLevel), 2u);
  EXPECT_TRUE(calls_.calls_among({GameFn::sprite_scene_screen_run,
                                  GameFn::play_location_arrival_music,
                                  GameFn::location_music_schedule})
                  .empty());
}

// Objects 1, 2, 4, 5 and 6 have sprites, and the scene takes four, so object 6 is left out.
// Objects 0 and 3 have none and give one printed line each.
TEST_F(LocationScreen, EntrySceneTakesTheFirstFourSpritesAndNamesObjectsWithout) {
  place_objects({false, true, true, false, true, true, true});
  run(1);
  std::vector<std::uint32_t> expected;
  for (const std::uint32_t i : {1u, 2u, 4u, 5u}) expected.push_back(rd32(object(i) + 232));
  EXPECT_EQ(entry_scene_, expected);
  ASSERT_EQ(g_service_fakes.prints.size(), 2u);
  // Only the last argument of the print is checked, the object's id, so the wording of the message
  // is free to change.
  EXPECT_EQ(g_service_fakes.prints[0].back(), static_cast<std::uint32_t>(object_id(0)));
  EXPECT_EQ(g_service_fakes.prints[1].back(), static_cast<std::uint32_t>(object_id(3)));
}

TEST_F(LocationScreen, EachPassStartsTheRequestedWalks) {
  place_objects({true, true, true});
  // Object 0 stands at its point; object 1 walks; the other kind is passed over.
  const std::uint32_t requests = kWalkRequests;
  const ActionRequest at_point(requests);
  // Only the low 16 bits of each coordinate count: 0x10064 becomes 100 and 0x200C8 becomes 200.
  at_point.set(kWalkToPointRequest, 0, -1, object_id(0), 0x10064, 0x200C8);
  const ActionRequest walking(requests + 0x40);
  walking.set(kWalkToPointRequest, 0, -1, object_id(1), 300, 310);
  const ActionRequest other(requests + 0x80);
  other.set(3, 0, -1, object_id(2), 1, 2);
  // The request of the other kind stands between the two walks, so skipping it must not end the
  // search. These nodes start 0x400 past the placed list's nodes, which keeps the two lists apart.
  wr32(kArrivalActions, make_list({requests, requests + 0x80, requests + 0x40}, kNodes + 0x400));
  // 0x100 lets the screen go on and 0 ends it, which makes two passes.
  results_ = {0x100, 0};
  run(0);
  EXPECT_EQ(passes(), 2u);
  const std::uint32_t ended = guest_address_of(GameFn::object_walk_ended);
  // Object 0 is already at its point, so its pending action runs at once. Object 1 is on its way
  // and gets no such call; object_walk_ended is passed along with both walks. The point addresses
  // are copied from the record, and the points themselves are checked through walked_to_.
  const std::vector<RecordedCall> walk = {
      {GameFn::walk_object_to, {object(0), calls_.calls_of(GameFn::walk_object_to)[0].arguments[1], ended}},
      {GameFn::object_run_pending, {object(0), 0}},
      {GameFn::walk_object_to, {object(1), calls_.calls_of(GameFn::walk_object_to)[1].arguments[1], ended}}};
  std::vector<RecordedCall> expected = walk;
  // The requests stay in the list, so the second pass makes the same three calls again.
  expected.insert(expected.end(), walk.begin(), walk.end());
  EXPECT_EQ(calls_.calls_among({GameFn::walk_object_to, GameFn::object_run_pending}), expected);
  EXPECT_EQ(walked_to_[0], (std::pair<std::int16_t, std::int16_t>{100, 200}));
  EXPECT_EQ(walked_to_[1], (std::pair<std::int16_t, std::int16_t>{300, 310}));
  // The list is only read.
  EXPECT_EQ(rd32(rd32(kArrivalActions)), requests);
}

// Results 0x100 and 0x201 let the screen go on, while 0, 0xFE, 0xFF and 0x1FE end it at location 5
// or -1. Location numbers 10 and 12 end it even with 0x100, but 9 does not: in the last case the
// second pass ends only because the number has become 10.
TEST_F(LocationScreen, LeavesByTheResultOrTheLocationNumber) {
  const struct {
    std::deque<std::uint32_t> results;
    std::int32_t location;
    std::size_t passes;
    // The location the handlers move to in the last pass, 0 none.
    std::int32_t moved_to = 0;
  } cases[] = {
      {{0x1FE}, 5, 1},  {{0x100, 0}, 5, 2},           {{0x100}, 12, 1},
      {{0x100}, 10, 1}, {{0}, 5, 1},                  {{0xFF}, 5, 1},
      {{0x3FE}, 95, 1}, {{0x100, 0x201, 0xFE}, -1, 3}, {{0x100, 0x100}, 9, 2, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.results.front() << std::dec << " at "
                                    << c.location);
    calls_.clear();
    // Written anew for each case, since the run before may have moved the location.
    wr32(kLocation + kLocationNumber, static_cast<std::uint32_t>(c.location));
    results_ = c.results;
    pass_ = [&] {
      // One entry left means that this is the last pass, because the result is taken after pass_
      // returns.
      if (c.moved_to != 0 && results_.size() == 1)
        wr32(kLocation + kLocationNumber, static_cast<std::uint32_t>(c.moved_to));
    };
    // Whether the result or the location number ended the screen, the answer is the last pass's
    // result.
    EXPECT_EQ(run(0), c.results.back());
    EXPECT_EQ(passes(), c.passes);
  }
}

TEST_F(LocationScreen, TearDownReleasesEverythingItMadeOrWasGiven) {
  // Both counts are taken before the row and the portrait get their sprites but after the fixture
  // placed object 0's. Ending on the same number therefore means that the added blocks were
  // released and the object's was kept.
  const std::vector<std::uint32_t> controls_before = table();
  const std::size_t blocks_before = live_heap_blocks().size();
  set_item_row({0x7001, 0x7002, 0x7005}, true);
  // The second item has no sprite.
  const std::uint32_t second_sprite = kLocationPanelItems.get() + kLocationPanelItemBytes + 8;
  game_call<GameFn::mem_release>(rd32(second_sprite));
  wr32(second_sprite, 0);
  kLocationPortraitSprite.set(game_call<GameFn::mem_alloc_2>(UiControl::kBytes, 0u, 0u));
  const std::uint32_t sounds[] = {0x5100, 0x5200, 0x5300};
  for (std::size_t i = 0; i < 3; ++i) kLocationSoundEntries[i].set(sounds[i]);
  kLocationHeldItem.set(0x7001);
  kLocationSliderLabel.set(0x4000);
  kLocationSliderLabelFlag.set(1);
  // Two cursors are left on the stack, and the tear-down has to pop until the depth is 0.
  cursor_depth_ = 2;
  run(0);

  // The sounds are released in the order of their entries, each one once.
  EXPECT_EQ(calls_.calls_of(GameFn::sound_release),
            (std::vector<RecordedCall>{{GameFn::sound_release, {0x5100}},
                                       {GameFn::sound_release, {0x5200}},
                                       {GameFn::sound_release, {0x5300}}}));
  for (const auto& sound : kLocationSoundEntries) EXPECT_EQ(sound.get(), 0u);
  EXPECT_EQ(cursor_depth_, 0u);
  EXPECT_EQ(calls_.calls_of(GameFn::sprite_delete).size(), 3u);  // two items and the portrait
  EXPECT_EQ(kLocationPanelItemCount.get(), 0u);
  EXPECT_EQ(kLocationPortraitSprite.get(), 0u);
  EXPECT_EQ(kLocationHeldItem.get(), 0u);
  EXPECT_EQ(kLocationSliderLabel.get(), 0u);
  EXPECT_EQ(kLocationSliderLabelFlag.get(), 0u);
  EXPECT_EQ(table(), controls_before);
  // The object's sprite was placed before; everything else went.
  EXPECT_EQ(live_heap_blocks().size(), blocks_before);
}

// A stack that is already empty costs exactly one pop. The answer 0 must stop the loop, and that
// pop is also the last call made on the stack.
TEST_F(LocationScreen, EmptyCursorStackIsLeftAlone) {
  run(0);
  EXPECT_EQ(calls_.calls_of(GameFn::push_pop_cursor).back(),
            (RecordedCall{GameFn::push_pop_cursor, {0}}));
  std::size_t pops = 0;
  for (const RecordedCall& call : calls_.calls_of(GameFn::push_pop_cursor))
    pops += call.arguments[0] == 0;
  EXPECT_EQ(pops, 1u);
}

TEST_F(LocationScreen, BlockThatCannotBeAllocatedEndsTheGame) {
  // Two block sizes fail in turn, a control record's and 16 bytes. The recorder is cleared before
  // each, so the check for no load covers that run alone.
  for (const std::uint32_t failing : {UiControl::kBytes, 16u}) {
    calls_.clear();
    expect_out_of_memory_end(failing, 1, [&] { run(0); });
    // Nothing was loaded into a block that is not there.
    EXPECT_TRUE(calls_.calls_of(GameFn::load_bundle).empty());
  }
}

}  // namespace
