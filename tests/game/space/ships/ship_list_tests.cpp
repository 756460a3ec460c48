/*
 * Checks how the space location's ship list and scene list are set up, replaced and freed, and
 * what the debug listing prints. The location loader is faked to return a scene list prepared by
 * the test, while allocations and frees are recorded by the shell heap fakes, so a test can
 * compare blocks, order and sizes. Both lists hang from global pointers, which each test sets
 * before its call and reads back afterwards. A last test checks that the ships' routines are
 * bound.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/space/scene/space_scene_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/ships/ship_test.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

// The two ways setup can end the game: no memory for the ship list, and a location that loads
// without scenes.
constexpr AssertionFailure kNoShipList = {0x4FCE8D, 0x4FCE7E, 0x4FCEA6, 0x4FCE91, 1260, 0x4FCECA};
constexpr AssertionFailure kNoScenes = {0x4FCF07, 0x4FCED9, 0x4FCF20, 0x4FCF0B, 1271, 0x4FCF44};
constexpr std::uint32_t kSpaceLocation = 16;

class ShipListTest : public ShipTest {
 protected:
  void SetUp() override {
    ShipTest::SetUp();
    // The fake reads the member when it is called, so a test may choose the scenes after SetUp has
    // run.
    fake_neighbour(GameFn::location_load, [this](const RecordedCall&) { return next_scenes_; });
  }

  // A scene list of `count` records, each a block of the heap.
  std::vector<std::uint32_t> make_scenes(std::uint32_t count) {
    std::vector<std::uint32_t> records;
    std::uint32_t head = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
      // The sizes differ, 48, 52, 56 and so on, so the records are not interchangeable blocks of
      // one size.
      records.push_back(allocate(48 + 4 * i));
      head = game_call<GameFn::list_append>(head, records.back());
    }
    // Overwritten by each call, so a test that needs two lists must store the first head before
    // making the second. A count of 0 leaves it 0.
    scenes_head_ = head;
    return records;
  }
  static std::vector<std::uint32_t> freed_blocks() {
    std::vector<std::uint32_t> blocks;
    for (const FreeCall& free : g_shell_fakes.frees) blocks.push_back(free.block);
    return blocks;
  }
  static std::vector<std::uint32_t> list_words(const ShipList& list) {
    std::vector<std::uint32_t> words;
    for (std::uint32_t offset = 0; offset < ShipList::kBytes; offset += 4)
      words.push_back(rd32(list.address() + offset));
    return words;
  }

  std::uint32_t next_scenes_ = 0;
  std::uint32_t scenes_head_ = 0;
};

TEST_F(ShipListTest, SetupReplacesTheListAndFreesTheOldScenesRecordByRecord) {
  add_ship({.kind = kPlayerShipKind});
  const ShipList old = ship_list();
  old.start_object().set(0x1234);
  const std::vector<std::uint32_t> old_scenes = make_scenes(3);
  // The old scenes go into the global here, before the next make_scenes replaces scenes_head_ with
  // the list that the loader will return.
  kSpaceSceneList.set(scenes_head_);
  make_scenes(2);
  next_scenes_ = scenes_head_;
  // Drops the allocations made while preparing the test, so that the only one left to compare is
  // the new ship list's.
  g_shell_fakes.allocs.clear();

  game_call_address(guest_address_of(GameFn::space_location_setup));

  // Setup frees the old ship list first and then the scenes from head to tail: four frees for one
  // list and three scenes.
  std::vector<std::uint32_t> expected_frees = {old.address()};
  expected_frees.insert(expected_frees.end(), old_scenes.begin(), old_scenes.end());
  EXPECT_EQ(freed_blocks(), expected_frees);
  EXPECT_EQ(g_shell_fakes.frees.front(), (FreeCall{old.address(), 0x4FCE4D, 1257}));
  EXPECT_EQ(g_shell_fakes.allocs, (std::vector<AllocCall>{{64, 0x4FCE77, 0x4FCE62, 1259}}));
  ASSERT_EQ(calls_of(GameFn::location_load).size(), 1u);
  EXPECT_EQ(calls_of(GameFn::location_load)[0].arguments[0], kSpaceLocation);

  const ShipList list = ship_list();
  EXPECT_NE(list.address(), old.address());
  // The 64 bytes allocated are 16 words. All must be zero but the last, so a block that is not
  // cleared fails here.
  std::vector<std::uint32_t> start(16, 0);
  start[15] = 0xFFFFFFFF;
  EXPECT_EQ(list_words(list), start) << "no ship, no object, special index -1";
  EXPECT_EQ(kSpaceSceneList.get(), next_scenes_);
}

TEST_F(ShipListTest, SetupOnAFreshVisitFreesNothing) {
  kShipListPointer.set(0);
  make_scenes(1);
  next_scenes_ = scenes_head_;
  game_call<GameFn::space_location_setup>();
  EXPECT_TRUE(g_shell_fakes.frees.empty());
  EXPECT_NE(ship_list().address(), 0u);
  EXPECT_EQ(kSpaceSceneList.get(), next_scenes_);
}

TEST_F(ShipListTest, SetupEndsTheGameWithoutAListOrWithoutScenes) {
  make_scenes(1);
  const std::uint32_t some_scenes = scenes_head_;
  struct FailureCase {
    const char* name;
    bool list_fails;
    std::uint32_t scenes;
    AssertionFailure failure;
  };
  const FailureCase cases[] = {
      {"no ship list", true, some_scenes, kNoShipList},
      {"a space location of no scene", false, 0, kNoScenes},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    kShipListPointer.set(0);
    kSpaceSceneList.set(0);
    next_scenes_ = c.scenes;
    arm_assertion(c.failure);
    // Each case starts with empty records, so the assertion checked below can only come from this
    // case's call.
    g_service_fakes = {};
    g_shell_fakes.alloc_fails = c.list_fails;
    expect_game_end([] { game_call<GameFn::space_location_setup>(); });
    // Switched off again at once, since later allocations would fail as well.
    g_shell_fakes.alloc_fails = false;
    expect_assertion(c.failure);
    // Checked in both directions: a failed allocation leaves the pointer at 0, while in the case
    // without scenes the new list is already stored when the game ends.
    EXPECT_EQ(kShipListPointer.get() == 0, c.list_fails);
    EXPECT_EQ(kSpaceSceneList.get(), 0u);
  }
}

// Walks the four combinations. With just one of the lists present the routine must do nothing at
// all, not even free the one that exists.
TEST_F(ShipListTest, FreeTakesBothListsOnlyWhenBothExist) {
  for (const bool with_list : {false, true}) {
    for (const bool with_scenes : {false, true}) {
      SCOPED_TRACE(testing::Message() << "list " << with_list << ", scenes " << with_scenes);
      const std::uint32_t list = with_list ? allocate(ShipList::kBytes) : 0;
      const std::vector<std::uint32_t> scenes = make_scenes(with_scenes ? 2 : 0);
      kShipListPointer.set(list);
      kSpaceSceneList.set(scenes_head_);
      // A marker that shows whether the routine got as far as clearing the letter.
      kExtraShipLetter.set('q');
      g_shell_fakes.frees.clear();

      game_call<GameFn::space_location_free>();

      if (with_list && with_scenes) {
        // Here the scenes go first and the ship list last, the reverse of the order in setup.
        std::vector<std::uint32_t> expected = scenes;
        expected.push_back(list);
        EXPECT_EQ(freed_blocks(), expected);
        EXPECT_EQ(g_shell_fakes.frees.back(), (FreeCall{list, 0x4FCF72, 1291}));
        EXPECT_EQ(kShipListPointer.get(), 0u);
        EXPECT_EQ(kSpaceSceneList.get(), 0u);
        EXPECT_EQ(kExtraShipLetter.get(), 0);
      } else {
        EXPECT_TRUE(g_shell_fakes.frees.empty());
        EXPECT_EQ(kShipListPointer.get(), list);
        EXPECT_EQ(kSpaceSceneList.get(), scenes_head_);
        EXPECT_EQ(kExtraShipLetter.get(), 'q');
      }
    }
  }
}

TEST_F(ShipListTest, TheListingNamesEveryShipByKindAndBaseName) {
  // The prints are recorded as words, the format's address followed by its arguments, so the texts
  // are compared by address and not as formatted output.
  poke_text(0x4FD130, "%d %d %s");
  poke_text(0x4FD106, "%d");
  const std::uint32_t hunter = guest_text("HUNTER");
  const std::uint32_t player = guest_text("PLAYER");
  ship_kind_base_name(7).set(hunter);
  ship_kind_base_name(kPlayerShipKind).set(player);
  add_ship({.kind = kPlayerShipKind});
  add_ship({.kind = 7});

  game_call_address(guest_address_of(GameFn::space_debug_list_ships));

  // Two heading lines, the count 2, a column heading, then a row per ship: its number counted from
  // 1, its kind and the address of its kind's base name.
  EXPECT_EQ(g_service_fakes.prints,
            (std::vector<std::vector<std::uint32_t>>{{0x4FD0D7},
                                                     {0x4FD0EF},
                                                     {0x4FD106, 2},
                                                     {0x4FD119},
                                                     {0x4FD130, 1, kPlayerShipKind, player},
                                                     {0x4FD130, 2, 7, hunter}}));

  g_service_fakes = {};
  // Without a ship list not even the headings are printed.
  kShipListPointer.set(0);
  game_call<GameFn::space_debug_list_ships>();
  EXPECT_TRUE(g_service_fakes.prints.empty());
}

// Compares against an empty list of names, so a failure shows which routines are unbound.
TEST(SpaceShipBindings, EveryShipRoutineIsBound) {
  const GameFn functions[] = {
      GameFn::space_location_setup,        GameFn::space_location_free,
      GameFn::space_debug_list_ships,      GameFn::space_create_picture_object,
      GameFn::space_free_picture_object,   GameFn::ship_show_hit_effect,
      GameFn::ship_hit_effect_step,        GameFn::ship_load_hit_sprites,
      GameFn::ship_free_hit_sprites,       GameFn::ship_create,
      GameFn::space_store_ships_to_objects, GameFn::space_scale_model_vertices};
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

}  // namespace
