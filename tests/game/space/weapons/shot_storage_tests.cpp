// The shot table of a space screen and the projectile graphics of ships:
// made, cleared, cancelled per ship and freed.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/model_records.h"
#include "game/space/weapons/shot_table.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/weapons/weapon_test.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

// The tests follow the shot table from allocation to release, and a ship's projectile object,
// sprite file and sprite instance from creation to removal. Failures are provoked through the heap
// fake or through switches of the fixture, and the end of the game is caught so that the recorded
// message can be checked. The two halves meet when a ship is removed: its shots must leave the
// table before the graphics are freed. The model is shared between ships, so its users are counted
// separately from the blocks each ship owns.
constexpr AssertionFailure kNoShotTable = {0x4FBA1F, 0x4FBA05, 0x4FBA38, 0x4FBA23, 361, 0x4FBA5C};
constexpr AssertionFailure kNoProjectileModel = {0x4FBAB7, 0x4FBA9D, 0x4FBAD0,
                                                 0x4FBABB, 404,      0x4FBAF4};
constexpr AssertionFailure kNoSpriteFile = {0x4FBB5D, 0x4FBB3E, 0x4FBB76, 0x4FBB61, 423, 0x4FBB9A};
constexpr AssertionFailure kNoSpriteInstance = {0x4FBBE2, 0x4FBBC3, 0x4FBBFB,
                                                0x4FBBE6, 428,      0x4FBC1F};
constexpr std::uint32_t kShotTableBytes = 8800;
constexpr std::uint32_t kShotSpriteName = 0x00300000;

class ShotTable : public WeaponTest {};

TEST_F(ShotTable, ANewTableIsClearedEvenInAReusedBlockAndTheCountIsLeft) {
  // The allocator is made to hand out a block full of 0xCD, so the zeros found afterwards can come
  // only from space_shots_alloc itself. The count of 5 survives, which means that making a table
  // does not reset it.
  const std::uint32_t dirty = allocate(kShotTableBytes);
  poke_bytes(dirty, std::vector<std::uint8_t>(kShotTableBytes, 0xCD));
  fake_neighbour(GameFn::mem_alloc_3, dirty);
  kSpaceShotsInFlight.set(5);

  game_call<GameFn::space_shots_alloc>();

  EXPECT_EQ(kSpaceShotTable.get(), dirty);
  EXPECT_EQ(peek_bytes(dirty, kShotTableBytes), std::vector<std::uint8_t>(kShotTableBytes, 0));
  EXPECT_EQ(calls_of(GameFn::mem_alloc_3)[0].arguments[0], kShotTableBytes);
  EXPECT_EQ(in_flight(), 5);
}

TEST_F(ShotTable, ATableThatCannotBeHadEndsTheGame) {
  // Only a request of exactly the table's size fails, so other allocations still work. The hook
  // lives in a global and is taken out again before the checks.
  g_shell_fakes.alloc_fails_for = [](std::uint32_t bytes) { return bytes == kShotTableBytes; };
  arm_assertion(kNoShotTable);
  expect_game_end([] { game_call<GameFn::space_shots_alloc>(); });
  g_shell_fakes.alloc_fails_for = nullptr;
  expect_assertion(kNoShotTable);
  EXPECT_EQ(peek_bytes(0, 64), std::vector<std::uint8_t>(64, 0)) << "nothing cleared at 0";
}

TEST_F(ShotTable, FreeingGivesTheTableBackAndForgetsIt) {
  // Read before the call, because freeing sets the stored address to 0.
  const std::uint32_t table = kSpaceShotTable.get();
  game_call<GameFn::space_shots_free>();
  EXPECT_EQ(g_shell_fakes.releases, (std::vector<std::uint32_t>{table}));
  EXPECT_EQ(kSpaceShotTable.get(), 0u);
}

// The count is taken anew from the in-use bytes and not lowered by the number of shots cancelled.
// With five shots in the table and a wrong count of 40, cancelling for a ship that has none gives
// 5; subtracting would leave 40.
TEST_F(ShotTable, CancellingAShipsShotsEndsExactlyThemAndRecountsTheTable) {
  const ShipRecord first = armed_ship({.kind = 4});
  const ShipRecord second = armed_ship({.kind = 5});
  const ShipRecord idle = armed_ship({.kind = 6});
  struct Case {
    const char* name;
    ShipRecord cancelled;
    std::int32_t stale_count;
    std::vector<std::uint32_t> left_in_use;
  };
  const Case cases[] = {
      {"the first ship's shots", first, 0, {1, 98}},
      {"the second ship's shots", second, 0, {0, 2, 99}},
      {"a ship without shots, over a wrong count", idle, 40, {0, 1, 2, 98, 99}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_table();
    // The two ships' shots alternate at the start and lie far apart after that, up to index 99, so
    // the pass has to go on over free entries and cannot stop at the first gap.
    for (const std::uint32_t index : {0u, 2u, 99u}) place_shot(index, {.shooter = first});
    for (const std::uint32_t index : {1u, 98u}) place_shot(index, {.shooter = second});
    const SpaceShot cancelled = space_shot(0);
    // A stale count of 0 leaves the count as placing the shots made it.
    if (c.stale_count != 0) kSpaceShotsInFlight.set(c.stale_count);

    game_call<GameFn::space_shots_cancel_for_ship>(c.cancelled.address());

    std::vector<std::uint8_t> expected(SpaceShot::kTableEntries, 0);
    for (const std::uint32_t index : c.left_in_use) expected[index] = 1;
    EXPECT_EQ(in_use_bytes(), expected);
    EXPECT_EQ(in_flight(), static_cast<std::int32_t>(c.left_in_use.size()));
    EXPECT_EQ(cancelled.shooter().get(), first.address()) << "only the in-use byte changes";
    EXPECT_EQ(cancelled.kind().get(), 1);
  }
}

class ProjectileGraphics : public WeaponTest {
 protected:
  void SetUp() override {
    WeaponTest::SetUp();
    fake_graphics_loads();
  }

  // The real creation function runs over the faked loads, so the addresses found in the ship are
  // those that function stored.
  ShipRecord ship_with_graphics(std::uint8_t kind) {
    const ShipRecord ship = add_ship({.kind = kind, .flags = kShipHasSpriteSet});
    game_call<GameFn::ship_create_projectile_graphics>(ship.address(), kShotSpriteName);
    return ship;
  }
};

TEST_F(ProjectileGraphics, AShipGetsItsModelObjectSpriteFileAndRunningInstance) {
  const ShipRecord ship = ship_with_graphics(4);

  const Object3D object(ship.projectile_object().get());
  ASSERT_NE(object.address(), 0u);
  const std::uint32_t file = ship.sprite_file().get();
  const std::uint32_t instance = ship.sprite_instance().get();
  EXPECT_NE(file, 0u);
  EXPECT_NE(instance, 0u);
  // The level table is two entries in a row with the same model. The first serves up to a distance
  // of 256000; the second, with a limit of 0 and no draw flags, closes the list.
  const ModelListEntry near(object.lod_table().get());
  const ModelListEntry end(near.address() + ModelListEntry::kBytes);
  EXPECT_EQ(near.distance_limit().get(), 256000);
  EXPECT_EQ(near.draw_flags().get(), 768u);
  EXPECT_EQ(near.model().get(), kWeaponModel);
  EXPECT_EQ(end.distance_limit().get(), 0);
  EXPECT_EQ(end.draw_flags().get(), 0u);
  EXPECT_EQ(end.model().get(), kWeaponModel);
  EXPECT_EQ(object.position().get(), (Vec3fValue{0, 0, 0})) << "the rest starts zeroed";

  // The number beside each function is how many of its arguments are compared. The loaded file is
  // handed on to the decoding and to the instance, and the finished object and instance meet in
  // the sequence call.
  EXPECT_EQ(calls_taking({{GameFn::model_load, 1},
                          {GameFn::model_load_textured, 2},
                          {GameFn::space_load_sprite_file, 1},
                          {GameFn::space_decode_sprite_frames, 2},
                          {GameFn::sprite_instance_create, 3},
                          {GameFn::sprite_instance_set_sequence, 3}}),
            (std::vector<NeighbourCall>{
                {GameFn::model_load, {0x4FBA92}},
                {GameFn::model_load_textured, {kWeaponModel, 0x4FBB2B}},
                {GameFn::space_load_sprite_file, {kShotSpriteName}},
                {GameFn::space_decode_sprite_frames, {file, 0x4FBB36}},
                {GameFn::sprite_instance_create, {file, 0x4FBBB9, 0x4FBBB9}},
                {GameFn::sprite_instance_set_sequence, {object.address(), instance, 0x4FBC3E}},
            }));
}

TEST_F(ProjectileGraphics, EveryLoadThatFailsEndsTheGameWithItsMessage) {
  struct Case {
    const char* name;
    // Points to the fixture's switch for one load. The loop turns it off for its case and on again
    // at the end, so one load fails at a time.
    bool* fails;
    AssertionFailure failure;
  };
  const Case cases[] = {
      {"the model", &model_loads_, kNoProjectileModel},
      {"the sprite file", &sprite_file_loads_, kNoSpriteFile},
      {"the sprite instance", &instance_made_, kNoSpriteInstance},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    *c.fails = false;
    // Drops what the previous case recorded, so that the checks see only the failure of this one.
    g_service_fakes = {};
    clear_neighbour_calls();
    arm_assertion(c.failure);
    const ShipRecord ship = add_ship({.kind = 4});
    expect_game_end([&] {
      game_call<GameFn::ship_create_projectile_graphics>(ship.address(), kShotSpriteName);
    });
    expect_assertion(c.failure);
    // Setting the sequence needs both the object and the instance, so none of these failures may
    // get that far.
    EXPECT_TRUE(calls_of(GameFn::sprite_instance_set_sequence).empty());
    // Decoding lies between loading the file and making the instance: it must not happen when the
    // file fails, but has already happened when the instance does.
    if (c.fails == &sprite_file_loads_) {
      EXPECT_TRUE(calls_of(GameFn::space_decode_sprite_frames).empty());
    }
    *c.fails = true;
  }
}

TEST_F(ProjectileGraphics, AnObjectOrLevelBlockThatCannotBeHadEndsTheGameAsOutOfMemory) {
  // The sizes of the object and of its level table. Running out of memory here is reported as a
  // fatal error with code 0 and a text, not as an assertion like the failed loads.
  for (const std::uint32_t bytes : {124u, 104u}) {
    SCOPED_TRACE(bytes);
    g_service_fakes = {};
    const ShipRecord ship = add_ship({.kind = 4});
    g_shell_fakes.alloc_fails_for = [bytes](std::uint32_t size) { return size == bytes; };
    expect_game_end([&] {
      game_call<GameFn::ship_create_projectile_graphics>(ship.address(), kShotSpriteName);
    });
    g_shell_fakes.alloc_fails_for = nullptr;
    ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
    EXPECT_EQ(g_service_fakes.fatals[0].code, 0u);
    EXPECT_NE(g_service_fakes.fatal_messages[0].find("Out of memory"), std::string::npos);
    EXPECT_EQ(peek_bytes(0, 124), std::vector<std::uint8_t>(124, 0)) << "nothing written at 0";
  }
}

TEST_F(ProjectileGraphics, RemovingAShipEndsItsShotsFirstAndKeepsTheSharedModelUntilTheLast) {
  const ShipRecord first = ship_with_graphics(4);
  const ShipRecord last = ship_with_graphics(4);
  const ShipRecord other = ship_with_graphics(5);
  for (const std::uint32_t index : {3u, 7u}) place_shot(index, {.shooter = first});
  place_shot(5, {.shooter = other});
  // Each creation adds a user, so the two ships of kind 4 count as two.
  ASSERT_EQ(model_users_, 3);
  // These are read before the removal, which clears the ship's fields and frees the object through
  // which the level table is found.
  const std::uint32_t first_object = first.projectile_object().get();
  const std::uint32_t first_levels = Object3D(first_object).lod_table().get();
  const std::uint32_t first_file = first.sprite_file().get();
  const std::uint32_t first_instance = first.sprite_instance().get();
  // The check runs again when the last ship is removed. That ship has no shots, so the single shot
  // of the other ship is still the whole count.
  fake_neighbour(GameFn::space_free_sprite_file, [](const RecordedCall&) {
    EXPECT_EQ(in_flight(), 1) << "the shots end before anything is freed";
    return 0u;
  });
  // Drops the calls made during creation. Nothing is dropped after this, so the one release
  // expected at the end covers both removals.
  clear_neighbour_calls();

  // The second argument decides about the model: 1 keeps it and leaves the users at 3, while the 0
  // passed for the last ship releases it once and leaves 2. The ship's own blocks go in either
  // case.
  game_call<GameFn::ship_free_projectile_graphics>(first.address(), 1);

  EXPECT_EQ(model_users_, 3) << "keep leaves the model loaded";
  EXPECT_EQ(in_flight(), 1);
  EXPECT_EQ(in_use_bytes()[5], 1);
  EXPECT_EQ(calls_taking({{GameFn::space_free_sprite_file, 1},
                          {GameFn::sprite_instance_free, 1},
                          {GameFn::model_release, 1}}),
            (std::vector<NeighbourCall>{{GameFn::space_free_sprite_file, {first_file}},
                                        {GameFn::sprite_instance_free, {first_instance}}}));
  // The levels are freed before the object, since their address is stored in it.
  EXPECT_EQ(g_shell_fakes.frees, (std::vector<FreeCall>{{first_levels, 0x4FBC49, 446},
                                                        {first_object, 0x4FBC5E, 447}}));
  EXPECT_EQ(first.projectile_object().get(), 0u);
  EXPECT_EQ(first.sprite_file().get(), 0u);
  EXPECT_EQ(first.sprite_instance().get(), 0u);

  game_call<GameFn::ship_free_projectile_graphics>(last.address(), 0);
  EXPECT_EQ(model_users_, 2) << "the last of the kind gives its user back once";
  EXPECT_EQ(calls_taking({{GameFn::model_release, 1}}),
            (std::vector<NeighbourCall>{{GameFn::model_release, {kWeaponModel}}}));
}

}  // namespace
