/*
 * Exercises location_enter and global_objects_load with their neighbours replaced by fakes, so
 * that only their own decisions and memory writes are seen. The fixture supplies the scene list
 * and the objects through next_scenes_ and objects_, which a test fills before the call. The tests
 * then read the location record, the global scene words and the recorded calls, releases and
 * frees. A last fixture checks that the functions of this area are bound at all.
 */
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/shell/assertion_end.h"
#include "game/location_objects/location_scene.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/location_objects/scene_test.h"

namespace {

// Answered by the faked table loader and only compared as an address, so no table has to exist
// behind it.
constexpr std::uint32_t kNumberTableBlock = 0x00B00000;

class LocationEnteringTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    // The location number is noted at the moment of the setup, because entering can change it
    // again afterwards: for location 0 the setup sees 0, while 95 is left at the end.
    fake_neighbour(GameFn::location_setup_scene, [](const RecordedCall&) {
      setup_saw_location_ = rds32(kTestLocation + kLocationNumber);
      return 0u;
    });
    fake_neighbour(GameFn::object_table_load, kNumberTableBlock);
    // The member is read when the call happens, so a test may set it after SetUp. Left at 0, it
    // plays a location without scenes.
    fake_neighbour(GameFn::location_load, [this](const RecordedCall&) { return next_scenes_; });
    // Searches the list passed as second argument for the scene number in the first and answers 0
    // when no record has it.
    fake_neighbour(GameFn::scene_load_objects, [](const RecordedCall& call) {
      for (const std::uint32_t scene : list_data(call.arguments[1]))
        if (rd32(scene + kSceneNumber) == call.arguments[0]) return scene;
      return 0u;
    });
    // Ids missing from the map answer 0, which is how a test makes an object that does not
    // resolve.
    fake_neighbour(GameFn::object_resolve, [this](const RecordedCall& call) {
      const auto found = objects_.find(call.arguments[0]);
      return found == objects_.end() ? 0u : found->second;
    });
  }

  // The scene list that `location_load` gives next.
  std::uint32_t next_scenes_ = 0;
  std::map<std::uint32_t, std::uint32_t> objects_;
  static inline std::int32_t setup_saw_location_ = 0;

  // Only the low byte of the result is looked at, since the answer is a byte.
  static std::uint8_t enter(std::int32_t location, std::uint8_t force) {
    return static_cast<std::uint8_t>(
        game_call<GameFn::location_enter>(location, std::uint32_t{force}));
  }
  // Two distinct nonzero words stand for loaded blocks, so the releases can be told apart and
  // their order checked.
  static void give_resources() {
    wr32(kTestLocation + kLocationSpots, 0x7100);
    wr32(kTestLocation + kLocationTexts, 0x7200);
  }
};

TEST_F(LocationEnteringTest, LeavingForLocation0BuildsNoSceneAndEndsAt95) {
  give_resources();
  // This word must come through unchanged, which shows that the leaving path does not replace the
  // current scene list.
  wr32(kCurrentLocationScenes, 0x4400);
  EXPECT_EQ(enter(0, 0), 1);
  EXPECT_EQ(setup_saw_location_, 0);
  EXPECT_EQ(words(calls_of(GameFn::location_setup_scene).at(0), 2),
            (std::vector<std::uint32_t>{0, 0}));
  EXPECT_EQ(rds32(kTestLocation + kLocationNumber), 95);
  EXPECT_EQ(rd32(kCurrentLocationScenes), 0x4400u);
  // The spot table is released before the text block, and both fields are then 0, so no address of
  // a released block stays in the record.
  EXPECT_EQ(g_resource_blobs.releases, (std::vector<std::uint32_t>{0x7100, 0x7200}));
  EXPECT_EQ(rd32(kTestLocation + kLocationSpots), 0u);
  EXPECT_EQ(rd32(kTestLocation + kLocationTexts), 0u);
}

TEST_F(LocationEnteringTest, TheLoadedLocationIsKeptUnlessForced) {
  give_resources();
  const std::uint32_t old_scene = make_scene(1, {});
  wr32(kCurrentLocationScenes, make_list({old_scene}));
  // Entering the location that is already current, without force, must neither load nor release
  // anything.
  EXPECT_EQ(enter(kSceneLocation, 0), 1);
  EXPECT_TRUE(calls_of(GameFn::location_load).empty());
  EXPECT_TRUE(g_resource_blobs.releases.empty());
  EXPECT_EQ(rd32(kTestLocation + kLocationSpots), 0x7100u);

  next_scenes_ = make_list({make_scene(2, {})});
  EXPECT_EQ(enter(kSceneLocation, 1), 1);
  EXPECT_EQ(g_resource_blobs.releases, (std::vector<std::uint32_t>{0x7100, 0x7200}));
  EXPECT_EQ(rd32(kCurrentLocationScenes), next_scenes_);
  // Other blocks may be freed as well, so the frees are searched for the old scene's record rather
  // than compared as a whole.
  bool freed = false;
  for (const FreeCall& call : g_shell_fakes.frees) freed = freed || call.block == old_scene;
  EXPECT_TRUE(freed);
  EXPECT_EQ(rds32(kLoadedLocationNumber), kSceneLocation);
}

TEST_F(LocationEnteringTest, ANewLocationIsLoadedAndLoadsTheNumberTableOnlyWhenThereIsNone) {
  // The first round starts without a number table and must fetch one; the second starts with
  // 0x5000, which must be kept.
  for (const std::uint32_t table : {0u, 0x5000u}) {
    SCOPED_TRACE(table);
    wr32(kTestLocation + kLocationNumberTable, table);
    next_scenes_ = make_list({make_scene(2, {})});
    EXPECT_EQ(enter(6, 0), 1);
    EXPECT_EQ(words(calls_of(GameFn::location_load).back(), 1), (std::vector<std::uint32_t>{6}));
    EXPECT_EQ(rd32(kCurrentLocationScenes), next_scenes_);
    EXPECT_EQ(rds32(kTestLocation + kLocationNumber), 6);
    EXPECT_EQ(rds32(kLoadedLocationNumber), 6);
    EXPECT_EQ(rd32(kTestLocation + kLocationNumberTable), table == 0 ? kNumberTableBlock : table);
    // The number goes back to the fixture's location; otherwise the second round would enter a
    // location that is already current.
    wr32(kTestLocation + kLocationNumber, kSceneLocation);
  }
  // One call over both rounds: the one from the round that began with 0.
  EXPECT_EQ(calls_of(GameFn::object_table_load).size(), 1u);
}

TEST_F(LocationEnteringTest, ALocationWithoutScenesEndsTheGame) {
  // No test line sets next_scenes_ here, so the faked load answers 0 and entering ends at the
  // assertion.
  const AssertionFailure failure{0x4FEE1F, 0x4FEDF8, 0x4FEE38, 0x4FEE23, 149, 0x4FEE5C};
  arm_assertion(failure);
  expect_game_end([] { enter(6, 0); });
  expect_assertion(failure);
}

TEST_F(LocationEnteringTest, TheGlobalObjectsAreListedPresentWithoutObject9) {
  // Id 22 appears in both scenes below but gets no object, so it must drop out of both lists.
  for (const std::uint32_t id : {9u, 20u, 21u, 30u}) objects_[id] = make_scene_object(id);
  wr32(objects_[20] + kObjectFlags, 0x100);
  // Scene 112 stands before scene 0 in the list, so the scenes have to be found by number and not
  // by position.
  next_scenes_ = make_list({make_scene(112, {30, 9, 22}), make_scene(0, {9, 20, 22, 21})});
  game_call<GameFn::global_objects_load>();
  EXPECT_EQ(rd32(kGlobalScenes), next_scenes_);
  EXPECT_EQ(words(calls_of(GameFn::location_load).at(0), 1), (std::vector<std::uint32_t>{0}));
  // From 9, 20, 22 and 21, object 9 is left out and 22 does not resolve. Scene 112 has no such
  // exception: it keeps 9.
  EXPECT_EQ(list_of(LocationList::global), (std::vector<std::uint32_t>{objects_[20], objects_[21]}));
  // Being listed adds bit 0x20 and leaves the others: 0x100 becomes 0x120.
  EXPECT_EQ(rd32(objects_[20] + kObjectFlags), 0x120u);
  EXPECT_EQ(list_of(LocationList::scene_112), (std::vector<std::uint32_t>{objects_[30], objects_[9]}));
  EXPECT_EQ(rd32(kTestLocation + kLocationNumberTable), kNumberTableBlock);
  std::vector<std::uint32_t> scenes_asked;
  for (const RecordedCall& call : calls_of(GameFn::scene_load_objects)) {
    EXPECT_EQ(call.arguments[1], next_scenes_);
    scenes_asked.push_back(call.arguments[0]);
  }
  EXPECT_EQ(scenes_asked, (std::vector<std::uint32_t>{0, 112}));

  game_call<GameFn::global_objects_load>();  // once only
  EXPECT_EQ(calls_of(GameFn::location_load).size(), 1u);
}

TEST_F(LocationEnteringTest, GlobalObjectsWithoutTheirScenesEndTheGame) {
  struct Case {
    std::string name;
    std::vector<std::int32_t> scenes;  // none: no scene list at all
    AssertionFailure failure;
  };
  // Scene 0 is asked for before scene 112, so the list holding only 0 gets past the first lookup
  // and ends at the second.
  const std::vector<Case> cases = {
      {"no scene list", {}, {0x4FF261, 0x4FF236, 0x4FF27A, 0x4FF265, 968, 0x4FF29E}},
      {"no scene 0", {112}, {0x4FF2E2, 0x4FF2C9, 0x4FF2FB, 0x4FF2E6, 978, 0x4FF31F}},
      {"no scene 112", {0}, {0x4FF356, 0x4FF338, 0x4FF36F, 0x4FF35A, 1004, 0x4FF393}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The global objects load once only, so a scene list left by an earlier case would keep this
    // one from reaching its assertion.
    wr32(kGlobalScenes, 0);
    g_service_fakes = {};
    std::vector<std::uint32_t> records;
    for (const std::int32_t scene : c.scenes) records.push_back(make_scene(scene, {}));
    // Without scenes the answer is 0 itself, not the address of an empty list.
    next_scenes_ = records.empty() ? 0 : make_list(records);
    arm_assertion(c.failure);
    expect_game_end([] { game_call<GameFn::global_objects_load>(); });
    expect_assertion(c.failure);
  }
}

class SceneBindings : public GuestMachineTest {};

TEST_F(SceneBindings, EveryFunctionOfTheLocationsAndScenesIsBound) {
  const GameFn functions[] = {
      GameFn::location_load,          GameFn::location_enter,        GameFn::global_objects_load,
      GameFn::location_setup_scene,   GameFn::location_place_object, GameFn::objects_remove_sprites,
      GameFn::scene_load_objects,     GameFn::scene_unload_objects,  GameFn::object_setup_sprite,
      GameFn::object_has_flags,       GameFn::object_deactivate,     GameFn::objects_deactivate_all,
  };
  // Comparing names rather than a count lets a failure print which functions are unbound.
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

}  // namespace
