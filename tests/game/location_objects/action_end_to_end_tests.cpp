// An action whose script wants the actor near: the real script interpreter
// queues it and sends the actor walking over the walk areas of a view; the
// end of the walk, called through the guest-to-host map as the sprite's
// movement calls it, performs the action once.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/location_record.h"
#include "game/location_objects/object_actions.h"
#include "game/records/object_records.h"
#include "game/location_objects/pending_actions.h"
#include "game/location_objects/script_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/walk_area_test.h"
#include "tests/game/location_objects/object_action_test.h"

namespace {

constexpr std::int32_t kWalker = 3;
constexpr std::int32_t kDoor = 0x70010;
constexpr std::int16_t kNearEnough = 30;

class ActionEndToEnd : public WalkAreaTest {
 protected:
  void SetUp() override {
    WalkAreaTest::SetUp();
    poke_action_tables();
    load_areas({{1, rectangle(100, 100, 300, 200)}});
    for (const GameFn neighbour :
         {GameFn::sprite_follow_path, GameFn::sprite_path_set_callback, GameFn::draw_route_path,
          GameFn::set_busy_cursor, GameFn::dialogue_find_response, GameFn::sprite_set_sequence,
          GameFn::sound_service})
      fake_neighbour(neighbour);
    walker_ = make_walker(kWalker, 150, 150, -1, true);
    wr32(kLoadedObjects, game_call<GameFn::list_push>(rd32(kLoadedObjects), walker_));
    wr32(kTestLocation + kLocationActor, kWalker);

    door_ = make_object(kDoor, 0, 250, 150);
    const std::uint32_t trigger = make_trigger();
    wr16(trigger + kTriggerRadius, kNearEnough);
    fake_opcode_handlers();
    fake_neighbour(GameFn::script_op_show_and_command, [this](const RecordedCall& call) {
      seen_.push_back(request_at(call.arguments[0]));
      return 0u;
    });
    wr32(door_ + kObjectScripts, make_list({make_entry(trigger, {make_instruction(5)})}));
  }
  std::uint32_t walker_ = 0, door_ = 0;
  std::vector<ScriptRun> seen_;
};

TEST_F(ActionEndToEnd, AnActionForAFarActorWaitsForItsWalkAndRunsOnceOnArrival) {
  EXPECT_EQ(game_call<GameFn::object_do_action>(door_, 0u, kWalker, -1, -1, -1) & kActionNotThere,
            kActionNotThere);
  EXPECT_TRUE(seen_.empty());
  EXPECT_EQ(calls_of(GameFn::sprite_follow_path).size(), 1u);
  const std::vector<NeighbourCall> arrival = calls_of(GameFn::sprite_path_set_callback);
  ASSERT_EQ(arrival.size(), 1u);
  EXPECT_EQ(arrival[0].arguments[2], guest_address_of(GameFn::object_walk_ended));
  std::vector<std::uint8_t> kinds;
  for (const std::uint32_t request : list_data(rd32(kArrivalActions)))
    kinds.push_back(rd8(request));
  EXPECT_EQ(kinds, (std::vector<std::uint8_t>{4, 0}));

  // The sprite arrives and its movement calls the arrival routine.
  wr32(walker_ + kObjectX, 250);
  game_call_address(arrival[0].arguments[2], walker_);
  EXPECT_EQ(seen_, (std::vector<ScriptRun>{{0, 0, door_, -1, kWalker, -1, -1}}));
  EXPECT_EQ(rd32(kArrivalActions), 0u);
  EXPECT_EQ(rd32(kDeferredActions), 0u);
  EXPECT_EQ(rds32(walker_ + kObjectWalkArea), 1);
  EXPECT_EQ(kActionInProgress.get(), 0u);
}

}  // namespace
