// The object world's chunk is checked whole before the running scene
// changes: a chunk saved from one scene, damaged in each of its sections, is
// refused over another running scene, in the checking pass of a load and
// when read alone, and that scene stays exactly as it was; the undamaged
// chunk passes the check, then loads and saves again to the same bytes.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/location_screen_state.h"
#include "game/records/game_clock.h"
#include "game/scripts/event_list.h"
#include "game/records/event_records.h"
#include "game/shell/node_pool.h"
#include "game/shell/saved_game_check.h"
#include "game/location_objects/location_lists.h"
#include "game/records/object_records.h"
#include "game/location_objects/pending_actions.h"
#include "game/location_objects/pool_records.h"
#include "game/location_objects/record_pool.h"
#include "game/location_objects/saved_pending_actions.h"
#include "game/location_objects/scene_state_chunk.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/scene_state_bytes.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"
#include "tests/game/location_objects/scene_state_test.h"
#include "tests/support/guest_machine_test.h"

namespace {

constexpr std::int32_t kPlacedFirst = saved_object_id(0x20), kPlacedSecond = saved_object_id(0x21),
                       kWaitingOne = saved_object_id(0x22), kInEveryScene = saved_object_id(0x23),
                       kPocketed = saved_object_id(0x24), kFollowingOne = saved_object_id(0x25),
                       kEverywhere = saved_object_id(0x26);

// What a test can see of the running game: a save of it, the location
// record, the objects loaded, every live heap block with its bytes, and the
// words beside them.
struct RunningGame {
  std::string save;
  Bytes location;
  std::map<std::int32_t, Bytes> objects;
  std::map<std::uint32_t, Bytes> heap;
  std::vector<std::uint32_t> words;
  friend bool operator==(const RunningGame&, const RunningGame&) = default;
};

// Where each section of the chunk starts.
struct ChunkLayout {
  std::size_t pool, header, pending, states, lists, trailer, events, texts, end;
};

std::string with_word(std::string chunk, std::size_t at, std::uint32_t word) {
  chunk.replace(at, 4, chunk_word(word));
  return chunk;
}

// The chunk with the link words of its pool records cleared: they hold
// where the next record lay in the memory of the run that saved.
std::string without_pool_links(std::string chunk) {
  for (std::size_t at = 8;;) {
    std::int32_t kind = 0;  // little-endian, as the host
    std::memcpy(&kind, chunk.data() + at, 4);
    if (kind == -1) return chunk;
    chunk.replace(at + 4 + kPoolRecordNext, 4, std::string(4, '\0'));
    at += 4 + pool_kind_info(kind)->bytes;
  }
}

class SceneStateCheck : public SceneStateTest {
 protected:
  void SetUp() override {
    SceneStateTest::SetUp();
    // Setting a scene up frees the texts recorded in the one before; a load
    // starts the event list afresh.
    fake(GameFn::location_setup_scene, [](const RecordedCall&) {
      const std::uint32_t texts = L + kLocationConversationTexts;
      game_call<GameFn::list_destroy>(rd32(texts), guest_address_of(GameFn::mem_free));
      wr32(texts, 0);
      return 0u;
    });
    fake(GameFn::events_free, [](const RecordedCall&) {
      events_free();
      return 0u;
    });
  }

  std::uint32_t pending_action(std::uint32_t list, std::uint32_t object, std::int32_t x) {
    const std::uint32_t action = game_call<GameFn::mem_alloc>(kSavedPendingRecordBytes, 0u, 0u, 0u);
    guest_zero_range(action, kSavedPendingRecordBytes);
    wr8(action, 1);
    wr32(action + 4, object);
    wr32(action + 16, static_cast<std::uint32_t>(x));
    wr32(list, game_call<GameFn::list_append>(rd32(list), action));
    return action;
  }

  // A created record of kind 0 whose body, `extra` bytes longer than a
  // body, names no routine.
  static void created_event(std::uint32_t id, std::uint32_t extra) {
    const std::uint32_t data = kEventBodyBytes + extra;
    const std::uint32_t record = game_call<GameFn::event_create>(0u, data);
    wr32(record, id);
    for (std::uint32_t i = 0; i < data; ++i) wr8(record + 24 + i, static_cast<std::uint8_t>(id + i));
    wr32(record + 24 + kEventBodyRoutine, 0);
  }

  // The scene that is saved: something in every section, one pending
  // action per list (a load turns longer lists round).
  void build_saved_scene() {
    wr32(kGameClock, 10000);
    set_list(LocationList::placed, {kPlacedFirst, kPlacedSecond});
    set_list(LocationList::waiting, {kWaitingOne});
    set_list(LocationList::every_scene, {kInEveryScene});
    set_list(LocationList::carried, {kPocketed});
    set_list(LocationList::accompanying, {kFollowingOne});
    set_list(LocationList::global, {kEverywhere});
    for (const std::int32_t id : {kPlacedFirst, kPlacedSecond, kWaitingOne, kInEveryScene}) {
      const std::uint32_t o = object(id);
      wr32(o + kObjectX, 100 + static_cast<std::uint32_t>(id & 0xFF));
      wr32(o + kObjectY, 200);
      wr8(o + kObjectScene, kSavedScene);
      poke_text(o + kObjectName, "renamed");
      wr32(o + kObjectTime, 10500);
    }
    wr32(L + kLocationActor, static_cast<std::uint32_t>(kPlacedFirst));
    wr32(L + kLocationObject188, object(kWaitingOne));
    wr32(L + kLocationValue196, 196);
    for (const PoolKind kind : {PoolKind::short_save, PoolKind::full_save, PoolKind::ext8}) {
      const std::uint32_t record = new_pool_record(kInEveryScene, kind, 0);
      for (std::uint32_t i = 16; i < pool_kind_info(static_cast<std::int32_t>(kind))->bytes; ++i)
        wr8(record + i, static_cast<std::uint8_t>(i));
    }
    pending_action(kArrivalActions, object(kPlacedSecond), 1);
    pending_action(kDeferredActions, 0, 9);
    created_event(0x60FFFF, 6);
    record_text("first");
    record_text("second");
  }

  // Another scene, later: other lists, objects, pool, actions, events,
  // texts and clock.
  void build_running_scene() {
    scene_lists_clear_by_hand();
    unload_all();
    for (std::uint32_t i = 0; i < kLocationObjectListCount; ++i)
      set_list(static_cast<LocationList>(i), {saved_object_id(0x40 + static_cast<std::int32_t>(i))});
    wr32(L + kLocationNumber, 9);
    wr32(L + kLocationScene, 1);
    wr32(L + kLocationActor, static_cast<std::uint32_t>(saved_object_id(0x40)));
    wr32(L + kLocationObject188, 0);
    game_call<GameFn::object_pools_free>();
    new_pool_record(kPlacedFirst, PoolKind::short_save, 0);
    pending_action(kArrivalActions, object(saved_object_id(0x42)), 7);
    created_event(0x60FFFF, 11);
    record_text("running");
    wr32(kGameClock, 50000);
    kLocationPlayerCharacter.set(saved_object_id(0x40));
  }

  // The lists, pending actions, events and texts of the saved scene go, as
  // playing on would drop them.
  static void scene_lists_clear_by_hand() {
    for (std::uint32_t i = 0; i < kLocationObjectListCount; ++i) {
      game_call<GameFn::list_destroy>(location_list_head(static_cast<LocationList>(i)), 0u);
      set_location_list_head(static_cast<LocationList>(i), 0);
    }
    for (const std::uint32_t list : {kArrivalActions, kDeferredActions}) {
      game_call<GameFn::list_destroy>(rd32(list), guest_address_of(GameFn::mem_free));
      wr32(list, 0);
    }
    events_free();
    const std::uint32_t texts = L + kLocationConversationTexts;
    game_call<GameFn::list_destroy>(rd32(texts), guest_address_of(GameFn::mem_free));
    wr32(texts, 0);
  }

  // Where the sections of the saved scene's chunk start.
  ChunkLayout layout_of(const std::string& chunk) const {
    ChunkLayout at{};
    std::size_t pool = 12;
    for (std::uint32_t record = rd32(kPoolRecords); record != 0;
         record = rd32(record + kPoolRecordNext))
      pool += 4 + pool_kind_info(rds32(record + kPoolRecordKind))->bytes;
    at.header = pool;
    at.pending = at.header + 45;
    at.states = at.pending + 16 + 2 * kSavedPendingRecordBytes;
    at.lists = at.states + 4 + (4 + 3) * kObjectStateBytes;
    at.trailer = at.lists + 4 + 8 * (3 + 1);
    at.events = at.trailer + 42;
    at.texts = at.events + 24 + 24 + kEventBodyBytes + 6;
    at.end = chunk.size();
    EXPECT_EQ(at.texts + 4 + 6 + 4 + 7 + 4, at.end) << "the layout of the saved scene";
    return at;
  }

  RunningGame running_game() {
    RunningGame game;
    game.location = peek_bytes(L, kLocationRecordBytes);
    for (const std::int32_t id : loaded_ids()) game.objects[id] = peek_bytes(loaded(id), kObjectRecordBytes);
    for (const HeapBlock& block : live_heap_blocks())
      game.heap[block.address] = peek_bytes(block.address, block.size);
    game.words = {rd32(kGameClock), static_cast<std::uint32_t>(kLocationPlayerCharacter.get()),
                  rd32(kPoolRecords), rd32(kArrivalActions), rd32(kDeferredActions),
                  kEventList.get(), rd32(kCurrentLocation)};
    game.save = save_chunk();
    return game;
  }

  // The chunk is refused, in the checking pass and read alone, with the
  // running game as it was and no neighbour asked for anything.
  void expect_refused(const std::string& file, std::int32_t size, const std::string& why) {
    SCOPED_TRACE(why);
    const RunningGame before = running_game();
    for (const bool checking : {true, false}) {
      neighbours_.clear();
      g_service_fakes.fatals.clear();
      ChunkRead read{};
      if (checking) {
        const SavedGameCheckingPass pass;
        read = load_chunk(file, size);
      } else {
        read = load_chunk(file, size);
      }
      EXPECT_EQ(read.result, -1) << (checking ? "checking" : "applying");
      EXPECT_LE(read.position, size);
      EXPECT_TRUE(g_service_fakes.fatals.empty());
      EXPECT_EQ(neighbours_.calls(), std::vector<RecordedCall>{});
      EXPECT_TRUE(running_game() == before) << (checking ? "checking" : "applying");
    }
  }
};

TEST_F(SceneStateCheck, ASoundChunkPassesTheCheckUnchangedThenLoadsAndSavesAgainTheSame) {
  build_saved_scene();
  const std::string chunk = save_chunk();
  build_running_scene();
  const RunningGame before = running_game();
  ASSERT_NE(before.save, chunk);
  neighbours_.clear();
  {
    const SavedGameCheckingPass checking;
    const ChunkRead read = load_chunk(chunk);
    EXPECT_EQ(read.result, 1);
    EXPECT_EQ(read.position, static_cast<std::int32_t>(chunk.size()));
  }
  EXPECT_EQ(neighbours_.calls(), std::vector<RecordedCall>{});
  EXPECT_TRUE(running_game() == before);

  const ChunkRead read = load_chunk(chunk);
  EXPECT_EQ(read.result, 1);
  EXPECT_EQ(read.position, static_cast<std::int32_t>(chunk.size()));
  EXPECT_EQ(without_pool_links(save_chunk()), without_pool_links(chunk));
  EXPECT_EQ(recorded_texts(), (std::vector<std::string>{"first", "second"}));
}

struct ChunkDamage {
  const char* name;
  std::function<std::string(const std::string&, const ChunkLayout&)> make;
  // The size handed to the serializer, when it is not the file's.
  std::function<std::int32_t(const std::string&)> size = {};
};

TEST_F(SceneStateCheck, ADamagedChunkIsRefusedWithTheRunningSceneAsItWas) {
  build_saved_scene();
  const std::string chunk = save_chunk();
  const ChunkLayout at = layout_of(chunk);
  build_running_scene();

  // A word put at, or a cut made at, an offset from a section's start.
  const auto word = [](std::size_t ChunkLayout::*section, std::ptrdiff_t offset, std::uint32_t value) {
    return [=](const std::string& c, const ChunkLayout& l) {
      return with_word(c, static_cast<std::size_t>(static_cast<std::ptrdiff_t>(l.*section) + offset),
                       value);
    };
  };
  const auto cut = [](std::size_t ChunkLayout::*section, std::ptrdiff_t offset) {
    return [=](const std::string& c, const ChunkLayout& l) {
      return c.substr(0, static_cast<std::size_t>(static_cast<std::ptrdiff_t>(l.*section) + offset));
    };
  };
  const std::vector<ChunkDamage> damages = {
      {"pool: wrong tag", word(&ChunkLayout::pool, 0, kLocationHeaderTag)},
      {"pool: cut inside a record", cut(&ChunkLayout::pool, 20)},
      {"pool: a kind of 3", word(&ChunkLayout::pool, 8, 3)},
      {"pool: a record whose header names another kind", word(&ChunkLayout::pool, 16, 2)},
      {"pool: no end mark", word(&ChunkLayout::header, -4, 1)},
      {"header: wrong tag", word(&ChunkLayout::header, 0, 0x01010101)},
      {"header: cut", cut(&ChunkLayout::header, 20)},
      {"pending: the deferred tag first", word(&ChunkLayout::pending, 0, 0x04040404)},
      {"pending: the arrival tag twice", word(&ChunkLayout::pending, 32, 0x40404040)},
      {"pending: a count of 5 where 1 is saved", word(&ChunkLayout::pending, 4, 5)},
      {"pending: a count of 0x7FFFFFFF", word(&ChunkLayout::pending, 4, 0x7FFFFFFF)},
      {"pending: a count of 0 where 1 is saved", word(&ChunkLayout::pending, 36, 0)},
      {"pending: cut inside a record", cut(&ChunkLayout::pending, 12)},
      {"object states: wrong tag", word(&ChunkLayout::states, 0, 0x20202020)},
      {"object states: cut inside a record", cut(&ChunkLayout::states, 100)},
      {"object states: a run without its end record", word(&ChunkLayout::lists, -std::ptrdiff_t{kObjectStateBytes}, 7)},
      {"scene lists: wrong tag", word(&ChunkLayout::lists, 0, 0x02020202)},
      {"scene lists: index 18", word(&ChunkLayout::lists, 4, 18)},
      {"scene lists: index 2^31", word(&ChunkLayout::lists, 4, 0x80000000)},
      {"scene lists: no end entry", word(&ChunkLayout::trailer, -8, 5)},
      {"scene lists: cut inside an entry", cut(&ChunkLayout::lists, 10)},
      {"trailer: cut", cut(&ChunkLayout::trailer, 20)},
      {"events: wrong first marker", word(&ChunkLayout::events, 0, 0x03030303)},
      {"events: a count of 5 where none is saved", word(&ChunkLayout::events, 4, 5)},
      {"events: a count of 2^31", word(&ChunkLayout::events, 4, 0x80000000)},
      {"events: wrong end marker of the changed records", word(&ChunkLayout::events, 8, 0x03030303)},
      {"events: wrong second marker", word(&ChunkLayout::events, 12, 0x30303030)},
      {"events: a length of 4 more", word(&ChunkLayout::events, 16, 30 + 4)},
      {"events: a length of 2^31", word(&ChunkLayout::events, 16, 0x80000000)},
      {"events: a created record of kind 5", word(&ChunkLayout::events, 20 + 8, 5)},
      {"events: wrong end marker of the created records", word(&ChunkLayout::texts, -4, 0x30303030)},
      {"events: cut inside a created record", cut(&ChunkLayout::events, 30)},
      {"texts: a length of 0", word(&ChunkLayout::texts, 0, 0)},
      {"texts: a length of 13", word(&ChunkLayout::texts, 0, 13)},
      {"texts: a length of 2^31", word(&ChunkLayout::texts, 0, 0x80000000)},
      {"texts: cut inside a text", cut(&ChunkLayout::texts, 6)},
      {"texts: no end marker", cut(&ChunkLayout::end, -4)},
      {"chunk: a byte behind its sections", [](const std::string& c, const ChunkLayout&) { return c + "x"; }},
      {"chunk: a length 4 short", [](const std::string& c, const ChunkLayout&) { return c; },
       [](const std::string& c) { return static_cast<std::int32_t>(c.size()) - 4; }},
  };
  for (const ChunkDamage& damage : damages) {
    const std::string file = damage.make(chunk, at);
    const auto size = damage.size ? damage.size(file) : static_cast<std::int32_t>(file.size());
    ASSERT_TRUE(file != chunk || size != static_cast<std::int32_t>(chunk.size())) << damage.name;
    expect_refused(file, size, damage.name);
  }
}

// Applying a scene resolves the objects it names, and resolving one whose
// description is not there ends the game: the check refuses the chunk
// instead. The last id that names an object needs its description as any
// other; an id past it, and -1, name none.
TEST_F(SceneStateCheck, AChunkNamingAnObjectWithoutItsDescriptionIsRefused) {
  constexpr std::int32_t kUndescribed = saved_object_id(0x30);
  constexpr std::int32_t kDescribed = saved_object_id(0x31);
  describe_only([](std::int32_t id) { return id != kUndescribed && id != kLastObjectId; });
  const auto naming = [](std::int32_t acting, std::int32_t trailer_object) {
    SceneStateChunk chunk;
    chunk.header[1] = acting;
    chunk.trailer = SceneStateChunk::trailer_naming(trailer_object);
    return chunk_text(chunk.bytes());
  };
  const struct {
    const char* what;
    std::int32_t acting, trailer_object;
    bool refused;
  } cases[] = {
      {"the trailer's object", -1, kUndescribed, true},
      {"the trailer's object at the last id", -1, kLastObjectId, true},
      {"the acting object", kUndescribed, -1, true},
      {"described objects", kDescribed, kDescribed, false},
      {"ids past the last", kLastObjectId + 1, kLastObjectId + 1, false},
  };
  for (const auto& c : cases) {
    const std::string file = naming(c.acting, c.trailer_object);
    if (c.refused) {
      expect_refused(file, static_cast<std::int32_t>(file.size()), c.what);
    } else {
      EXPECT_EQ(load_chunk(file).result, 1) << c.what;
      EXPECT_TRUE(g_service_fakes.fatals.empty()) << c.what;
    }
  }
}

TEST_F(SceneStateCheck, ARecordedTextHoldsAtLeastItsNul) {
  SceneStateChunk chunk;
  const Bytes sound = chunk.bytes();
  const std::size_t texts = sound.size() - 4;
  const std::string before = chunk_text(Bytes(sound.begin(), sound.begin() + texts));
  expect_refused(before + chunk_word(0) + chunk_word(0xFFFFFFFF),
                 static_cast<std::int32_t>(texts + 8), "a text of no bytes");
  const std::string one = before + chunk_word(1) + std::string(1, '\0') + chunk_word(0xFFFFFFFF);
  EXPECT_EQ(load_chunk(one).result, 1);
  EXPECT_EQ(recorded_texts(), std::vector<std::string>{""});
}

}  // namespace
