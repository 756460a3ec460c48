// A scene of a location built from loose files: the object manager starts,
// the location is entered and two of its scenes are set up one after the
// other, then the player leaves every location.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/location_objects/action_request.h"
#include "game/records/location_record.h"
#include "game/location_objects/location_scene.h"
#include "game/records/object_records.h"
#include "game/location_objects/pending_actions.h"
#include "game/location_objects/record_pool.h"
#include "game/location_objects/scene_setup.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/location_objects/scene_end_to_end_test.h"
#include "tests/game/location_objects/scene_test.h"

namespace {

constexpr std::uint32_t kNodeChunkBytes = 8224;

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
