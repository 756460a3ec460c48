/*
 * Runs `location_setup_scene` against guest memory laid out by `SetUp`, with the functions it
 * calls replaced by fakes, and checks which calls it makes and what it leaves in the location
 * record. The fakes for queuing actions and placing objects copy their arguments into `queued_`
 * and `placings_`, which the tests compare with expected values. Fakes and guest words must be in
 * place before `set_up_scene` runs. Calls pile up over a whole test, so a test that sets up more
 * than once compares counts or looks at the last call.
 */
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/screen/frame_globals.h"
#include "game/location_objects/action_request.h"
#include "game/location_objects/location_scene.h"
#include "game/records/object_records.h"
#include "game/location_objects/scene_setup.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/location_objects/scene_test.h"

namespace {

// Guest addresses of two format texts. `SetUp` writes the texts there, and a recorded print starts
// with the address of its format, so the tests identify a message by address rather than by
// wording.
constexpr std::uint32_t kNoEntryObjectFormat = 0x4FF18C;
constexpr std::uint32_t kEntryActionFormat = 0x4FF1AD;
constexpr std::int32_t kEntryScene = 5;
constexpr std::int32_t kOtherScene = 6;

// One call of `location_place_object`: which list, hide, flag and start.
struct Placing {
  // The name that `list_name` gives the list head, so that an expected placing can be written
  // without guest addresses.
  std::string list;
  std::uint32_t hide, flag;
  std::int32_t start;
  friend bool operator==(const Placing&, const Placing&) = default;
};
// Found by GoogleTest through the argument type, so a failed comparison shows the fields instead
// of raw bytes.
void PrintTo(const Placing& p, std::ostream* out) {
  *out << p.list << "(" << p.hide << ", " << p.flag << ", " << p.start << ")";
}

class SceneSetupTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    poke_text(kNoEntryObjectFormat, "no entry object %x\n");
    poke_text(kEntryActionFormat, "entry %d %x %d %d\n");
    // The two screen words decide the rectangle marked dirty at the end of a set-up: 640 and 480
    // give the inclusive corner 639, 479.
    wr32(kScreenPitch, 640);
    wr32(kScreenHeight, 480);
    // Entry k of the kinds has the kind 10 k in its low byte.
    for (std::uint32_t k = 0; k < 4; ++k) wr32(kEntryActionKinds + 4 * k, 0xAB00 + 10 * k);
    // The loaded number equals the location's own, so by default `location_enter` is not called;
    // the cases that need it change this word.
    wr32(kLoadedLocationNumber, kSceneLocation);
    wr32(kTestLocation + kLocationArrivalVariant, 2);
    entry_ = make_scene(kEntryScene, {kFirstSceneObject});
    const std::uint32_t placement = entry_ + kScenePlacement;
    wr32(placement + kPlacementActionObject, static_cast<std::uint32_t>(kSecondSceneObject));
    // An index into the kinds above, not the kind itself: entry 2 is 0xAB14, whose low byte gives
    // the queued kind 20.
    wr8(placement + kPlacementActionKind, 2);
    wr32(placement + kPlacementActor, 3);
    // The tool is -1 as a signed word, and it must arrive in the queued request as -1.
    wr32(placement + kPlacementTool, 0xFFFFFFFF);
    wr32(placement + kPlacementX, 10);
    wr32(placement + kPlacementY, 20);
    wr16(placement + kPlacementFirstText, 7);
    wr16(placement + kPlacementSecondText, 8);
    other_ = make_scene(kOtherScene, {});
    // The entry scene comes second, so a lookup has to go by scene number and cannot just take the
    // head of the list.
    wr32(kCurrentLocationScenes, make_list({other_, entry_}));
    entry_object_ = make_scene_object(static_cast<std::uint32_t>(kSecondSceneObject));

    for (const GameFn neighbour :
         {GameFn::scene_unload_objects, GameFn::music_set_active, GameFn::sound_set_master_volume,
          GameFn::free_control_buffers, GameFn::load_location_areas, GameFn::mark_rect_dirty,
          GameFn::object_ext16_restore, GameFn::object_deactivate})
      fake_neighbour(neighbour);
    // `location_enter` answers 1 and `object_has_ext16` answers 0, so a placement stays as written
    // here unless a test registers another answer.
    fake_neighbour(GameFn::location_enter, 1);
    fake_neighbour(GameFn::object_has_ext16, 0);
    // Searches the list given as the second argument for the scene number given as the first. A
    // number that is not in the list yields 0, which is how the case with scene 9 gets a set-up
    // without a scene record.
    fake_neighbour(GameFn::scene_load_objects, [](const RecordedCall& call) {
      for (const std::uint32_t scene : list_data(call.arguments[1]))
        if (rd32(scene + kSceneNumber) == call.arguments[0]) return scene;
      return 0u;
    });
    // Reads `entry_object_` at the time of the call, so a test makes the entry object unresolvable
    // by setting that field to 0.
    fake_neighbour(GameFn::object_resolve, [this](const RecordedCall& call) {
      return call.arguments[0] == static_cast<std::uint32_t>(kSecondSceneObject) ? entry_object_
                                                                                 : 0u;
    });
    // The request is known only by its guest address, so its fields are copied during the call,
    // before the memory can be used for something else.
    fake_neighbour(GameFn::object_queue_action, [this](const RecordedCall& call) {
      const ActionRequest request(call.arguments[0]);
      queued_.push_back({request.kind().get(), request.object().get(), request.tool().get(),
                         request.actor().get(), request.x().get(), request.y().get(),
                         call.arguments[1]});
      return 0u;
    });
    // The head is turned into a name right away, while the lists still have the heads that the
    // call was made with.
    fake_neighbour(GameFn::location_place_object, [this](const RecordedCall& call) {
      placings_.push_back({list_name(call.arguments[0]), call.arguments[1], call.arguments[2],
                           static_cast<std::int32_t>(call.arguments[3])});
      return 0u;
    });
  }

  // The first matching head wins. Empty lists share the head 0, so two of them would both be
  // called "accompanying"; a test that tells lists apart must put an object in them.
  static std::string list_name(std::uint32_t head) {
    if (head == head_of(LocationList::accompanying)) return "accompanying";
    if (head == head_of(LocationList::every_scene)) return "every scene";
    if (head == head_of(LocationList::placed)) return "placed";
    return "other";
  }
  static void set_up_scene(std::int32_t scene, std::uint8_t force) {
    game_call<GameFn::location_setup_scene>(scene, std::uint32_t{force});
  }

  // One `object_queue_action` call: the fields of its request, then `mode`, the second argument of
  // the call.
  struct Queued {
    std::uint8_t kind;
    std::uint32_t object;
    std::int32_t tool, actor, x, y;
    std::uint32_t mode;
    friend bool operator==(const Queued&, const Queued&) = default;
  };

  // Guest addresses of the two scene records and of the record that the entry object's id resolves
  // to.
  std::uint32_t entry_ = 0, other_ = 0, entry_object_ = 0;
  std::vector<Queued> queued_;
  std::vector<Placing> placings_;
};

// Location number 95 stands for no location here. The old scene, the accompanying objects and the
// location's resources go, but nothing is loaded, placed or played, and the pending rebuild is
// left standing.
TEST_F(SceneSetupTest, WithNoLocationTheCallOnlyTakesThingsOut) {
  wr32(kTestLocation + kLocationNumber, 95);
  // Gives the call a current scene to take out; both the record and its number must reach
  // `scene_unload_objects`.
  wr32(kCurrentSceneRecord, other_);
  wr32(kLastSceneNumber, kOtherScene);
  const std::uint32_t follower = make_scene_object(location_object_id(0x30));
  const std::uint32_t follower_2 = make_scene_object(location_object_id(0x31));
  set_list(LocationList::accompanying, {follower, follower_2});
  wr32(kTestLocation + kLocationConversationTexts, make_list({fixture_block(16)}));
  // Three distinct markers, so the recorded releases show which resources were given back and in
  // what order.
  wr32(kTestLocation + kLocationSpots, 0x7100);
  wr32(kTestLocation + kLocationTexts, 0x7200);
  wr32(kTestLocation + kLocationAreas, 0x7300);
  // Set to 1 because a word left at 0 could not show whether the call cleared it.
  wr8(kTestLocation + kLocationRebuildPending, 1);
  set_up_scene(kEntryScene, 0);

  EXPECT_EQ(words(calls_of(GameFn::scene_unload_objects).at(0), 2),
            (std::vector<std::uint32_t>{other_, kOtherScene}));
  EXPECT_EQ(words(calls_of(GameFn::object_run_pending).at(0), 2), (std::vector<std::uint32_t>{0, 3}));
  std::vector<std::uint32_t> deactivated;
  for (const RecordedCall& call : calls_of(GameFn::object_deactivate))
    deactivated.push_back(call.arguments[0]);
  EXPECT_EQ(deactivated, (std::vector<std::uint32_t>{follower, follower_2}));
  EXPECT_EQ(head_of(LocationList::accompanying), 0u);
  EXPECT_EQ(g_resource_blobs.releases, (std::vector<std::uint32_t>{0x7100, 0x7200, 0x7300}));
  // `kCurrentSceneRecord` is a full address, so it is turned into an offset to fit the loop, which
  // adds `kTestLocation` to each field.
  for (const std::uint32_t field : {kLocationSpots, kLocationTexts, kLocationAreas,
                                    kLocationConversationTexts, kCurrentSceneRecord - kTestLocation})
    EXPECT_EQ(rd32(kTestLocation + field), 0u) << field;
  EXPECT_EQ(rds32(kTestLocation + kLocationNumber), 95);
  // With -1 here no location counts as loaded, so the next set-up of a real location calls
  // `location_enter` again, as the "location not loaded" case below shows.
  EXPECT_EQ(rds32(kLoadedLocationNumber), -1);
  EXPECT_EQ(rds32(kLastSceneNumber), -1);
  EXPECT_EQ(rd8(kTestLocation + kLocationRebuildPending), 1);
  EXPECT_EQ(rds32(kTestLocation + kLocationScene), kShownScene);
  EXPECT_TRUE(calls_of(GameFn::music_set_active).empty());
  EXPECT_TRUE(placings_.empty());
}

TEST_F(SceneSetupTest, TheSceneIsBuiltByTheLocationTheSceneAndForce) {
  // Traced from the placement in `SetUp`: kind 20 from entry 2, the resolved record rather than
  // the object id, tool -1, actor 3, position 10, 20, and mode 1.
  const Queued entry_action{20, entry_object_, -1, 3, 10, 20, 1};
  // One object in each list that is placed, so that the calls tell them
  // apart; the placed objects start after the one accompanying object.
  set_list(LocationList::accompanying, {make_scene_object(location_object_id(0x60))});
  set_list(LocationList::every_scene, {make_scene_object(location_object_id(0x61))});
  set_list(LocationList::placed, {make_scene_object(location_object_id(0x62))});
  // The defaults describe a shown scene in a loaded location with an arrival variant and no
  // previous scene, so a case names just what differs. An empty `entered` means that
  // `location_enter` must not be called.
  struct Case {
    std::string name;
    std::int32_t scene = kEntryScene;
    std::uint8_t force = 0;
    std::int32_t loaded = kSceneLocation;       // guest 0x5683CC before
    std::int32_t variant = 2;                   // +40
    std::int32_t previous = -1;                 // the scene set up last
    std::uint8_t hidden = 0, previous_hidden = 0;
    bool resolves = true;
    std::vector<std::uint32_t> entered = {};    // location_enter's arguments
    bool areas = true;
    std::vector<Placing> placings = {};
    std::vector<Queued> queued = {};
    bool texts = true;
  };
  // Nothing is hidden, the flag is 1 except for the every-scene list, and the placed objects start
  // at 1 because one object accompanies.
  const std::vector<Placing> shown = {
      {"accompanying", 0, 1, 0}, {"every scene", 0, 0, 0}, {"placed", 0, 1, 1}};
  // Read together, the cases give these rules. Areas are skipped when there is no variant, unless
  // the previous scene was hidden. The flag drops to 0 when the scene is hidden, or when a hidden
  // scene came before and there is no variant. The entry action is dropped after a hidden scene,
  // under force, for an unknown scene and for an unresolved object. Force also leaves out the
  // placed list.
  const std::vector<Case> cases = {
      {.name = "loaded location", .placings = shown, .queued = {entry_action}},
      {.name = "location not loaded", .loaded = -1, .entered = {kSceneLocation, 0},
       .placings = shown, .queued = {entry_action}},
      {.name = "another location loaded", .loaded = 8, .entered = {kSceneLocation, 0},
       .placings = shown, .queued = {entry_action}},
      {.name = "force", .force = 1, .entered = {kSceneLocation, 1},
       .placings = {{"accompanying", 0, 1, 0}, {"every scene", 0, 0, 0}}},
      {.name = "unknown scene", .scene = 9, .placings = {}, .texts = false},
      {.name = "unresolved entry object", .resolves = false, .placings = shown},
      {.name = "hidden scene", .hidden = 1,
       .placings = {{"accompanying", 1, 0, 0}, {"every scene", 1, 0, 0}, {"placed", 1, 0, 1}},
       .queued = {entry_action}},
      {.name = "no variant", .variant = -1, .areas = false, .placings = shown,
       .queued = {entry_action}},
      {.name = "after a hidden scene, no variant", .variant = -1, .previous = kOtherScene,
       .previous_hidden = 1,
       .placings = {{"accompanying", 0, 0, 0}, {"every scene", 0, 0, 0}, {"placed", 0, 0, 1}}},
      {.name = "after a hidden scene", .previous = kOtherScene, .previous_hidden = 1,
       .placings = shown},
      {.name = "after a shown scene, no variant", .variant = -1, .previous = kOtherScene,
       .areas = false, .placings = shown, .queued = {entry_action}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    placings_.clear();
    queued_.clear();
    wr32(kCurrentSceneRecord, 0);
    wr32(kTestLocation + kLocationNumber, kSceneLocation);
    // Brings the record back after a case that set it to 0; the override for `resolves` below must
    // therefore come later.
    entry_object_ = game_call<GameFn::object_find>(kSecondSceneObject);
    // Recorded calls are not cleared between cases, so the counts taken here separate this case's
    // calls from the earlier ones.
    const std::size_t entered_before = calls_of(GameFn::location_enter).size();
    const std::size_t areas_before = calls_of(GameFn::load_location_areas).size();
    const std::size_t texts_before = calls_of(GameFn::set_location_text_entry).size();
    wr32(kLoadedLocationNumber, static_cast<std::uint32_t>(c.loaded));
    wr32(kTestLocation + kLocationArrivalVariant, static_cast<std::uint32_t>(c.variant));
    wr32(kLastSceneNumber, static_cast<std::uint32_t>(c.previous));
    wr8(entry_ + kScenePlacement + kPlacementObjectsHidden, c.hidden);
    wr8(other_ + kScenePlacement + kPlacementObjectsHidden, c.previous_hidden);
    if (!c.resolves) entry_object_ = 0;
    // Empties the prints, so that the first one checked below belongs to this case.
    g_service_fakes = {};
    wr8(kTestLocation + kLocationRebuildPending, 1);

    set_up_scene(c.scene, c.force);

    const std::vector<RecordedCall> entered = calls_of(GameFn::location_enter);
    // Without a new call, `back()` would still show an earlier case's arguments, so an unchanged
    // count is read as no call.
    EXPECT_EQ(entered.size() == entered_before ? std::vector<std::uint32_t>{}
                                               : words(entered.back(), 2),
              c.entered);
    EXPECT_EQ(calls_of(GameFn::load_location_areas).size() - areas_before, c.areas ? 1u : 0u);
    EXPECT_EQ(placings_, c.placings);
    EXPECT_EQ(queued_, c.queued);
    EXPECT_EQ(calls_of(GameFn::set_location_text_entry).size() - texts_before, c.texts ? 1u : 0u);
    // The scene number is stored even for the unknown scene 9, while the scene record becomes 0.
    EXPECT_EQ(rds32(kTestLocation + kLocationScene), c.scene);
    EXPECT_EQ(rds32(kLastSceneNumber), c.scene);
    EXPECT_EQ(rd32(kCurrentSceneRecord), c.scene == kEntryScene ? entry_ : 0u);
    EXPECT_EQ(rd8(kTestLocation + kLocationRebuildPending), 0);
    EXPECT_EQ(words(calls_of(GameFn::mark_rect_dirty).back(), 4),
              (std::vector<std::uint32_t>{0, 0, 639, 479}));
    if (!c.resolves) {
      EXPECT_EQ(g_service_fakes.prints.at(0),
                (std::vector<std::uint32_t>{kNoEntryObjectFormat,
                                            static_cast<std::uint32_t>(kSecondSceneObject)}));
    }
  }
}

// Asking for the scene already set up is no shortcut: it is unloaded and loaded again. The first
// unload on record already names the entry scene, so it comes from the second call.
TEST_F(SceneSetupTest, TheSameSceneTwiceTakesOutWhatTheFirstSetUpLoaded) {
  set_up_scene(kEntryScene, 0);
  set_up_scene(kEntryScene, 0);
  EXPECT_EQ(words(calls_of(GameFn::scene_unload_objects).at(0), 2),
            (std::vector<std::uint32_t>{entry_, kEntryScene}));
  EXPECT_EQ(calls_of(GameFn::scene_load_objects).size(), 2u);
}

// The start is the acting object's index in the placed list plus the number of accompanying
// objects: index 2 and two companions give 4. Without an acting object the first part is 0, which
// gives 2.
TEST_F(SceneSetupTest, PlacedObjectsStartAfterTheActingObjectAndTheAccompanyingOnes) {
  const std::uint32_t acting = make_scene_object(location_object_id(0x40));
  set_list(LocationList::placed, {make_scene_object(location_object_id(0x41)),
                                  make_scene_object(location_object_id(0x42)), acting});
  set_list(LocationList::accompanying, {make_scene_object(location_object_id(0x43)),
                                        make_scene_object(location_object_id(0x44))});
  wr32(kTestLocation + kLocationActorRecord, acting);
  set_up_scene(kEntryScene, 0);
  EXPECT_EQ(placings_.back(), (Placing{"placed", 0, 1, 2 + 2}));
  wr32(kTestLocation + kLocationActorRecord, 0);
  set_up_scene(kEntryScene, 0);
  EXPECT_EQ(placings_.back(), (Placing{"placed", 0, 1, 0 + 2}));
}

// The restore has to run before the placement is copied and its texts are chosen. The fake changes
// the first text from 7 to 11 in the scene's placement, so 11 must show up in the location record
// and, with the untouched 8, in the text selection.
TEST_F(SceneSetupTest, TheRecordMirrorsTheRestoredPlacementAndSelectsItsTexts) {
  fake_neighbour(GameFn::object_has_ext16, 1);
  fake_neighbour(GameFn::object_ext16_restore, [](const RecordedCall& call) {
    wr16(call.arguments[0] + kPlacementFirstText, 11);
    wr8(call.arguments[0] + kPlacementPanelState, 3);
    return 0u;
  });
  set_up_scene(kEntryScene, 0);
  EXPECT_EQ(words(calls_of(GameFn::object_has_ext16).at(0), 1),
            (std::vector<std::uint32_t>{kEntryScene}));
  EXPECT_EQ(peek_bytes(kTestLocation + kLocationPlacement, kLocationPlacementBytes),
            peek_bytes(entry_ + kScenePlacement, kPlacementBytes));
  EXPECT_EQ(rd16(kTestLocation + kLocationPlacement + kPlacementFirstText), 11);
  EXPECT_EQ(words(calls_of(GameFn::set_location_text_entry).at(0), 2),
            (std::vector<std::uint32_t>{11, 8}));
  // The print carries the entry object's id and the kind already looked up, 20, not the index 2.
  EXPECT_EQ(g_service_fakes.prints.back(),
            (std::vector<std::uint32_t>{kEntryActionFormat, kEntryScene,
                                        static_cast<std::uint32_t>(kSecondSceneObject), 20,
                                        0xFFFFFFFF}));
  EXPECT_EQ(words(calls_of(GameFn::sound_set_master_volume).at(0), 1),
            (std::vector<std::uint32_t>{0x7FFF}));
}

// The kind byte 0xFE must count as -2, which reaches the word 8 bytes before the table; its low
// byte is 0x77. Read as unsigned, it would be entry 254, far past the four entries written in
// `SetUp`.
TEST_F(SceneSetupTest, TheEntryKindIndexIsSigned) {
  wr32(kEntryActionKinds - 8, 0x12345677);
  wr8(entry_ + kScenePlacement + kPlacementActionKind, 0xFE);
  set_up_scene(kEntryScene, 0);
  // An assertion rather than an expectation, because the next line reads the first element and
  // must not run on an empty vector.
  ASSERT_EQ(queued_.size(), 1u);
  EXPECT_EQ(queued_[0].kind, 0x77);
}

}  // namespace
