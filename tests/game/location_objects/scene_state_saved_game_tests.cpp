// The object world's chunk in a whole saved game: save_game and load_game
// call its serializer through the chunk table, where it holds the first slot;
// the other chunks' serializers are the saved-game fakes.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/game_clock.h"
#include "game/shell/saved_games.h"
#include "game/location_objects/location_lists.h"
#include "game/records/object_records.h"
#include "game/location_objects/pool_records.h"
#include "game/location_objects/record_pool.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/shell/saved_game_bytes.h"
#include "tests/game/shell/saved_game_test.h"
#include "tests/game/location_objects/scene_state_test.h"
#include "tests/support/guest_machine_test.h"

namespace {

// Takes the scene's serializer through save_game and load_game, where it shares one file with the
// other chunks. The test fills a scene, copies out what it expects back, saves, and then changes
// objects, lists, pool, header and clock before loading. It compares the file's contents, the
// returned value and the restored state, and checks that the fake serializers read their own data
// back. The saved-game fakes sit on top of the scene fixture, so set-up runs the base first and
// tear-down runs it last.
constexpr std::int32_t kActing = saved_object_id(0x20), kStanding = saved_object_id(0x21),
                       kWaiting = saved_object_id(0x22), kInPocket = saved_object_id(0x24);
// Slots count from 0 and file names from 1, so slot 2 is GAME3.SAV.
constexpr std::int32_t kGameSlot = 2;
constexpr std::uint32_t kSavedHeaderBytes = 116;

class SceneStateSavedGame : public SceneStateTest {
 protected:
  void SetUp() override {
    SceneStateTest::SetUp();
    // The serializer named in the list is the one that is not replaced by a fake.
    set_up_saved_games(saved_games_, {GameFn::scene_state_serialize});
  }
  void TearDown() override {
    saved_games_.clear();
    SceneStateTest::TearDown();
  }

  // Joins the lists into one sequence with -1 after each, so an id in the wrong list shows: {a},
  // {} gives a, -1, -1 while {}, {a} gives -1, a, -1.
  static std::vector<std::int32_t> all_list_ids() {
    std::vector<std::int32_t> ids;
    for (std::uint32_t i = 0; i < kLocationObjectListCount; ++i) {
      for (const std::int32_t id : list_ids(static_cast<LocationList>(i))) ids.push_back(id);
      ids.push_back(-1);
    }
    return ids;
  }

  GameFunctionFakes saved_games_;
};

TEST_F(SceneStateSavedGame, LoadingTheSavedGameBringsBackTheSavedScene) {
  wr32(kGameClock, 10000);
  set_list(LocationList::placed, {kActing, kStanding});
  set_list(LocationList::waiting, {kWaiting});
  set_list(LocationList::carried, {kInPocket});
  for (const std::int32_t id : {kActing, kStanding, kWaiting}) {
    const std::uint32_t o = object(id);
    wr32(o + kObjectX, 100 + static_cast<std::uint32_t>(id & 0xFF));
    wr32(o + kObjectY, 200);
    wr8(o + kObjectScene, kSavedScene);
    wr32(o + kObjectTime, 10500);
  }
  wr32(L + kLocationActor, static_cast<std::uint32_t>(kActing));
  const std::uint32_t record = new_pool_record(kWaiting, PoolKind::short_save, 0);
  wr32(record + 16, 0x5AFE);
  std::map<std::int32_t, Bytes> states;
  for (const std::int32_t id : {kActing, kStanding, kWaiting}) states[id] = full_state(object(id));
  const std::vector<std::int32_t> lists = all_list_ids();
  const std::vector<Bytes> pool = pool_records();
  const Bytes header = peek_bytes(L, kSavedHeaderBytes);
  // Saved directly first and expected again inside the file, which works because a save leaves the
  // scene's lists and pool as they were.
  const std::string chunk = save_chunk();

  game_call<GameFn::save_game>(kGameSlot);

  // The scene's chunk is the file's first; the others follow with their data.
  std::vector<std::string> chunk_data{chunk};
  // Starts at 1 because slot 0 belongs to the scene's serializer, whose bytes are already in
  // chunk_data.
  for (std::uint32_t i = 1; i < kSaveChunkCount; ++i) chunk_data.push_back(g_serializers[i].data);
  EXPECT_EQ(host_file("hd/GAME" + std::to_string(kGameSlot + 1) + ".SAV"),
            saved_game_file(chunk_data));

  // Another scene: the saved objects moved and off their lists, others in
  // them, another pool, another location, later.
  wr32(object(kActing) + kObjectX, 5);
  wr32(object(kWaiting) + kObjectY, 6);
  // With kWaiting now among the placed objects, the load has to return it to its former list and
  // not merely add missing ids.
  set_list(LocationList::placed, {saved_object_id(0x40), kWaiting});
  set_list(LocationList::waiting, {});
  set_list(LocationList::carried, {saved_object_id(0x41)});
  wr32(record + 16, 1);
  new_pool_record(kActing, PoolKind::short_save, 0);
  wr32(L + kLocationNumber, 9);
  wr32(L + kLocationScene, 1);
  wr32(L + kLocationActor, static_cast<std::uint32_t>(saved_object_id(0x40)));
  wr32(kGameClock, 50000);

  // The low part of the result is the location number read from the chunk, not the 9 written
  // above.
  EXPECT_EQ(game_call<GameFn::load_game>(kGameSlot),
            0xFF00u | static_cast<std::uint32_t>(kSavedLocation));

  EXPECT_EQ(all_list_ids(), lists);
  for (const auto& [id, state] : states) EXPECT_EQ(full_state(loaded(id)), state) << std::hex << id;
  EXPECT_EQ(pool_records(), pool);
  EXPECT_EQ(game_clock(), 10000u);
  Bytes rebuilt = peek_bytes(L, kSavedHeaderBytes);
  for (std::uint32_t i = 0; i < 4; ++i)  // the acting object's record, resolved again
    rebuilt[kLocationActorRecord + i] = header[kLocationActorRecord + i];
  EXPECT_EQ(rebuilt, header);
  EXPECT_EQ(rd32(L + kLocationActorRecord), loaded(kActing));
  for (std::uint32_t i = 1; i < kSaveChunkCount; ++i)
    EXPECT_EQ(g_serializers[i].read, g_serializers[i].data) << "chunk " << i;
}

}  // namespace
