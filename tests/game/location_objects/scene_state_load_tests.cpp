// Reading the object world's saved-game chunk back: a saved scene comes back
// whole over another one, each section rebuilds its part as the chunk says,
// and a damaged chunk fails without a read past its end or a write outside a
// block.
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/location_screen_state.h"
#include "game/records/game_clock.h"
#include "game/location_objects/location_lists.h"
#include "game/records/object_records.h"
#include "game/location_objects/pending_actions.h"
#include "game/location_objects/pool_records.h"
#include "game/location_objects/record_pool.h"
#include "game/shell/node_pool.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/field_bytes.h"
#include "tests/game/support/scene_state_bytes.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/location_objects/scene_state_test.h"
#include "tests/support/guest_machine_test.h"

namespace {

// Drives the chunk reader from several sides. A full round trip saves one scene, puts a different
// one in its place and loads the chunk over that. A table of cases builds chunks by hand, installs
// fakes, loads, and checks the part that was rebuilt. The damage tests cut or patch a well-formed
// chunk and expect a result of -1. Game calls are recorded, so the tests look at guest memory and
// at the calls made. Addresses from the old scene have to be kept before a load, while loaded()
// gives those of the new one.
constexpr std::int32_t kA = saved_object_id(0x20), kB = saved_object_id(0x21),
                       kC = saved_object_id(0x22), kD = saved_object_id(0x23),
                       kCarried = saved_object_id(0x24), kFollower = saved_object_id(0x25),
                       kGlobal = saved_object_id(0x26), kTimed = saved_object_id(0x27);
// This id stays in the carried list but gets no panel item; tests put it beside kCarried to show
// that the two are told apart.
constexpr std::int32_t kNoPanelItem = 0x7002;

// A pending action of `object` (0: none) with `x` to tell it by.
std::uint32_t pending_action(std::uint32_t object, std::int32_t x) {
  // Of the 24 bytes, just the first byte, the object address at 4 and the word at 16 are set here.
  // pending_of reads the last two back, so x identifies an action after its address has changed.
  const std::uint32_t action = game_call<GameFn::mem_alloc>(24u, 0u, 0u, 0u);
  wr8(action, 1);
  wr32(action + 4, object);
  wr32(action + 16, static_cast<std::uint32_t>(x));
  return action;
}

// The pending actions of a list, head first, as {object, x}.
std::vector<std::pair<std::uint32_t, std::int32_t>> pending_of(std::uint32_t list) {
  std::vector<std::pair<std::uint32_t, std::int32_t>> actions;
  // A node's data word holds the action's address and a next word of 0 ends the walk. An empty
  // list has a head of 0 and gives an empty result.
  for (std::uint32_t node = rd32(list); node != 0; node = rd32(node + kListNodeNext)) {
    const std::uint32_t action = rd32(node + kListNodeData);
    actions.emplace_back(rd32(action + 4), rds32(action + 16));
  }
  return actions;
}

class SceneStateLoad : public SceneStateTest {
 protected:
  // Takes the first argument of each recorded panel_add_item call in call order, so an item added
  // twice shows up twice.
  std::vector<std::int32_t> panel_items() const {
    std::vector<std::int32_t> ids;
    for (const RecordedCall& call : calls_of(GameFn::panel_add_item))
      ids.push_back(static_cast<std::int32_t>(call.arguments[0]));
    return ids;
  }
};

TEST_F(SceneStateLoad, ASavedSceneComesBackOverAnotherOne) {
  wr32(kGameClock, 10000);
  set_list(LocationList::placed, {kA, kB});
  set_list(LocationList::waiting, {kC});
  set_list(LocationList::every_scene, {kD});
  set_list(LocationList::carried, {kCarried, kNoPanelItem});
  set_list(LocationList::accompanying, {kFollower});
  set_list(LocationList::global, {kGlobal});
  set_list(LocationList::timed, {kTimed});
  for (const std::int32_t id : {kA, kB, kC, kD}) {
    const std::uint32_t o = object(id);
    // Flags and x are derived from the id, so a state restored to the wrong object is noticed.
    wr32(o + kObjectFlags, 0x20 | static_cast<std::uint32_t>(id & 0xF));
    wr32(o + kObjectX, 100 + static_cast<std::uint32_t>(id & 0xFF));
    wr32(o + kObjectY, 200);
    wr8(o + kObjectScene, kSavedScene);
    poke_text(o + kObjectName, "renamed");
    poke_text(o + kObjectConversation, "a changed text");
    wr32(o + kObjectTime, 10500);  // due in 500
  }
  wr32(L + kLocationActor, static_cast<std::uint32_t>(kA));
  wr32(L + kLocationSecondActor, static_cast<std::uint32_t>(kB));
  wr32(L + kLocationLevel, 2);
  wr32(L + kLocationDestination, 6);
  wr32(L + kLocationObject188, object(kC));
  wr32(L + kLocationValue196, 196);
  record_text("first");
  record_text("second");
  // Pool records of every kind; a trigger save is not carried.
  for (const PoolKindInfo& info : kPoolKinds) {
    const std::uint32_t record = new_pool_record(kD, info.kind, 0);
    // The first 16 bytes stay as new_pool_record made them; the others get their own offset as
    // value, so a byte that is lost or moved shows in the comparison. The location word is written
    // after this fill so that the fill cannot overwrite it.
    for (std::uint32_t i = 16; i < info.bytes; ++i) wr8(record + i, static_cast<std::uint8_t>(i));
    if (info.location_bound) wr32(record + kPoolRecordLocation, kSavedLocation);
  }
  // Added in the order 1, 2, 3; the load is expected to leave them head first as 3, 2, 1.
  for (const std::int32_t x : {1, 2, 3})  // A, B, C
    wr32(kArrivalActions,
         game_call<GameFn::list_append>(rd32(kArrivalActions), pending_action(object(kB), x)));
  wr32(kDeferredActions, game_call<GameFn::list_append>(0u, pending_action(0, 9)));
  // The expectation drops the record that the chunk leaves out, so the pool after loading is one
  // record shorter than it was when saved.
  std::vector<Bytes> pool = pool_records();
  pool.pop_back();  // the trigger save

  // The expected states, lists and header are copied out before the save and the unload, because
  // the scene they describe is replaced further down.
  std::map<std::int32_t, Bytes> states;
  for (const std::int32_t id : {kA, kB, kC, kD}) states[id] = full_state(object(id));
  std::map<LocationList, std::vector<std::int32_t>> lists;
  for (std::uint32_t i = 0; i < kLocationObjectListCount; ++i)
    lists[static_cast<LocationList>(i)] = list_ids(static_cast<LocationList>(i));
  const Bytes location = peek_bytes(L, 116);
  const std::string chunk = save_chunk();

  // Another scene, later.
  unload_all();
  // List i gets the one foreign id 0x40 + i, so a list that the load failed to clear would still
  // show it.
  for (std::uint32_t i = 0; i < kLocationObjectListCount; ++i)
    set_list(static_cast<LocationList>(i), {saved_object_id(0x40 + static_cast<std::int32_t>(i))});
  // With the header and the head of the texts zeroed, what the comparisons find there has to come
  // from the load. The foreign pool record, the pending action 7 and the clock of 50000 must
  // likewise be gone afterwards.
  guest_zero_range(L, 116);
  wr32(L + kLocationConversationTexts, 0);
  new_pool_record(kA, PoolKind::short_save, 0);
  wr32(kArrivalActions, game_call<GameFn::list_append>(0u, pending_action(0, 7)));
  wr32(kGameClock, 50000);

  const ChunkRead read = load_chunk(chunk);

  EXPECT_EQ(read.result, 1);
  EXPECT_EQ(read.position, static_cast<std::int32_t>(chunk.size()));
  for (const auto& [list, ids] : lists)
    EXPECT_EQ(list_ids(list), ids) << "list " << static_cast<int>(list);
  for (const auto& [id, state] : states) EXPECT_EQ(full_state(loaded(id)), state) << std::hex << id;
  // Timers run from the clock of the saved pool section.
  EXPECT_EQ(game_clock(), 10000u);
  // The chunk holds the remaining 500, not the due time. Added to the replaced scene's clock it
  // would give 50500, so the clock has to be restored before the timers are computed.
  EXPECT_EQ(rds32(loaded(kA) + kObjectTime), 10500);
  EXPECT_EQ(pool_records(), pool);
  // Actions refer to objects by address, so the load has to point them at B's record as it is now;
  // the deferred action without an object keeps 0.
  EXPECT_EQ(pending_of(kArrivalActions),
            (std::vector<std::pair<std::uint32_t, std::int32_t>>{
                {loaded(kB), 3}, {loaded(kB), 2}, {loaded(kB), 1}}));
  EXPECT_EQ(pending_of(kDeferredActions),
            (std::vector<std::pair<std::uint32_t, std::int32_t>>{{0, 9}}));
  // The header comes back with the acting objects resolved again.
  Bytes header = peek_bytes(L, 116);
  // These two words are addresses, which may differ after loading. The saved ones are copied in so
  // that the rest of the 116 bytes can be compared exactly, and the real ones are checked right
  // below.
  for (const std::uint32_t pointer : {kLocationSecondActorRecord, kLocationActorRecord})
    for (std::uint32_t i = 0; i < 4; ++i) header[pointer + i] = location[pointer + i];
  EXPECT_EQ(header, location);
  EXPECT_EQ(rd32(L + kLocationActorRecord), loaded(kA));
  EXPECT_EQ(rd32(L + kLocationSecondActorRecord), loaded(kB));
  EXPECT_EQ(rd32(L + kLocationObject188), loaded(kC));
  EXPECT_EQ(rds32(L + kLocationValue196), 196);
  EXPECT_EQ(kLocationPlayerCharacter.get(), kA);
  // The carried object is on the panel again, off the screen; 0x7002 is not.
  EXPECT_EQ(panel_items(), std::vector<std::int32_t>{kCarried});
  EXPECT_EQ(rds32(loaded(kCarried) + kObjectX), -1);
  EXPECT_NE(rd32(loaded(kCarried) + kObjectFlags) & kObjectCarried, 0u);
  EXPECT_EQ(rd8(loaded(kGlobal) + kObjectScene), 255);
  // The recorded texts run again, in their order, and are kept.
  std::vector<std::string> run;
  // The location is argument 0 of the call and the text's address argument 3. Comparing the kept
  // texts as well would catch a replay that records them a second time.
  for (const RecordedCall& call : calls_of(GameFn::dialogue_run)) {
    EXPECT_EQ(call.arguments[0], static_cast<std::uint32_t>(kSavedLocation));
    run.push_back(peek_text(call.arguments[3]));
  }
  EXPECT_EQ(run, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(recorded_texts(), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(calls_of(GameFn::location_place_object).size(), 3u);
  EXPECT_EQ(calls_of(GameFn::refresh_location_objects).at(0).arguments[0], 1u);
}

// An empty chunk is loaded over a filled scene, so the removals recorded here concern the old
// scene's objects.
TEST_F(SceneStateLoad, TheRunningSceneIsTornDownFirst) {
  set_list(LocationList::placed, {kA, kB});
  set_list(LocationList::waiting, {kC});
  set_list(LocationList::carried, {kCarried});
  set_list(LocationList::accompanying, {kFollower});
  // The fake for sprite_is_walking answers 1 for 0xB000 alone, which makes B the one walking
  // object. Exactly one object_run_pending call is therefore expected, and none for A.
  wr32(object(kB) + kObjectSprite, 0xB000);
  wr32(object(kB) + kObjectSpriteState, 1);
  // List heads and object addresses are kept now, because the load replaces the lists while the
  // recorded calls carry the old addresses.
  const std::uint32_t placed = location_list_head(LocationList::placed);
  const std::uint32_t waiting = location_list_head(LocationList::waiting);
  // This is a real heap block, so live_heap_addresses can tell whether the load freed it; the fake
  // object_table_load below hands out 0x7A000 in its place.
  const std::uint32_t table = game_call<GameFn::mem_alloc>(8u, 0u, 0u, 0u);
  wr32(L + kLocationNumberTable, table);
  fake(GameFn::sprite_is_walking,
       [](const RecordedCall& call) { return call.arguments[0] == 0xB000 ? 1u : 0u; });
  fake(GameFn::object_table_load, [](const RecordedCall&) { return 0x7A000u; });
  const std::uint32_t b = object(kB), carried = object(kCarried), follower = object(kFollower);

  EXPECT_EQ(load_chunk(chunk_text(SceneStateChunk().bytes())).result, 1);

  // Reduces each call to its first two arguments, so the comparison ignores the remaining ones.
  const auto first_words = [this](GameFn function) {
    std::vector<std::vector<std::uint32_t>> words;
    for (const RecordedCall& call : calls_of(function))
      words.push_back({call.arguments[0], call.arguments[1]});
    return words;
  };
  // The walking object's walk and arrival actions end; the sprites go.
  EXPECT_EQ(first_words(GameFn::object_run_pending),
            (std::vector<std::vector<std::uint32_t>>{{b, 2}}));
  EXPECT_EQ(calls_of(GameFn::objects_remove_sprites).at(0).arguments[0], placed);
  EXPECT_EQ(calls_of(GameFn::objects_remove_sprites).at(1).arguments[0], waiting);
  // The carried object leaves the panel and the game, as the accompanying one.
  EXPECT_EQ(calls_of(GameFn::panel_remove_item).at(0).arguments[0],
            static_cast<std::uint32_t>(kCarried));
  std::vector<std::uint32_t> deactivated;
  for (const RecordedCall& call : calls_of(GameFn::object_deactivate))
    deactivated.push_back(call.arguments[0]);
  // The order counts as well: the carried object goes before the accompanying one.
  EXPECT_EQ(deactivated, (std::vector<std::uint32_t>{carried, follower}));
  EXPECT_EQ(calls_of(GameFn::objects_deactivate_all).size(), 1u);
  // The number table is loaded afresh.
  const std::vector<std::uint32_t> live = live_heap_addresses();
  EXPECT_EQ(std::find(live.begin(), live.end(), table), live.end());
  EXPECT_EQ(rd32(L + kLocationNumberTable), 0x7A000u);
}

// ---- Sections read into the scene

// What the cases of a table arrange and check.
class SceneStateProbe : public SceneStateLoad {
 public:
  using SceneStateLoad::calls_of;
  using SceneStateLoad::fake;
  using SceneStateLoad::loaded;
  using SceneStateLoad::object;
  using SceneStateLoad::panel_items;
  // The case lambdas are not members of the fixture, so they reach its helpers through the using
  // lines above and this wrapper.
  std::vector<std::int32_t> ids(LocationList list) const { return list_ids(list); }
  // Starts at 0, which differs from the expected 0xFFFFFFFF, so the check also fails if
  // object_load was not called at all.
  std::uint32_t load_number_seen = 0;
};

// One row of the table. make edits a default chunk, arrange prepares fakes before the load and may
// be empty, and check runs after the load even if its result was wrong, since the expectations
// before it do not stop the test.
struct LoadCase {
  const char* name;
  std::function<void(SceneStateChunk&)> make;
  std::function<void(SceneStateProbe&)> arrange;
  std::function<void(SceneStateProbe&)> check;
  // googletest finds this by argument-dependent lookup and prints the case's name instead of the
  // raw bytes of the struct.
  friend void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }
};

// WithParamInterface fits here where TestWithParam would not: the probe already descends from a
// test fixture, and a second testing::Test base would be ambiguous.
class SceneStateLoadCases : public SceneStateProbe, public testing::WithParamInterface<LoadCase> {};

// Starts from a default 228-byte record for the id and lets the callback overwrite chosen fields,
// each given as offset, width in bytes and value.
Bytes state_with(std::int32_t id, const std::function<void(FieldBytes&)>& set) {
  FieldBytes record(object_state_record(id), 228);
  set(record);
  return record.bytes();
}

// A waiting object with sprite number 5 and sequence 2.
Bytes waiting_with_sprite(std::int32_t scene) {
  // Offset 24 holds the sequence, 26 the sprite number, 28 and 32 hold x and y, and 60 the
  // object's scene. Cases pass 9 for a scene that is not shown, or kSavedScene for the shown one.
  return state_with(kC, [scene](FieldBytes& r) {
    r.set(24, 2, 2).set(26, 2, 5).set(28, 4, 100).set(32, 4, 200).set(60, 1, scene);
  });
}

TEST_P(SceneStateLoadCases, RebuildsAsTheChunkSays) {
  SceneStateChunk chunk;
  GetParam().make(chunk);
  // Calling an empty std::function throws, so a case without preparation is skipped here. The
  // fakes have to be in place before the load because they answer calls made during it.
  if (GetParam().arrange) GetParam().arrange(*this);
  const Bytes bytes = chunk.bytes();
  const ChunkRead read = load_chunk(chunk_text(bytes));
  EXPECT_EQ(read.result, 1);
  EXPECT_EQ(read.position, static_cast<std::int32_t>(bytes.size()));
  GetParam().check(*this);
}

INSTANTIATE_TEST_SUITE_P(
    Sections, SceneStateLoadCases,
    testing::Values(
        LoadCase{"a location of 10 or more resolves no acting objects",
                 [](SceneStateChunk& c) {
                   // Header word 1 is the acting object's id, 2 the second one's and 4 the
                   // location number. With a number of 10 the ids are kept, but no record is
                   // resolved and nothing is placed.
                   c.header[1] = kA;
                   c.header[2] = kB;
                   c.header[4] = 10;
                 },
                 {},
                 [](SceneStateProbe& p) {
                   EXPECT_EQ(rd32(L + kLocationActorRecord), 0u);
                   EXPECT_EQ(rd32(L + kLocationSecondActorRecord), 0u);
                   EXPECT_EQ(rds32(L + kLocationActor), kA);
                   EXPECT_EQ(p.ids(LocationList::placed),
                             std::vector<std::int32_t>{});
                 }},
        LoadCase{"the acting object's state is applied without listing it twice",
                 [](SceneStateChunk& c) {
                   // The acting object is named twice, in the header and as a state record of list
                   // 2. It has to end up in the list once, while the record's x of 77 still
                   // reaches it.
                   c.header[1] = kA;
                   c.object_states[0] = {state_with(kA, [](FieldBytes& r) { r.set(28, 4, 77); })};
                 },
                 {},
                 [](SceneStateProbe& p) {
                   EXPECT_EQ(p.ids(LocationList::placed), std::vector<std::int32_t>{kA});
                   EXPECT_EQ(rds32(p.loaded(kA) + kObjectX), 77);
                   EXPECT_EQ(rd32(L + kLocationActorRecord), p.loaded(kA));
                 }},
        LoadCase{"a carried object goes to the panel once, 0x7002 never",
                 [](SceneStateChunk& c) {
                   // Each pair is a list number and an id. The repeated kCarried is dropped as a
                   // duplicate, while 0x7002 stays in the list without reaching the panel.
                   c.scene_lists = {{3, kCarried}, {3, kNoPanelItem}, {3, kCarried}};
                 },
                 {},
                 [](SceneStateProbe& p) {
                   EXPECT_EQ(p.ids(LocationList::carried),
                             (std::vector<std::int32_t>{kCarried, kNoPanelItem}));
                   EXPECT_EQ(p.panel_items(), std::vector<std::int32_t>{kCarried});
                   EXPECT_EQ(rds32(p.loaded(kCarried) + kObjectY), -1);
                 }},
        LoadCase{"a global object loads while no location is entered and is stamped 255",
                 [](SceneStateChunk& c) { c.scene_lists = {{0, kGlobal}, {0, kGlobal}}; },
                 [](SceneStateProbe& p) {
                   // The fake still has to return the object's address for the load to go on; on
                   // the way it notes which location number is in place during the call.
                   p.fake(GameFn::object_load, [&p](const RecordedCall& call) {
                     p.load_number_seen = rd32(L + kLocationNumber);
                     return p.object(static_cast<std::int32_t>(call.arguments[0]));
                   });
                 },
                 [](SceneStateProbe& p) {
                   EXPECT_EQ(p.load_number_seen, 0xFFFFFFFFu);
                   // The -1 seen during the call is temporary: the chunk's location number is back
                   // once loading ends.
                   EXPECT_EQ(rds32(L + kLocationNumber), kSavedLocation);
                   EXPECT_EQ(p.ids(LocationList::global), std::vector<std::int32_t>{kGlobal});
                   EXPECT_EQ(rd8(p.loaded(kGlobal) + kObjectScene), 255);
                 }},
        LoadCase{"ids under lists 1, 2, 12 and 17 change no list",
                 [](SceneStateChunk& c) {
                   // Lists 1, 2 and 12 travel as full state records, so ids given for them in this
                   // section are ignored. 17 is the number of the end entry, and its id is ignored
                   // too.
                   c.scene_lists = {{1, kA}, {2, kB}, {12, kC}};
                   c.end_id = kTimed;
                 },
                 {},
                 [](SceneStateProbe& p) {
                   for (std::uint32_t i = 0; i < kLocationObjectListCount; ++i)
                     EXPECT_EQ(p.ids(static_cast<LocationList>(i)), std::vector<std::int32_t>{}) << i;
                 }},
        LoadCase{"an empty list 2 places and redraws nothing, and no text runs",
                 [](SceneStateChunk&) {}, {},
                 [](SceneStateProbe& p) {
                   EXPECT_TRUE(p.calls_of(GameFn::location_place_object).empty());
                   EXPECT_TRUE(p.calls_of(GameFn::redraw_location_screen).empty());
                   EXPECT_TRUE(p.calls_of(GameFn::dialogue_run).empty());
                   EXPECT_EQ(rd32(L + kLocationConversationTexts), 0u);
                 }},
        LoadCase{"a sequence that has ended gets no animation step",
                 [](SceneStateChunk& c) { c.object_states[1] = {waiting_with_sprite(9)}; },
                 [](SceneStateProbe& p) {
                   // Flag 0x04 marks a sequence at its end, which leaves nothing to step through.
                   p.fake(
                       GameFn::sprite_get_flags, [](const RecordedCall&) { return 0x04u; });
                 },
                 [](SceneStateProbe& p) {
                   EXPECT_EQ(p.calls_of(GameFn::sprite_animate).size(), 0u);
                   EXPECT_EQ(p.calls_of(GameFn::sprite_hide).size(), 1u);
                   EXPECT_EQ(rds32(p.loaded(kC) + kObjectSpriteState), 1);
                 }},
        LoadCase{"a sequence that never ends gets twenty steps",
                 [](SceneStateChunk& c) { c.object_states[1] = {waiting_with_sprite(9)}; },
                 {},
                 [](SceneStateProbe& p) {
                   // No fake reports the ended flag here, so the stepping stops at its limit of 20
                   // instead of going on forever. The sequence passed is the 2 from offset 24.
                   EXPECT_EQ(p.calls_of(GameFn::sprite_animate).size(), 20u);
                   EXPECT_EQ(p.calls_of(GameFn::sprite_set_sequence).at(0).arguments[1], 2u);
                 }},
        LoadCase{"a waiting object whose sprite number names no file gets no sprite",
                 [](SceneStateChunk& c) { c.object_states[1] = {waiting_with_sprite(9)}; },
                 [](SceneStateProbe& p) {
                   // Without a file name the sprite word has to stay 0, and there is then nothing
                   // to hide either.
                   p.fake(GameFn::sprite_file_name, [](const RecordedCall&) { return 0u; });
                 },
                 [](SceneStateProbe& p) {
                   EXPECT_EQ(rd32(p.loaded(kC) + kObjectSprite), 0u);
                   EXPECT_TRUE(p.calls_of(GameFn::sprite_create).empty());
                   EXPECT_TRUE(p.calls_of(GameFn::sprite_hide).empty());
                 }},
        LoadCase{"a waiting object moved into the shown scene stands there and shows",
                 [](SceneStateChunk& c) { c.object_states[1] = {waiting_with_sprite(kSavedScene)}; },
                 [](SceneStateProbe& p) {
                   p.fake(
                       GameFn::object_ext8_value,
                       [](const RecordedCall&) { return static_cast<std::uint32_t>(kSavedScene); });
                 },
                 [](SceneStateProbe& p) {
                   const std::uint32_t sprite = rd32(p.loaded(kC) + kObjectSprite);
                   ASSERT_NE(sprite, 0u);
                   const std::vector<std::uint32_t> layer =
                       p.calls_of(GameFn::control_set_layer).at(0).arguments;
                   EXPECT_EQ(layer.at(0), sprite);
                   // The layer is the negated y: the record's 200 at offset 32 gives -200.
                   EXPECT_EQ(static_cast<std::int32_t>(layer.at(1)), -200);
                   EXPECT_EQ(p.calls_of(GameFn::sprite_show).size(), 1u);
                   EXPECT_EQ(p.calls_of(GameFn::scene_update).size(), 1u);
                   EXPECT_TRUE(p.calls_of(GameFn::sprite_hide).empty());
                 }},
        LoadCase{"a saved remainder is due that long after loading",
                 [](SceneStateChunk& c) {
                   c.object_states[2] = {state_with(kD, [](FieldBytes& r) { r.set(224, 4, 500); })};
                 },
                 {},
                 [](SceneStateProbe& p) {
                   // The word at offset 224 is time left rather than a due time, so it is added to
                   // the clock as it stands after loading.
                   EXPECT_EQ(rd32(p.loaded(kD) + kObjectTime), game_clock() + 500);
                 }}));

// ---- Damaged chunks

// A chunk with something in every section of its own.
SceneStateChunk rich_chunk() {
  SceneStateChunk chunk;
  chunk.header[1] = kA;
  // The groups belong to lists 2, 1 and 12 in that order, and each is closed by an end record,
  // which makes 4 + 3 = 7 records. WrongWordsAreRefused builds its offsets on this count and on
  // the four id pairs below, so a change here has to be carried over there.
  chunk.object_states = {{{object_state_record(kA), object_state_record(kB)},
                          {object_state_record(kC)},
                          {object_state_record(kD)}}};
  chunk.scene_lists = {{0, kGlobal}, {3, kCarried}, {6, kFollower}, {13, kTimed}};
  chunk.texts = {"first", ""};
  return chunk;
}

class SceneStateDamaged : public SceneStateLoad {
 protected:
  // The load fails without a read past the chunk's end.
  void expect_refused(const std::string& file, std::int32_t size, const std::string& why) {
    const ChunkRead read = load_chunk(file, size);
    EXPECT_EQ(read.result, -1) << why;
    // A negative size gives a limit of 0, meaning that no byte may be read.
    EXPECT_LE(read.position, std::max(size, 0)) << why;
  }
};

TEST_F(SceneStateDamaged, TheChunkCutInsideAnySectionIsRefused) {
  const std::string whole = chunk_text(rich_chunk().bytes());
  // Every few bytes, and around each word of the sections' starts (a size
  // of 0 would ask for a save).
  std::set<std::size_t> cuts;
  // 29 divides neither the 4-byte words nor the 228-byte records, so the cuts land at varying
  // places inside them.
  for (std::size_t cut = 1; cut < whole.size(); cut += 29) cuts.insert(cut);
  for (const char* tag : {"\x01\x01\x01\x01", "\x10\x10\x10\x10", "\x40\x40\x40\x40",
                          "\x04\x04\x04\x04", "\x02\x02\x02\x02", "\x20\x20\x20\x20",
                          "\x30\x30\x30\x30", "\x03\x03\x03\x03"}) {
    // The cuts from at + 1 to at + 5 fall inside the tag, right behind it and one byte into what
    // follows. The tags hold no zero byte, which would shorten the C string searched for.
    const std::size_t at = whole.find(tag);
    ASSERT_NE(at, std::string::npos);
    for (std::size_t cut = at + 1; cut <= at + 5; ++cut) cuts.insert(cut);
  }
  // These lengths leave the closing word of the texts incomplete or missing. The full length is
  // left out, since that chunk would load.
  for (std::size_t cut = whole.size() - 5; cut < whole.size(); ++cut) cuts.insert(cut);
  for (const std::size_t cut : cuts)
    expect_refused(whole.substr(0, cut), static_cast<std::int32_t>(cut),
                   "cut at " + std::to_string(cut));
}

TEST_F(SceneStateDamaged, WrongWordsAreRefused) {
  const SceneStateChunk good = rich_chunk();
  // With a 12-byte pool section and a 16-byte pending section, the states start at 12 + 45 + 16 =
  // 73 and the lists at 73 + 4 + 7 * 228 = 1673. Four id pairs, the end pair and the 42-byte
  // trailer put the events at 1759.
  const std::size_t header = good.pool.size();
  const std::size_t states = header + 45 + good.pending.size();
  const std::size_t lists = states + 4 + 7 * 228;
  const std::size_t events = lists + 4 + 8 * 5 + 42;
  const std::size_t texts = events + good.events.size();
  struct Damage {
    const char* name;
    std::size_t offset;
    std::uint32_t word;
  };
  // The wrong tags are tags of other sections, so recognising a word as some tag is not enough.
  // Among the lengths, 0 is below the 1 of an empty text, a megabyte runs past the end, and 2^31
  // is negative as a signed word.
  const Damage damages[] = {
      {"the pool section's tag", 0, 0x02020202},
      {"the header's tag", header, 0x01010101},
      {"a pool kind of 3", 8, 3},
      {"a pending count of 2^31", header + 45 + 4, 0x80000000u},
      {"the object states' tag", states, 0x20202020},
      {"the scene lists' tag", lists, 0x02020202},
      {"the event sections' tag", events, 0x03030303},
      {"a text length of 0", texts, 0},
      {"a text length of a megabyte", texts, 1u << 20},
      {"a text length of 2^31", texts, 0x80000000u},
  };
  for (const Damage& damage : damages) {
    std::string file = chunk_text(good.bytes());
    file.replace(damage.offset, 4, chunk_word(damage.word));
    // A patch that happened to change nothing would leave a good chunk, so this stops the test
    // before the refusal is judged.
    ASSERT_NE(file, chunk_text(good.bytes())) << damage.name;
    expect_refused(file, static_cast<std::int32_t>(file.size()), damage.name);
  }
}

TEST_F(SceneStateDamaged, APendingCountOfMinusOneReadsAsNoRecords) {
  SceneStateChunk chunk;
  // The count follows the section's 4-byte tag. Unlike the 2^31 in the table above, -1 is accepted
  // and the rest of the chunk is read.
  std::copy_n(chunk_word(0xFFFFFFFF).begin(), 4, chunk.pending.begin() + 4);
  const Bytes bytes = chunk.bytes();
  EXPECT_EQ(load_chunk(chunk_text(bytes)).result, 1);
}

TEST_F(SceneStateDamaged, AChunkNotReadToItsEndOrOfANegativeSizeIsRefused) {
  const std::string whole = chunk_text(rich_chunk().bytes());
  // The chunk is well formed up to the extra byte; it is refused because reading ends one byte
  // short of the given size.
  expect_refused(whole + "x", static_cast<std::int32_t>(whole.size() + 1), "a byte more");
  // A negative size is refused before the first read, hence the position of 0.
  const ChunkRead negative = load_chunk(whole, -4);
  EXPECT_EQ(negative.result, -1);
  EXPECT_EQ(negative.position, 0);
}

}  // namespace
