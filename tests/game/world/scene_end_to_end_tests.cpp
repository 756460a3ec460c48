// A scene of a location built from loose files of a temporary game root:
// the object manager starts, the location is entered and two of its scenes
// are set up one after the other, then the player leaves every location.
// Only the sprites and controls, the walk areas and two neighbours of other
// subsystems are fakes; the heap is a guarded one that tells what was left.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/world/action_request.h"
#include "game/world/location_record.h"
#include "game/world/location_scene.h"
#include "game/world/object_records.h"
#include "game/world/pending_actions.h"
#include "game/world/record_pool.h"
#include "game/world/scene_setup.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/resources/resource_test.h"
#include "tests/game/support/game_call_recorder.h"
#include "tests/game/support/object_test.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/world/object_action_test.h"
#include "tests/game/world/scene_test.h"

namespace {

constexpr std::int32_t kEndToEndLocation = 3;
constexpr std::uint32_t kNodeChunkBytes = 8224;
// Scene 4 holds a follower (present and accompanying) and a lamp; scene 5
// a stool.
constexpr std::uint32_t kFollower = 0x30020;
constexpr std::uint32_t kLamp = 0x30021;
constexpr std::uint32_t kStool = 0x30022;

Bytes object_description(std::uint32_t id, std::uint8_t flags, std::uint8_t scene) {
  FieldBytes header = header_item(id);
  header.set(4, 1, scene).set(32, 1, flags).set(26, 2, 9).set(10, 2, 50).set(12, 2, 60);
  header.set(6, 2, 0xFFFF).set(8, 2, 0xFFFF).set(86, 2, 0xFFFF).set(22, 2, 0xFFFF);
  return description_with(header);
}

class SceneEndToEnd : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    use_loose_file_paths();
    poke_location_name_formats();
    poke_text(0x50052F, "%X.OBJ");
    poke_text(0x4FEB54, "%X.SCR");
    poke_text(0x4FED68, "OBJECTS.TXT");
    poke_text(0x4FEDF5, "%d");
    wr32(kLoadedLocationNumber, 0xFFFFFFFF);
    wr32(kLastSceneNumber, 0xFFFFFFFF);
    wr32(kEntryActionKinds, 2);
    poke_action_tables();
    fake_scene_drawing([this](GameFn function, GameCallRecorder::Action action) {
      neighbours_.fake(function, 6, std::move(action));
    });
    for (const GameFn neighbour :
         {GameFn::load_location_areas, GameFn::music_set_active, GameFn::sound_set_master_volume,
          GameFn::free_control_buffers, GameFn::mark_rect_dirty})
      neighbours_.fake(neighbour, 4, [](const RecordedCall&) { return 0u; });
    heap_.install(shell_heap_fake_bindings());
    reset_shell_heap_fakes(true);
    g_shell_fakes.fill_released = true;

    LocationPlan everywhere;
    everywhere.info.resize(113);
    everywhere.index = {0, 112};
    everywhere.objects[0] = {};
    everywhere.objects[112] = {};
    add_location_files(0, everywhere);

    LocationPlan location;
    location.views = {{kShownScene, 2}};
    location.texts = "TEXTS";
    location.info.resize(6);
    location.info[4].id = 4;
    location.info[4].action_object = static_cast<std::int32_t>(kLamp);
    location.info[4].actor = 3;
    location.info[4].first_text = 7;
    location.info[4].second_text = 8;
    location.info[5].id = 5;
    location.index = {4, 5};
    location.objects[4] = {static_cast<std::int32_t>(kFollower), -1,
                           static_cast<std::int32_t>(kLamp)};
    location.objects[5] = {static_cast<std::int32_t>(kStool)};
    add_location_files(kEndToEndLocation, location);
    add_file("30020.OBJ", object_description(kFollower, 0xA0, 4));
    add_file("30021.OBJ", object_description(kLamp, 0x20, 4));
    add_file("30022.OBJ", object_description(kStool, 0x20, 5));
    const std::string table = "# no companions\n";
    add_file("OBJECTS.TXT", Bytes(table.begin(), table.end()));
  }

  void add_file(const std::string& name, const Bytes& bytes) {
    add_loose_file("hd/GAME/" + name, name, 0x40, bytes);
  }
  void add_location_files(std::int32_t number, const LocationPlan& plan) {
    for (const auto& [name, bytes] : location_resources(number, plan)) add_file(name, bytes);
  }
  std::vector<RecordedCall> calls_of(GameFn function) const {
    return neighbours_.calls_of(function);
  }

  GameFunctionFakes heap_;
  GameCallRecorder neighbours_;
};

TEST_F(SceneEndToEnd, AScenesObjectsAreLoadedPlacedAndTakenOutAgain) {
  game_call<GameFn::objects_startup>();
  const std::uint32_t location = current_location();
  wr32(location + kLocationArrivalVariant, 1);
  const std::size_t blocks_before_entering = g_shell_fakes.blocks.size();
  game_call<GameFn::location_enter>(kEndToEndLocation, 0u);

  game_call<GameFn::location_setup_scene>(4, 0u);
  ASSERT_TRUE(g_service_fakes.fatals.empty());
  const std::uint32_t follower = game_call<GameFn::object_find>(kFollower);
  const std::uint32_t lamp = game_call<GameFn::object_find>(kLamp);
  ASSERT_NE(follower, 0u);
  ASSERT_NE(lamp, 0u);
  EXPECT_EQ(rd8(follower + kObjectScene), 4);
  EXPECT_EQ(rd8(lamp + kObjectScene), 4);
  // The follower stands at point 0 of spot set 1 of the view of scene 4.
  EXPECT_EQ(rds32(follower + kObjectX), 100);
  EXPECT_EQ(rds32(follower + kObjectY), 210);
  EXPECT_EQ(rds32(follower + kObjectSpriteState), 1);
  EXPECT_EQ(rds32(lamp + kObjectSpriteState), 1);
  const std::vector<std::uint32_t> deferred = [] {
    std::vector<std::uint32_t> requests;
    for (std::uint32_t node = rd32(kDeferredActions); node != 0; node = rd32(node + 8))
      requests.push_back(rd32(node));
    return requests;
  }();
  ASSERT_EQ(deferred.size(), 1u);
  const ActionRequest entry(deferred[0]);
  EXPECT_EQ(entry.kind().get(), 2);
  EXPECT_EQ(entry.object().get(), lamp);
  EXPECT_EQ(entry.actor().get(), 3);
  const std::vector<RecordedCall> texts = calls_of(GameFn::set_location_text_entry);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].arguments[0], 7u);
  EXPECT_EQ(texts[0].arguments[1], 8u);
  EXPECT_EQ(rd16(location + kLocationPlacement + kPlacementFirstText), 7);

  // Scene 5 takes the lamp out; the follower stays with the player.
  game_call<GameFn::location_setup_scene>(5, 0u);
  EXPECT_EQ(game_call<GameFn::object_find>(kLamp), 0u);
  EXPECT_EQ(game_call<GameFn::object_find>(kFollower), follower);
  EXPECT_EQ(rd8(follower + kObjectScene), 5);
  EXPECT_NE(game_call<GameFn::object_find>(kStool), 0u);
  EXPECT_EQ(rd32(kDeferredActions), 0u);

  // Leaving every location takes out the rest and releases the location's
  // resources: of what was allocated since the location was entered only
  // its two scene records are left (the scene list stays until another
  // location is entered), and the blocks of the pools that outlive scenes:
  // list nodes, and the record pool that keeps the follower's new place.
  game_call<GameFn::location_enter>(0, 0u);
  EXPECT_EQ(rds32(location + kLocationNumber), 95);
  EXPECT_EQ(rd32(kLoadedObjects), 0u);
  EXPECT_TRUE(g_service_fakes.fatals.empty());
  std::vector<std::uint32_t> left;
  for (std::size_t k = blocks_before_entering; k < g_shell_fakes.blocks.size(); ++k)
    if (!g_shell_fakes.blocks[k].freed && g_shell_fakes.blocks[k].size != kNodeChunkBytes &&
        g_shell_fakes.blocks[k].size != kPoolBlockHeaderBytes + kPoolBlockDataBytes)
      left.push_back(g_shell_fakes.blocks[k].size);
  EXPECT_EQ(left, (std::vector<std::uint32_t>{kSceneHeaderBytes + 8, kSceneHeaderBytes + 4}));
  EXPECT_TRUE(g_shell_fakes.bad_frees.empty());
  EXPECT_TRUE(overrun_heap_blocks().empty());
  EXPECT_TRUE(written_released_heap_blocks().empty());
}

}  // namespace
