// The hot spots of the mode-0 screen: the label strip and cursor while the
// pointer is over an area, the actions of a click, the menu of a group's
// objects and the dialogue history.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/ui_control.h"
#include "game/records/sprite_record.h"
#include "game/scripts/dialogue_chunk.h"
#include "game/screens/interface_sounds.h"
#include "game/screens/mode0/mode0_state.h"
#include "game/records/location_record.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/screens/mode0/mode0_test.h"

namespace {

// Each test writes a hot-spot record and a handler entry into guest memory, calls the screen's
// handler through `game_call`, and then reads the recorded neighbour calls, the drawn texts and
// the shown menus. A hover or click passes through `spot_with`, which fills the record, and
// `spot_entry`, which hands it to the handler as the caller value; `choose` calls the group menu
// directly. The records sit at fixed addresses and are overwritten by the next use, so one spot is
// set up at a time. Recorded calls pile up within a test, so loops that count them clear them at
// the start of a pass.
constexpr std::uint32_t kSpotEntry = 0x00E06000;
constexpr std::uint32_t kSpotLabel = 0x00E06100;
constexpr std::uint32_t kEmptyText = 0x00E06200;
// The menu answer that stands for a cancelled menu. The code under test does not pass it on: a
// click or a choice turns it into -2.
constexpr std::int32_t kCancelled = -3;
// The second voice value counts as a signed 16-bit value.
constexpr std::uint32_t kMinusThreeInLowWord = 0xFFFD;

// The fakes set here are defaults. A test that needs other timing or a failing load installs its
// own fake for the same function afterwards.
class Mode0HotSpots : public Mode0Test {
 protected:
  // Differs from the click sound, so the recorded handle tells from which of the two sound slots a
  // click played.
  static constexpr std::uint32_t kHotSpotSound = kClickSound + 0x10;

  void SetUp() override {
    Mode0Test::SetUp();
    build_controls();
    interface_sound_slot(static_cast<std::uint32_t>(InterfaceSound::hot_spot)).set(kHotSpotSound);
    // The handle is the address of the sound's name plus 0x100000, so a test can tell which name
    // was loaded: the name at 0x4F69F5 gives the handle 0x5F69F5. It is also nonzero, which the
    // code takes as a successful load.
    fake_neighbour(GameFn::sound_load, [](const RecordedCall& call) {
      return call.arguments[0] + 0x100000;
    });
    // Sprite scripts end at once.
    fake_neighbour(GameFn::sprite_get_flags, [](const RecordedCall&) {
      // Any wait on a sprite finishes at its first check, so tests that do not look at the
      // animation need no frame counting.
      return std::uint32_t{Sprite::kScriptEnded};
    });
    poke_text(kEmptyText, "nobody");
    // The node pool takes its block from the heap once, for good.
    game_call<GameFn::list_destroy>(game_call<GameFn::list_append>(0u, 1u), 0u);
  }

  // The entry of the hot spot's handler: its record as the caller value.
  static std::uint32_t spot_entry(std::uint8_t kind, std::uint32_t spot) {
    // There is a single entry, so a second call changes the one returned before. Build the entry
    // right before the game call that uses it.
    UiHandler(kSpotEntry).kind().set(kind);
    UiHandler(kSpotEntry).caller_value().set(spot);
    return kSpotEntry;
  }
  // Fills hot spot 3 with the label's address at offset 0, the object's id at offset 4 and the
  // action code at offset 24. The label's text is not written here, so a test that looks at it
  // must poke `kSpotLabel` itself.
  static std::uint32_t spot_with(std::int32_t code, std::int32_t object = 0) {
    const HotSpotRecord spot = mode0_hot_spot(3);
    wr32(spot.address(), kSpotLabel);
    wr32(spot.address() + 4, static_cast<std::uint32_t>(object));
    wr32(spot.address() + 24, static_cast<std::uint32_t>(code));
    return spot.address();
  }
  // A spot of 0 means that the pointer has left the area. The result is cast to signed because the
  // handlers answer with small negative numbers.
  static std::int32_t hover(std::uint32_t spot) {
    return static_cast<std::int32_t>(
        game_call<GameFn::mode0_hotspot_hover>(0u, spot_entry(kEnterHandler, spot), 0u));
  }
  // Object 0 serves for the codes that take no object from the spot; only codes 51 to 54 are
  // tested with one.
  static std::int32_t click(std::int32_t code, std::int32_t object = 0) {
    return static_cast<std::int32_t>(game_call<GameFn::mode0_hotspot_click>(
        0u, spot_entry(kMouseEventHandler, spot_with(code, object)), 0u));
  }

  // `choose_object_from_group` for group 1 of location 95 at (300, 150).
  static std::int32_t choose(std::int32_t filter, std::int32_t code = 2) {
    // The last but one argument arrives as 0xFFFD. Read as a signed 16-bit value it is 65533 -
    // 65536 = -3, and the empty-text test expects it widened to 0xFFFFFFFD.
    return static_cast<std::int32_t>(game_call<GameFn::choose_object_from_group>(
        95, 1, code, kEmptyText, 300, 150, filter, 254, kMinusThreeInLowWord, 168));
  }

  // Keeps the order of the calls, so a comparison checks when an object left as well as which one
  // did.
  std::vector<std::uint32_t> deactivated() const {
    std::vector<std::uint32_t> objects;
    for (const RecordedCall& call : calls_of(GameFn::object_deactivate))
      objects.push_back(call.arguments[0]);
    return objects;
  }
  // `at` throws when that menu was not shown, so a missing menu ends the test instead of reading
  // past the vector.
  std::vector<std::int32_t> menu_values(std::size_t menu = 0) const {
    std::vector<std::int32_t> values;
    for (const ShownEntry& entry : menus_.at(menu)) values.push_back(entry.value);
    return values;
  }
  // The handles in the order of playing; an empty result means that the click was silent.
  std::vector<std::uint32_t> sounds_played() const {
    std::vector<std::uint32_t> sounds;
    for (const RecordedCall& call : calls_of(GameFn::sound_play)) sounds.push_back(call.arguments[0]);
    return sounds;
  }
};

// The text is centred on x = 543 at 6 pixels a letter: "DOOR" is 24 wide and starts at 543 - 12 =
// 531. No call may shorten it, even when it is wider than the strip.
TEST_F(Mode0HotSpots, EnteringDrawsTheLabelCentredAndSetsTheCursorByTheActionCode) {
  struct Case {
    std::int32_t code;
    std::string label;
    std::int32_t cursor;
  };
  // The codes stand on both sides of each limit: 50 to 54 give cursor 2, while 49 just below and
  // 55 just above give cursor 3.
  const Case cases[] = {
      {2, "DOOR", 3},
      {49, "A", 3},
      {50, "TALK", 2},
      {54, "SHOW", 2},
      {55, "X", 3},
      // 300 pixels, wider than the strip, drawn whole from 543 - 150.
      {51, std::string(50, 'W'), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Without this the single cursor call expected below would be counted together with those of
    // the passes before.
    clear_neighbour_calls();
    drawn_.clear();
    poke_text(kSpotLabel, c.label);
    EXPECT_EQ(hover(spot_with(c.code)), -1);
    const auto width = static_cast<std::int32_t>(6 * c.label.size());
    EXPECT_EQ(drawn_, (std::vector<DrawnText>{{543 - width / 2, 392, c.label}}));
    ASSERT_EQ(calls_of(GameFn::set_cursor_kind).size(), 1u);
    EXPECT_EQ(calls_of(GameFn::set_cursor_kind)[0].arguments[0],
              static_cast<std::uint32_t>(c.cursor));
    EXPECT_EQ(calls_of(GameFn::set_cursor_kind)[0].arguments[1], 1u);
    EXPECT_TRUE(calls_of(GameFn::truncate_text_to_width).empty());
  }
}

// Entering and leaving share the clearing, the marking and the saved text state; they differ in
// the label and the cursor. The strip's middle, (492 + 593) / 2, rounds up to the 543 on which
// labels are centred.
TEST_F(Mode0HotSpots, EnteringAndLeavingClearAndMarkOnlyTheStrip) {
  const std::vector<std::uint32_t> strip = {492, 392, 593, 407};
  for (const bool entering : {true, false}) {
    SCOPED_TRACE(entering);
    clear_neighbour_calls();
    drawn_.clear();
    poke_text(kSpotLabel, "DOOR");
    // Leaving passes no record at all, so the handler must not read a label or a code from it.
    EXPECT_EQ(hover(entering ? spot_with(2) : 0u), -1);
    const std::vector<RecordedCall> fills = calls_of(GameFn::fill_screen_rect);
    ASSERT_EQ(fills.size(), 1u);
    // Just the first five arguments are compared, the rectangle and the value 128; whatever else
    // was recorded does not matter.
    EXPECT_EQ(std::vector<std::uint32_t>(fills[0].arguments.begin(), fills[0].arguments.begin() + 5),
              (std::vector<std::uint32_t>{492, 392, 593, 407, 128}));
    const std::vector<RecordedCall> marks = calls_of(GameFn::mark_rect_dirty);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(std::vector<std::uint32_t>(marks[0].arguments.begin(), marks[0].arguments.begin() + 4),
              strip);
    EXPECT_EQ(drawn_.size(), entering ? 1u : 0u);
    const std::vector<RecordedCall> cursor = calls_of(GameFn::set_cursor_kind);
    ASSERT_EQ(cursor.size(), 1u);
    // Leaving passes -1 as the cursor kind, seen here as an unsigned word.
    EXPECT_EQ(cursor[0].arguments[0], entering ? 3u : 0xFFFFFFFFu);
    // The text state is saved and restored once on leaving too, although no text is drawn then.
    EXPECT_EQ(calls_of(GameFn::save_text_state).size(), 1u);
    EXPECT_EQ(calls_of(GameFn::restore_text_state).size(), 1u);
  }
}

// Codes 4, 5 and 7 come back as the handler's own result, 7 with the hot-spot sound instead of the
// click sound. Codes 3 and 60 have no action: they answer -2 in silence. None of them commits
// objects.
TEST_F(Mode0HotSpots, ClicksThatEndTheScreenAnswerTheirCodeAfterTheirSound) {
  struct Case {
    std::int32_t code, result;
    std::vector<std::uint32_t> sounds;
  };
  const Case cases[] = {
      {4, 4, {kClickSound}},
      {5, 5, {kClickSound}},
      {7, 7, {kHotSpotSound}},
      {3, -2, {}},
      {60, -2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    clear_neighbour_calls();
    EXPECT_EQ(click(c.code), c.result);
    EXPECT_EQ(sounds_played(), c.sounds);
    EXPECT_TRUE(calls_of(GameFn::objects_commit_all).empty());
  }
}

TEST_F(Mode0HotSpots, TheVisitorClickOffersGroupOneAndCommitsWhatEverWasChosen) {
  // The chooser is recorded apart from the neighbours, so each pass has to clear both records.
  GameCallRecorder chooser;
  std::int32_t answer = 2;
  chooser.fake(GameFn::choose_object_from_group, 10,
               [&answer](const RecordedCall&) { return static_cast<std::uint32_t>(answer); });
  for (const std::int32_t chosen : {2, -2}) {
    answer = chosen;
    clear_neighbour_calls();
    chooser.clear();
    EXPECT_EQ(click(2), chosen);
    EXPECT_EQ(sounds_played(), std::vector<std::uint32_t>{kClickSound});
    // In order: location 95, group 1, the code to answer on a choice, the text for an empty group,
    // the menu's position, filter 1 and the trailing voice values. The whole list is compared, so
    // a swapped pair fails.
    EXPECT_EQ(chooser.calls(),
              (std::vector<RecordedCall>{{GameFn::choose_object_from_group,
                                          {95, 1, 2, 0x4F699C, 300, 150, 1, 254, 2, 168}}}));
    // The commit runs once even for -2, when nothing was chosen.
    EXPECT_EQ(calls_of(GameFn::objects_commit_all).size(), 1u);
  }
}

TEST_F(Mode0HotSpots, TheThreeWayMenuAnswersTheChosenValueOnlyAfterTheClosingAnimation) {
  // The sprite's script ends on the first frame; the closing sound plays
  // for two more checks.
  int frames = 0;
  // Counts frames of the screen itself; passes over another root or in another mode would spoil
  // the total of three.
  on_dialog_pass_ = [&frames](std::uint32_t root, std::uint32_t mode) {
    if (root == kScreenRoot && mode == 0) ++frames;
  };
  // Replaces the default of `SetUp`, so the closing wait sees a script that is still running until
  // one frame has passed.
  fake_neighbour(GameFn::sprite_get_flags, [&frames](const RecordedCall&) {
    return frames >= 1 ? std::uint32_t{Sprite::kScriptEnded} : 0u;
  });
  for (const std::int32_t answer : {1, kCancelled}) {
    SCOPED_TRACE(answer);
    frames = 0;
    clear_neighbour_calls();
    menus_.clear();
    menu_answers_ = {answer};
    // Keyed by the closing sound's handle, the name's address plus the offset added by the
    // `sound_load` fake. It is set again in each pass because the checks use it up.
    plays_left_[0x4F6A02 + 0x100000] = 2;
    // An answer of 1 comes back as 1, while the cancelled -3 becomes -2.
    EXPECT_EQ(click(49), answer == kCancelled ? -2 : answer);
    const std::uint32_t sprite = kMode0SceneSpriteA.get();
    const std::vector<RecordedCall> steps = calls_among(
        {GameFn::sprite_set_sequence, GameFn::sprite_wait_script_end, GameFn::open_menu_dialog,
         GameFn::sound_play, GameFn::sound_release});
    // The order is the point: opening sound, sequence 1 and its wait, the menu, then sequence 3
    // with the closing sound, and both releases last. A release before the closing wait would cut
    // off a sound that is still playing.
    ASSERT_EQ(steps.size(), 8u);
    EXPECT_EQ(steps[0].function, GameFn::sound_play);
    EXPECT_EQ(steps[0].arguments[0], 0x4F69F5u + 0x100000);
    EXPECT_EQ(steps[1].function, GameFn::sprite_set_sequence);
    EXPECT_EQ(steps[1].arguments[0], sprite);
    EXPECT_EQ(steps[1].arguments[1], 1u);
    EXPECT_EQ(steps[2].function, GameFn::sprite_wait_script_end);
    EXPECT_EQ(steps[2].arguments[0], 0x60FA10u);
    EXPECT_EQ(steps[3].function, GameFn::open_menu_dialog);
    EXPECT_EQ(std::vector<std::uint32_t>(steps[3].arguments.begin() + 1, steps[3].arguments.begin() + 5),
              (std::vector<std::uint32_t>{447, 85, 0x560C98, 3}));
    EXPECT_EQ(steps[4].function, GameFn::sprite_set_sequence);
    EXPECT_EQ(steps[4].arguments[1], 3u);
    EXPECT_EQ(steps[5].function, GameFn::sound_play);
    EXPECT_EQ(steps[5].arguments[0], 0x4F6A02u + 0x100000);
    EXPECT_EQ(steps[6].function, GameFn::sound_release);
    EXPECT_EQ(steps[7].function, GameFn::sound_release);
    // The first frame ends the script, and two checks still find the sound playing, each costing
    // one more frame: 1 + 2 = 3. The screen is flushed once per frame.
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(calls_of(GameFn::N_hr_flush).size(), 3u);
    EXPECT_TRUE(calls_of(GameFn::objects_commit_all).empty());
  }
}

TEST_F(Mode0HotSpots, WithoutAClosingSoundTheClosingWaitWatchesTheSpriteAlone) {
  // Every load now gives handle 0. The handler must treat it as no sound: it may not play it, ask
  // whether it is playing or release it.
  fake_neighbour(GameFn::sound_load, 0);
  int frames = 0;
  // The comparison adds 1 for a mode-0 pass and 0 for another, whatever the root is.
  on_dialog_pass_ = [&frames](std::uint32_t, std::uint32_t mode) { frames += mode == 0; };
  fake_neighbour(GameFn::sprite_get_flags, [&frames](const RecordedCall&) {
    return frames >= 2 ? std::uint32_t{Sprite::kScriptEnded} : 0u;
  });
  // No menu answer is queued, and the click ends with -2. The script ends at the second frame, and
  // with no sound to wait for the loop stops there.
  EXPECT_EQ(click(49), -2);
  EXPECT_EQ(frames, 2);
  EXPECT_TRUE(calls_of(GameFn::sound_play).empty());
  EXPECT_TRUE(calls_of(GameFn::sound_is_playing).empty());
  EXPECT_TRUE(calls_of(GameFn::sound_release).empty());
}

TEST_F(Mode0HotSpots, TheHandOverActsOnTheChosenObjectAsTheScreensLocationAndAlwaysCommits) {
  const std::uint32_t chosen = make_object(0, 0x4400, true, 1, "GIFT");
  // Entered as already loaded, so the id 0x4400 resolves to this record.
  loaded_[0x4400] = chosen;
  loaded_[0] = kTestData + 0x7000;  // the record `object_resolve`(0) gives
  GameCallRecorder chooser;
  std::int32_t answer = 48;
  chooser.fake(GameFn::choose_object_from_group, 10, [&answer](const RecordedCall&) {
    // Stands in for what the chooser does on a choice: the id goes to `kMode0ChosenObject`, and
    // the return value is just the code. On -2 the id stays at the 0 set before the click.
    if (answer == 48) kMode0ChosenObject.set(0x4400);
    return static_cast<std::uint32_t>(answer);
  });
  for (const std::int32_t result : {48, -2}) {
    SCOPED_TRACE(result);
    answer = result;
    clear_neighbour_calls();
    chooser.clear();
    kMode0ChosenObject.set(0);
    // 7 is a marker: the hand-over must replace it with 0, and a cancelled choice must leave it
    // alone.
    wr32(kLocation + kLocationActor, 7);
    // The click answers -2 in both passes; the chooser's 48 decides whether the action runs but is
    // not passed on.
    EXPECT_EQ(click(48), -2);
    EXPECT_EQ(chooser.calls(),
              (std::vector<RecordedCall>{{GameFn::choose_object_from_group,
                                          {95, 4, 48, 0x4F69D7, 10, 100, 0, 254, 0, 164}}}));
    const std::vector<RecordedCall> acts = calls_of(GameFn::object_do_action);
    if (result == 48) {
      ASSERT_EQ(acts.size(), 1u);
      EXPECT_EQ(acts[0].arguments,
                (std::vector<std::uint32_t>{chosen, 6, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}));
      // The action works on the current location, so the click has to set up the location's
      // number, actor and actor record. The actor is 0, and its record is the one that id 0
      // resolves to.
      EXPECT_EQ(rd32(kLocation + kLocationNumber), 95u);
      EXPECT_EQ(rd32(kLocation + kLocationActor), 0u);
      EXPECT_EQ(rd32(kLocation + kLocationActorRecord), kTestData + 0x7000);
    } else {
      EXPECT_TRUE(acts.empty());
      EXPECT_EQ(rd32(kLocation + kLocationActor), 7u);
    }
    // Scene sprite b's closing animation ran either way, then the commit.
    const std::vector<RecordedCall> sequences = calls_of(GameFn::sprite_set_sequence);
    // The first sequence belongs to the opening and the second to the closing, so a cancelled
    // choice does not leave the scene half open.
    ASSERT_EQ(sequences.size(), 2u);
    EXPECT_EQ(sequences[1].arguments[0], kMode0SceneSpriteB.get());
    EXPECT_EQ(sequences[1].arguments[1], 3u);
    EXPECT_EQ(calls_of(GameFn::objects_commit_all).size(), 1u);
    EXPECT_EQ(calls_of(GameFn::sound_release).size(), 2u);
  }
}

// Unlike the hand-over, these clicks commit only when an object was acted on. An id that does not
// resolve ends quietly with the same -2.
TEST_F(Mode0HotSpots, ObjectClicksActOnTheSpotsObjectWhenItResolves) {
  const std::uint32_t object = make_object(0, 0x4500, true, 1, "PANEL");
  loaded_[0x4500] = object;
  for (const std::int32_t code : {51, 52, 53, 54}) {
    SCOPED_TRACE(code);
    for (const bool resolves : {true, false}) {
      clear_neighbour_calls();
      // 0x4501 was not entered in `loaded_`, so resolving it fails.
      EXPECT_EQ(click(code, resolves ? 0x4500 : 0x4501), -2);
      EXPECT_EQ(calls_of(GameFn::object_do_action).size(), resolves ? 1u : 0u);
      EXPECT_EQ(calls_of(GameFn::objects_commit_all).size(), resolves ? 1u : 0u);
      if (resolves) {
        EXPECT_EQ(calls_of(GameFn::object_do_action)[0].arguments[0], object);
      }
    }
  }
}

// The group menu.

TEST_F(Mode0HotSpots, MoreThanTenObjectsShowTheFirstTenWithTheFirstObjectMovedToTheTop) {
  // Twelve offered objects in table order; the even ones were loaded
  // before, the odd ones are loaded for the menu; 0x5F0401 stands ninth.
  std::vector<std::int32_t> ids;
  // Kept by table position, so the expected deactivations can be written as indices.
  std::vector<std::uint32_t> records;
  for (std::uint32_t k = 0; k < 12; ++k) {
    // The tenth object, k = 9, has the special id, so 0x4609 is not used. It stands at the last
    // position that still fits in a menu of ten.
    const std::int32_t id = k == 9 ? 0x5F0401 : 0x4600 + static_cast<std::int32_t>(k);
    const std::uint32_t record = make_object(k, id, true, 1, "OBJ" + std::to_string(k));
    (k % 2 == 0 ? loaded_ : loadable_)[id] = record;
    ids.push_back(id);
    records.push_back(record);
  }
  // Group 0 holds an id without a record, so taking the wrong group would show up in the menu.
  groups_[0] = {0x4700};
  groups_[1] = ids;
  // Taken before the call, so any block the menu leaves on the heap appears as a difference.
  const std::vector<std::uint32_t> blocks_before = live_heap_addresses();
  menu_answers_ = {0x4603};
  // The return value is the code passed in, not the object; the chosen id is read from
  // `kMode0ChosenObject`.
  EXPECT_EQ(choose(1, 2), 2);
  EXPECT_EQ(kMode0ChosenObject.get(), 0x4603);
  ASSERT_EQ(menus_.size(), 1u);
  // The first and the special entry change places; the rest do not shift. 0x5F0401 goes from tenth
  // to first, 0x4600 takes the tenth place, and the eight between them keep their order.
  EXPECT_EQ(menu_values(), (std::vector<std::int32_t>{0x5F0401, 0x4601, 0x4602, 0x4603, 0x4604,
                                                     0x4605, 0x4606, 0x4607, 0x4608, 0x4600}));
  EXPECT_EQ(menus_[0][0].text, "OBJ9");
  EXPECT_EQ(menus_[0][9].text, "OBJ0");
  const std::vector<RecordedCall> opened = calls_of(GameFn::open_menu_dialog);
  EXPECT_EQ(opened[0].arguments[1], 300u);
  EXPECT_EQ(opened[0].arguments[2], 150u);
  // The eleventh (loaded before) stays; the twelfth leaves at once, the
  // others loaded here (the chosen one among them) after the menu.
  EXPECT_EQ(deactivated(), (std::vector<std::uint32_t>{records[11], records[1], records[3],
                                                       records[5], records[7], records[9]}));
  // The group list and the menu went back to the heap.
  EXPECT_EQ(live_heap_addresses(), blocks_before);
  // The text for an empty group is spoken only when there is nothing to offer.
  EXPECT_TRUE(calls_of(GameFn::dialogue_run).empty());
}

// A sprite number of -1 matters only to filter 1, which drops 0x4800. The absent 0x4801 and the
// unloadable 0x4803 are left out with either filter.
TEST_F(Mode0HotSpots, TheFilterLeavesOutObjectsWithoutASpriteAndNoneOfferAbsentOrMissingOnes) {
  loadable_[0x4800] = make_object(0, 0x4800, true, -1, "NOSPRITE");
  loadable_[0x4801] = make_object(1, 0x4801, false, 3, "ABSENT");
  loadable_[0x4802] = make_object(2, 0x4802, true, 3, "SPRITE");
  groups_[1] = {0x4800, 0x4801, 0x4802, 0x4803};  // 0x4803 cannot be loaded
  for (const std::int32_t filter : {1, 0}) {
    SCOPED_TRACE(filter);
    menus_.clear();
    EXPECT_EQ(choose(filter), -2);
    ASSERT_EQ(menus_.size(), 1u);
    const std::vector<std::int32_t> offered =
        filter == 1 ? std::vector<std::int32_t>{0x4802} : std::vector<std::int32_t>{0x4800, 0x4802};
    EXPECT_EQ(menu_values(), offered);
  }
}

TEST_F(Mode0HotSpots, NothingToOfferSaysTheEmptyTextAndAnswersMinusTwo) {
  const std::uint32_t absent = make_object(0, 0x4900, false, 1, "ABSENT");
  loadable_[0x4900] = absent;
  groups_[1] = {0x4900};
  // A marker value: a choice that fails must leave the earlier chosen id as it was.
  kMode0ChosenObject.set(0x1234);
  EXPECT_EQ(choose(0), -2);
  EXPECT_TRUE(menus_.empty());
  // The location, the text and both voice values are passed on, the second one sign-extended from
  // 0xFFFD. The 168 given to the chooser does not appear in this call.
  EXPECT_EQ(calls_of(GameFn::dialogue_run),
            (std::vector<RecordedCall>{
                {GameFn::dialogue_run, {95, 0, 4, kEmptyText, 254, 0xFFFFFFFD}}}));
  // The object was loaded just to see whether it is present, so it must be released although it
  // was not offered.
  EXPECT_EQ(deactivated(), std::vector<std::uint32_t>{absent});
  EXPECT_EQ(kMode0ChosenObject.get(), 0x1234);
}

// These cases answer -2 like an empty group, but say nothing. They differ in how far the work
// gets: a missing group loads no object, while the other two have loaded one and must release it.
TEST_F(Mode0HotSpots, AMissingGroupACancelledMenuOrNoMenuRecordChooseNothing) {
  loadable_[0x4A00] = make_object(0, 0x4A00, true, 1, "ONE");
  struct Case {
    const char* name;
    bool group_present, menu_record;
    std::size_t menus;
  };
  const Case cases[] = {
      {"missing group", false, true, 0},
      {"cancelled", true, true, 1},
      {"no menu record", true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_neighbour_calls();
    menus_.clear();
    groups_.clear();
    groups_[c.group_present ? 1 : 2] = {0x4A00};
    // Refuses just the 144-byte block of the menu record; other allocations go on, so the group's
    // list is still built and has to be freed.
    g_shell_fakes.alloc_fails_for = [&c](std::uint32_t size) {
      return !c.menu_record && size == 144;
    };
    const std::vector<std::uint32_t> blocks_before = live_heap_addresses();
    kMode0ChosenObject.set(0x1234);
    EXPECT_EQ(choose(1), -2);
    EXPECT_EQ(menus_.size(), c.menus);
    EXPECT_EQ(kMode0ChosenObject.get(), 0x1234);
    EXPECT_TRUE(calls_of(GameFn::dialogue_run).empty());
    EXPECT_EQ(deactivated().size(), c.group_present ? 1u : 0u);
    EXPECT_EQ(live_heap_addresses(), blocks_before);
  }
  // The hook is global and refers to a local case, so it must be cleared before the array goes out
  // of scope.
  g_shell_fakes.alloc_fails_for = nullptr;
}

// The dialogue history.

class Mode0History : public Mode0HotSpots {
 protected:
  void SetUp() override {
    Mode0HotSpots::SetUp();
    poke_text(0x4F6A69, "LAST WORDS");
    poke_text(0x4F6A7F, "EARLIER %d");
    // Hands out a real guest block, so the heap comparison notices when the code forgets to free
    // the lines.
    fake_neighbour(GameFn::dialogue_format_lines, [this](const RecordedCall&) {
      lines_ = game_call<GameFn::mem_alloc>(32u, 0u, 0u, 0u);
      return lines_;
    });
    // The list argument points to two words, the block of lines and a closing 0. They are checked
    // during the call, while the caller's table is in place.
    fake_neighbour(GameFn::open_choice_list, [this](const RecordedCall& call) {
      EXPECT_EQ(rd32(call.arguments[3]), lines_);
      EXPECT_EQ(rd32(call.arguments[3] + 4), 0u);
      return call.arguments[0];
    });
    fake_neighbour(GameFn::close_choice_list, [](const RecordedCall& call) {
      return call.arguments[0];
    });
    fake_neighbour(GameFn::show_conversation_text);
  }

  // A history of `n` recorded texts.
  static void record_history(std::uint32_t n) {
    // Appending to list 0 starts a new list, and the returned value has to be kept as its head.
    // The entries are just distinct addresses 16 bytes apart; no text is written at them.
    std::uint32_t list = 0;
    for (std::uint32_t i = 0; i < n; ++i)
      list = game_call<GameFn::list_append>(list, kTestData + 0x9000 + 16 * i);
    wr32(kDialogueHistory, list);
  }
  static void show() { game_call<GameFn::show_dialogue_history>(); }

  // The block of the chosen text's lines.
  std::uint32_t lines_ = 0;
};

TEST_F(Mode0History, AnEmptyHistoryShowsTheFixedText) {
  wr32(kDialogueHistory, 0);
  show();
  EXPECT_TRUE(menus_.empty());
  const std::vector<RecordedCall> said = calls_of(GameFn::show_conversation_text);
  ASSERT_EQ(said.size(), 1u);
  // Only the first four arguments are compared: the text's address and the three numbers after it.
  EXPECT_EQ(std::vector<std::uint32_t>(said[0].arguments.begin(), said[0].arguments.begin() + 4),
            (std::vector<std::uint32_t>{0x4F6ACE, 96, 393, 4}));
}

TEST_F(Mode0History, TenTextsOrMoreGiveTenEntriesNewestFirst) {
  // An entry's value is its place in the history. Place 0 has its own label, and the others are
  // numbered by their place.
  std::vector<ShownEntry> ten = {{"LAST WORDS", 0}};
  for (std::int32_t i = 1; i < 10; ++i) ten.push_back({"EARLIER " + std::to_string(i), i});
  // 10 just fills the menu; with 12 the last two texts get no entry.
  for (const std::uint32_t recorded : {10u, 12u}) {
    SCOPED_TRACE(recorded);
    menus_.clear();
    record_history(recorded);
    show();
    ASSERT_EQ(menus_.size(), 1u);
    EXPECT_EQ(menus_[0], ten);
    const std::vector<RecordedCall> opened = calls_of(GameFn::open_menu_dialog);
    // The calls are not cleared between the passes, so the newest one has to be taken.
    EXPECT_EQ(opened.back().arguments[1], 10u);
    EXPECT_EQ(opened.back().arguments[2], 10u);
  }
}

// The label would be 35 letters and the digit 1, 36 characters. 29 remain, which with the closing
// zero fill 30 bytes, so the number is lost from the text but the entry's value is still 1.
TEST_F(Mode0History, ALabelLongerThanItsBufferIsCut) {
  poke_text(0x4F6A7F, std::string(35, 'E') + "%d");
  record_history(2);
  show();
  ASSERT_EQ(menus_.size(), 1u);
  EXPECT_EQ(menus_[0], (std::vector<ShownEntry>{{"LAST WORDS", 0}, {std::string(29, 'E'), 1}}));
}

TEST_F(Mode0History, TheChosenTextShowsInAChoiceListAndItsLinesGoBack) {
  record_history(4);
  menu_answers_ = {2};
  // Taken after the history was recorded, because its nodes stay on the heap once the window has
  // closed.
  const std::vector<std::uint32_t> blocks_before = live_heap_addresses();
  show();
  // The menu's value goes straight to the formatter as the text's place in the history.
  EXPECT_EQ(calls_of(GameFn::dialogue_format_lines)[0].arguments[0], 2u);
  const std::vector<RecordedCall> lists = calls_of(GameFn::open_choice_list);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(std::vector<std::uint32_t>(lists[0].arguments.begin() + 1, lists[0].arguments.begin() + 3),
            (std::vector<std::uint32_t>{320, 200}));
  EXPECT_EQ(lists[0].arguments[4], 1u);
  EXPECT_EQ(calls_of(GameFn::close_choice_list).size(), 1u);
  // The lines, the menu and the list went back.
  EXPECT_NE(lines_, 0u);
  EXPECT_EQ(live_heap_addresses(), blocks_before);
  EXPECT_TRUE(g_shell_fakes.bad_frees.empty());
}

TEST_F(Mode0History, ACancelledMenuOrATextWithoutLinesShowsNothingMore) {
  record_history(3);
  menu_answers_ = {kCancelled};
  show();
  EXPECT_TRUE(calls_of(GameFn::dialogue_format_lines).empty());
  fake_neighbour(GameFn::dialogue_format_lines, 0);
  menu_answers_ = {1};
  show();
  // One call in total over both showings: the cancelled menu did not reach the formatter, and the
  // second one got 0 from it, so no choice list opens.
  EXPECT_EQ(calls_of(GameFn::dialogue_format_lines).size(), 1u);
  EXPECT_TRUE(calls_of(GameFn::open_choice_list).empty());
  EXPECT_TRUE(g_shell_fakes.frees.empty());
}

TEST_F(Mode0HotSpots, TheHistoryClickPlaysItsSoundAroundTheHistory) {
  // The history itself is replaced by a fake that does nothing, leaving the sound calls around it
  // to be seen.
  fake_neighbour(GameFn::show_dialogue_history);
  EXPECT_EQ(click(50), -2);
  const std::vector<RecordedCall> steps =
      calls_among({GameFn::sound_play, GameFn::show_dialogue_history, GameFn::sound_release});
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].arguments[0], 0x4F69EAu + 0x100000);
  EXPECT_EQ(steps[1].function, GameFn::show_dialogue_history);
  // The handle is released only after the history returns, so the sound lasts while the history is
  // open.
  EXPECT_EQ(steps[2].arguments[0], 0x4F69EAu + 0x100000);
}

}  // namespace
