/*
 * Checks which objects are loaded, shown, hidden or taken out when a scene is loaded or unloaded,
 * above all those moved to another scene than the one that lists them. A test builds scenes and
 * objects, notes moves with move(), and calls the game function. The fakes answer from those
 * notes, and the recorded calls show which objects were handled and in which order.
 */
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/object_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/location_objects/scene_test.h"

namespace {

// Guest addresses of two message formats. SetUp puts text there, and the tests recognise a message
// by the address that comes first in the recorded print.
constexpr std::uint32_t kNoSceneFormat = 0x4FF1E6;
constexpr std::uint32_t kNotLoadedFormat = 0x4FF213;

class SceneObjectSetTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    poke_text(kNoSceneFormat, "no scene %d\n");
    poke_text(kNotLoadedFormat, "not loaded %x\n");
    // An object already in guest memory is returned as it is, so that loading it twice makes no
    // second record. The call is recorded either way, and loaded_ids() therefore lists requests,
    // not new objects.
    fake_neighbour(GameFn::object_load, [this](const RecordedCall& call) {
      const std::uint32_t id = call.arguments[0];
      if (const std::uint32_t loaded = game_call<GameFn::object_find>(id); loaded != 0)
        return loaded;
      return make_scene_object(id);
    });
    // Answers the scene the object was moved into, or -1 when no move was noted.
    fake_neighbour(GameFn::object_ext8_value, [this](const RecordedCall& call) {
      const auto moved = moved_to_.find(static_cast<std::int32_t>(call.arguments[0]));
      return static_cast<std::uint32_t>(moved == moved_to_.end() ? -1 : moved->second);
    });
    // Each call gives the next higher id moved into the scene, then -1. With ids 5 and 9 moved
    // into scene 4, the calls for scene 4 answer 5, 9, -1 and then 5 again.
    fake_neighbour(GameFn::object_ext8_next, [this](const RecordedCall& call) {
      const auto scene = static_cast<std::int32_t>(call.arguments[0]);
      // A new pair starts at 0 and a finished one at -1, so moved ids must be above 0 to be found
      // by every walk. The location only keeps walks apart; it does not filter the moves, which is
      // why tests check it through walk_calls().
      auto& walk = walks_[{scene, static_cast<std::int32_t>(call.arguments[1])}];
      std::int32_t id = -1;
      for (const auto& [moved, into] : moved_to_)
        if (into == scene && moved > walk) {
          id = moved;
          break;
        }
      walk = id;  // -1 ends the walk and starts the next one afresh
      return static_cast<std::uint32_t>(id);
    });
    // Has no action of its own; the tests read from the recorded calls which objects were taken
    // out.
    fake_neighbour(GameFn::object_deactivate);
  }

  // The scene that object `id` was moved into in the current location.
  void move(std::int32_t id, std::int32_t scene) { moved_to_[id] = scene; }
  std::vector<std::uint32_t> loaded_ids() const {
    std::vector<std::uint32_t> ids;
    for (const RecordedCall& call : calls_of(GameFn::object_load)) ids.push_back(call.arguments[0]);
    return ids;
  }
  // The kind-8 walks asked, as (scene, location) per call.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> walk_calls() const {
    std::vector<std::pair<std::uint32_t, std::uint32_t>> calls;
    for (const RecordedCall& call : calls_of(GameFn::object_ext8_next))
      calls.emplace_back(call.arguments[0], call.arguments[1]);
    return calls;
  }

 private:
  // The walk relies on this map being sorted by id: the first id above the last answer is the next
  // one.
  std::map<std::int32_t, std::int32_t> moved_to_;
  // Last id answered for each (scene, location) pair.
  std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> walks_;
};


TEST_F(SceneObjectSetTest, AnObjectMovedIntoAnotherSceneIsLoadedWithThatScene) {
  const std::uint32_t scene_3 = make_scene(3, {kFirstSceneObject, kSecondSceneObject});
  const std::uint32_t scene_5 = make_scene(5, {});
  const std::uint32_t scenes = make_list({scene_3, scene_5});
  // The object stays in the list of scene 3, so its noted move alone must keep it from being
  // loaded there.
  move(kFirstSceneObject, 5);
  EXPECT_EQ(game_call<GameFn::scene_load_objects>(3, scenes), scene_3);
  EXPECT_EQ(loaded_ids(), (std::vector<std::uint32_t>{static_cast<std::uint32_t>(kSecondSceneObject)}));
  EXPECT_EQ(rd8(game_call<GameFn::object_find>(kSecondSceneObject) + kObjectScene), 3);
  EXPECT_EQ(game_call<GameFn::scene_load_objects>(5, scenes), scene_5);
  EXPECT_EQ(loaded_ids(), (std::vector<std::uint32_t>{static_cast<std::uint32_t>(kSecondSceneObject),
                                                      static_cast<std::uint32_t>(kFirstSceneObject)}));
  EXPECT_EQ(rd8(game_call<GameFn::object_find>(kFirstSceneObject) + kObjectScene), 5);
  // Each walk of the moved objects runs to its end.
  using Walk = std::pair<std::uint32_t, std::uint32_t>;
  // Nothing was moved into scene 3, so its first call already answers -1. Scene 5 needs two calls,
  // one for the moved object and one for the -1 that ends the walk.
  EXPECT_EQ(walk_calls(), (std::vector<Walk>{{3, kSceneLocation}, {5, kSceneLocation},
                                              {5, kSceneLocation}}));
}

TEST_F(SceneObjectSetTest, WaitingObjectsAreShownHiddenOrBroughtIntoPlayByTheirCounters) {
  struct Case {
    std::string name;
    std::int32_t moved_to;
    std::int8_t counter;
    bool shown, activated;
  };
  // The limit is 2 in each case. The first two cases differ only in the counter: 3 is past the
  // limit and activates the object, 2 merely shows it. The third has counter 3 as well, yet is
  // hidden because the object belongs to another scene.
  const std::vector<Case> cases = {
      {"in this scene, counter past its limit", kShownScene, 3, true, true},
      {"in this scene, counter at its limit", kShownScene, 2, true, false},
      {"in another scene", kShownScene + 1, 3, false, false},
      {"never moved", -1, 3, false, false},
  };
  const std::uint32_t scenes = make_list({make_scene(kShownScene, {})});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::uint32_t waiting = make_scene_object(location_object_id(0x40), 120, 310);
    const std::uint32_t sprite = give_sprite(waiting);
    const std::uint32_t companion = fixture_block(kCompanionBytes);
    wr8(companion + kCompanionCounter, static_cast<std::uint8_t>(c.counter));
    wr8(companion + kCompanionThreshold, 2);
    wr32(waiting + kObjectCompanion, companion);
    if (c.moved_to != -1) move(static_cast<std::int32_t>(rd32(waiting)), c.moved_to);
    set_list(LocationList::waiting, {waiting});
    // Calls pile up over the cases, so the ones of this case start at this index.
    const std::size_t before = neighbour_calls().size();
    game_call<GameFn::scene_load_objects>(kShownScene, scenes);
    std::vector<GameFn> drawn;
    for (std::size_t k = before; k < neighbour_calls().size(); ++k) {
      const RecordedCall& call = neighbour_calls()[k];
      // A waiting object moved into the scene is also loaded (and so found
      // loaded) by the walk of the moved objects.
      if (call.function == GameFn::object_ext8_value ||
          call.function == GameFn::object_ext8_next || call.function == GameFn::object_load)
        continue;
      drawn.push_back(call.function);
      // The calls left after these two exceptions act on the sprite and must name the one given to
      // this object.
      if (call.function != GameFn::locate_walk_area && call.function != GameFn::object_activate) {
        EXPECT_EQ(call.arguments[0], sprite);
      }
    }
    std::vector<GameFn> expected;
    if (c.shown)
      expected = {GameFn::sprite_show, GameFn::locate_walk_area, GameFn::sprite_set_scale,
                  GameFn::sprite_set_position, GameFn::control_set_layer};
    else
      expected = {GameFn::sprite_hide};
    // Activation comes last, since the sequences are compared in order: the object is shown and
    // placed before it comes into play.
    if (c.activated) expected.push_back(GameFn::object_activate);
    EXPECT_EQ(drawn, expected);
    if (c.shown) {
      // The layer is the negated y of the object, here 310. The recorded argument is unsigned and
      // is cast back to compare the sign.
      EXPECT_EQ(static_cast<std::int32_t>(calls_of(GameFn::control_set_layer).back().arguments[1]),
                -310);
      EXPECT_EQ(calls_of(GameFn::sprite_set_scale).back().arguments[1], 256u);
    }
    // The object stays in the waiting list whatever happened to it, even when activated.
    EXPECT_EQ(list_of(LocationList::waiting), (std::vector<std::uint32_t>{waiting}));
  }
}

// Only scene 2 is in the list, so asking for 7 returns 0 and prints the message with that number.
// The follower still gets 7 as its scene, so the stamping does not depend on finding a scene
// record.
TEST_F(SceneObjectSetTest, AnUnknownSceneLoadsNothingButStillStampsTheAccompanyingObjects) {
  const std::uint32_t follower = make_scene_object(location_object_id(0x30));
  set_list(LocationList::accompanying, {follower});
  const std::uint32_t scenes = make_list({make_scene(2, {kFirstSceneObject})});
  EXPECT_EQ(game_call<GameFn::scene_load_objects>(7, scenes), 0u);
  EXPECT_TRUE(loaded_ids().empty());
  EXPECT_TRUE(walk_calls().empty());
  EXPECT_EQ(rd8(follower + kObjectScene), 7);
  EXPECT_EQ(g_service_fakes.prints, (std::vector<std::vector<std::uint32_t>>{{kNoSceneFormat, 7}}));
}

TEST_F(SceneObjectSetTest, UnloadingTakesTheObjectsOutAndOnlyHidesMovedCharacters) {
  const std::uint32_t loaded = make_scene_object(static_cast<std::uint32_t>(kFirstSceneObject));
  const std::uint32_t area_user = make_scene_object(location_object_id(0x30));
  set_list(LocationList::area_objects, {area_user});
  const std::uint32_t character = make_scene_object(5);
  const std::uint32_t character_sprite = give_sprite(character);
  const std::uint32_t moved_thing = make_scene_object(location_object_id(0x50));
  move(5, kShownScene);
  move(static_cast<std::int32_t>(location_object_id(0x50)), kShownScene);
  // Moved here but without a record, this object must be passed over silently: the single message
  // expected below is for an object from the scene's own list.
  move(static_cast<std::int32_t>(location_object_id(0x51)), kShownScene);  // not loaded
  game_call<GameFn::scene_unload_objects>(make_scene(kShownScene, {kFirstSceneObject, kSecondSceneObject}), kShownScene);

  EXPECT_EQ(head_of(LocationList::area_objects), 0u);
  std::vector<std::uint32_t> deactivated;
  for (const RecordedCall& call : calls_of(GameFn::object_deactivate))
    deactivated.push_back(call.arguments[0]);
  // The scene's own object goes first, then the moved one. The character, id 5, is absent here and
  // appears only in the hide call.
  EXPECT_EQ(deactivated, (std::vector<std::uint32_t>{loaded, moved_thing}));
  EXPECT_EQ(words(calls_of(GameFn::sprite_hide).at(0), 1),
            (std::vector<std::uint32_t>{character_sprite}));
  EXPECT_EQ(g_service_fakes.prints,
            (std::vector<std::vector<std::uint32_t>>{{kNotLoadedFormat, static_cast<std::uint32_t>(kSecondSceneObject)}}));
  // The moved objects are looked for in the home location of the last
  // object taken out.
  EXPECT_EQ(walk_calls().front(),
            (std::pair<std::uint32_t, std::uint32_t>{kShownScene, kSceneLocation}));
}

// The location to search comes from an object taken out. Here none was loaded, so it stays 0, and
// one call ends the walk because nothing was moved.
TEST_F(SceneObjectSetTest, UnloadingASceneOfUnloadedObjectsLooksForMovedOnesInLocation0) {
  game_call<GameFn::scene_unload_objects>(make_scene(kShownScene, {kFirstSceneObject}), kShownScene);
  using Walk = std::pair<std::uint32_t, std::uint32_t>;
  EXPECT_EQ(walk_calls(), (std::vector<Walk>{{kShownScene, 0}}));
  EXPECT_TRUE(calls_of(GameFn::object_deactivate).empty());
}

}  // namespace
