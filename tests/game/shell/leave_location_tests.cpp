#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/shell/node_pool.h"
#include "game/records/location_record.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/shell/shell_test_fixture.h"
#include "tests/game/support/game_call_recorder.h"

namespace {

using ObjectAddresses = std::vector<std::uint32_t>;

constexpr std::uint32_t kLeavingLocation = 0x00200000;
constexpr std::uint32_t kObjects = 0x00210000;  // 0x200 bytes each
constexpr std::uint32_t kCompanions = 0x00220000;
constexpr std::uint32_t kSprites = 0x00230000;

// The location's lists the step works on.
constexpr LocationList kGlobal = LocationList::global;
constexpr LocationList kWaiting = LocationList::waiting;
constexpr LocationList kPlaced = LocationList::placed;
constexpr LocationList kCarried = LocationList::carried;
constexpr LocationList kScene112 = LocationList::scene_112;
constexpr LocationList kAccompanying = LocationList::accompanying;
constexpr LocationList kEveryScene = LocationList::every_scene;

std::uint32_t list_of(LocationList list) { return rd32(kLeavingLocation + location_list(list)); }
void set_list(LocationList list, std::uint32_t head) {
  wr32(kLeavingLocation + location_list(list), head);
}

ObjectAddresses nodes_from(std::uint32_t head) {
  ObjectAddresses nodes;
  for (std::uint32_t node = head; node != 0; node = rd32(node + kListNodeNext))
    nodes.push_back(node);
  return nodes;
}

ObjectAddresses objects_of(LocationList list) {
  ObjectAddresses objects;
  for (std::uint32_t node : nodes_from(list_of(list)))
    objects.push_back(rd32(node + kListNodeData));
  return objects;
}

// Object n with a companion and a sprite when asked; the companion's
// counter start is 0x40 + n and its counter 0.
std::uint32_t make_object(std::uint32_t n, std::uint32_t id, bool companion, bool sprite) {
  const std::uint32_t object = kObjects + n * 0x200;
  wr32(object + kObjectId, id);
  wr32(object + kObjectFlags, 0x60);
  wr8(object + kObjectScene, 7);
  if (companion) {
    const std::uint32_t record = kCompanions + n * 0x40;
    wr8(record + kCompanionCounterStart, static_cast<std::uint8_t>(0x40 + n));
    wr32(object + kObjectCompanion, record);
  }
  if (sprite) wr32(object + kObjectSprite, kSprites + n * 0x100);
  return object;
}

std::uint32_t object(std::uint32_t n) { return kObjects + n * 0x200; }
std::uint32_t sprite(std::uint32_t n) { return kSprites + n * 0x100; }
std::uint8_t counter_of(std::uint32_t n) {
  return rd8(rd32(object(n) + kObjectCompanion) + kCompanionCounter);
}

// A list of the objects, each node's second word set to 9.
std::uint32_t make_object_list(const ObjectAddresses& objects) {
  std::uint32_t head = 0;
  for (std::uint32_t value : objects) {
    head = game_call<GameFn::list_append>(head, value);
    wr32(nodes_from(head).back() + kListNodeSecond, 9);
  }
  return head;
}

class LeaveLocation : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    wr32(kCurrentLocation, kLeavingLocation);
    wr32(kLeavingLocation + kLocationNumber, 44);
    wr8(kLeavingLocation + kLocationRebuildPending, 1);
    // Bringing an object into the scene moves it from the waiting to the
    // placed list, through the pool: its node goes back and a new one comes.
    recorder_.fake(GameFn::object_activate, 2, [this](const RecordedCall& call) {
      activations_.push_back({call.arguments[0], rd32(kLeavingLocation + kLocationNumber),
                              rd8(kLeavingLocation + kLocationRebuildPending)});
      set_list(kWaiting, game_call<GameFn::list_remove>(list_of(kWaiting), call.arguments[0]));
      set_list(kPlaced, game_call<GameFn::list_append>(list_of(kPlaced), call.arguments[0]));
      return 0u;
    });
    recorder_.fake(GameFn::sprite_delete, 2,
                   [](const RecordedCall& call) { return call.arguments[0]; });
    for (const GameFn recorded : {GameFn::mem_release, GameFn::object_ext4_get,
                                  GameFn::object_deactivate, GameFn::music_set_active})
      recorder_.fake(recorded, 1);
    recorder_.fake(GameFn::object_ext8_add, 2);
    recorder_.fake(GameFn::location_enter, 2);
  }

  static void leave(std::uint32_t location) { game_call<GameFn::leave_location_screen>(location); }

  GameCallRecorder recorder_;
  // Each activation: the object, the location number and the rebuild byte
  // at that time.
  std::vector<ObjectAddresses> activations_;
};

const RecordedCall kEnterLocation0{GameFn::location_enter, {0, 0}};
const RecordedCall kStopMusic{GameFn::music_set_active, {0}};

}  // namespace

TEST_F(LeaveLocation, MovesTheObjectsOfEveryListDeletesTheirSpritesAndEntersLocation0) {
  // Global: 0 (companion and sprite); placed: 1 (sprite); waiting: 2, 3
  // (companion); every scene: 4 (companion and sprite), 5; accompanying: 6,
  // 7; carried: 8 (of location 2), 9 (of location 0); scene 112: 10.
  set_list(kGlobal, make_object_list({make_object(0, 0x30, true, true)}));
  set_list(kPlaced, make_object_list({make_object(1, 0x31, false, true)}));
  set_list(kWaiting, make_object_list(
                         {make_object(2, 0x32, false, false), make_object(3, 0x33, true, false)}));
  set_list(kEveryScene, make_object_list({make_object(4, 0x34, true, true),
                                          make_object(5, 0x35, false, false)}));
  set_list(kAccompanying, make_object_list({make_object(6, 0x36, false, false),
                                            make_object(7, 0x37, false, false)}));
  set_list(kCarried, make_object_list({make_object(8, 0x20008, false, false),
                                       make_object(9, 0xFFFF, false, false)}));
  set_list(kScene112, make_object_list({make_object(10, 0x3A, false, false)}));
  const ObjectAddresses carried_nodes = nodes_from(list_of(kCarried));

  leave(21);

  EXPECT_EQ(activations_, (std::vector<ObjectAddresses>{{object(2), 21, 0}, {object(3), 21, 0}}));
  EXPECT_EQ(recorder_.calls(),
            (std::vector<RecordedCall>{{GameFn::object_activate, {object(2), 0}},
                                       {GameFn::object_activate, {object(3), 0}},
                                       {GameFn::sprite_delete, {sprite(0), 0}},
                                       {GameFn::mem_release, {sprite(0)}},
                                       {GameFn::object_ext4_get, {object(0)}},
                                       {GameFn::sprite_delete, {sprite(1), 0}},
                                       {GameFn::mem_release, {sprite(1)}},
                                       {GameFn::object_ext4_get, {object(3)}},
                                       {GameFn::sprite_delete, {sprite(4), 0}},
                                       {GameFn::mem_release, {sprite(4)}},
                                       {GameFn::object_deactivate, {object(6)}},
                                       {GameFn::object_deactivate, {object(7)}},
                                       {GameFn::object_ext8_add, {object(8), 255}},
                                       kEnterLocation0,
                                       kStopMusic}));

  // The scene went back to the global list, each node's second word
  // cleared, each object out of its scene and without a sprite.
  EXPECT_EQ(objects_of(kGlobal), (ObjectAddresses{object(0), object(1), object(2), object(3)}));
  for (const std::uint32_t node : nodes_from(list_of(kGlobal))) {
    EXPECT_EQ(rd32(node + kListNodeSecond), 0u);
    EXPECT_EQ(rd8(rd32(node) + kObjectScene), 255);
    EXPECT_EQ(rd32(rd32(node) + kObjectSprite), 0u);
  }
  EXPECT_EQ(counter_of(0), 0x40);
  EXPECT_EQ(counter_of(3), 0x43);
  EXPECT_EQ(list_of(kWaiting), 0u);
  EXPECT_EQ(list_of(kPlaced), 0u);

  // The every-scene list is gone; its objects keep their scene.
  EXPECT_EQ(list_of(kEveryScene), 0u);
  EXPECT_EQ(rd32(object(4) + kObjectSprite), 0u);
  EXPECT_EQ(counter_of(4), 0x44);
  EXPECT_EQ(rd8(object(4) + kObjectScene), 7);

  // The accompanying objects left through the list operation, first to last.
  EXPECT_EQ(list_of(kAccompanying), 0u);

  // The carried objects joined the scene-112 list; only the one of another
  // location lost its scene and its carried flag.
  EXPECT_EQ(list_of(kCarried), 0u);
  EXPECT_EQ(objects_of(kScene112), (ObjectAddresses{object(10), object(8), object(9)}));
  for (const std::uint32_t node : carried_nodes) EXPECT_EQ(rd32(node + kListNodeSecond), 0u);
  EXPECT_EQ(rd8(object(8) + kObjectScene), 255);
  EXPECT_EQ(rd32(object(8) + kObjectFlags), 0x20u);
  EXPECT_EQ(rd8(object(9) + kObjectScene), 7);
  EXPECT_EQ(rd32(object(9) + kObjectFlags), 0x60u);

  EXPECT_EQ(rd32(kLeavingLocation + kLocationNumber), 0u);
  EXPECT_EQ(rd8(kLeavingLocation + kLocationRebuildPending), 0);
}

TEST_F(LeaveLocation, WithEmptyListsOnlyClearsTheNumberEntersLocation0AndStopsTheMusic) {
  leave(21);
  EXPECT_EQ(recorder_.calls(), (std::vector<RecordedCall>{kEnterLocation0, kStopMusic}));
  EXPECT_EQ(rd32(kLeavingLocation + kLocationNumber), 0u);
  EXPECT_EQ(rd8(kLeavingLocation + kLocationRebuildPending), 0);
  for (std::uint32_t list = 0; list < kLocationObjectListCount; ++list)
    EXPECT_EQ(rd32(kLeavingLocation + kLocationObjectLists + 4 * list), 0u) << list;
}
