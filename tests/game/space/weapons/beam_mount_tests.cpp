// A ship's weapon layout: chosen by kind through the game's table of layouts,
// linked to the ship's systems and the player's panel gauges, and released.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "game/pictures/model_records.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/weapons/weapon_test.h"
#include "tests/game/support/shell_heap_fakes.h"
#include "tests/game/support/shell_service_fakes.h"

namespace {

// The line numbers of these three failures must differ, because the failure test picks the step to
// break by comparing them.
constexpr AssertionFailure kNoMountObject = {0x4FBD8F, 0x4FBD85, 0x4FBDA8,
                                             0x4FBD93, 1969,     0x4FBDCC};
constexpr AssertionFailure kNoBeamModel = {0x4FBDFA, 0x4FBDE1, 0x4FBE13, 0x4FBDFE, 1972, 0x4FBE37};
constexpr AssertionFailure kNoBeamSprites = {0x4FBE98, 0x4FBE78, 0x4FBEB1,
                                             0x4FBE9C, 2000,     0x4FBED5};
constexpr std::uint32_t kLayoutTable = 0x488414;
constexpr std::uint32_t kBeamSpriteName = 0x00300000;

// The nine layouts: case address, launch table, mount table, mounts.
struct Layout {
  std::uint32_t case_address, launch_table, mount_table;
  std::uint32_t mounts;
};
// The third and seventh rows share both tables but take 6 and 2 mounts. The six vectors from
// 0x5677A4 end at 0x5677EC, exactly where the second row's launch table begins, so no row
// overwrites another's values.
constexpr std::array<Layout, 9> kLayouts = {{
    {0x4882D7, 0x567858, 0x56787C, 2},
    {0x4882F8, 0x5677EC, 0x567810, 2},
    {0x488319, 0x567780, 0x5677A4, 6},
    {0x48833A, 0x567930, 0x567954, 2},
    {0x48835B, 0x56799C, 0x5679C0, 2},
    {0x48837C, 0x5678C4, 0x5678E8, 2},
    {0x48839D, 0x567780, 0x5677A4, 2},
    {0x4883BE, 0x567A50, 0x567A08, 2},
    {0x4883DF, 0x567ABC, 0x567A74, 2},
}};

// Vector `index` of a table: its address's low bits and the index tell them
// apart.
Vec3fValue table_vector(std::uint32_t table, std::uint32_t index) {
  // Vector 1 of table 0x567780 is (1920, 1, -1920), since 0x780 is 1920. Such small whole numbers
  // are exact as floats, so the tests can compare with equality.
  const float tag = static_cast<float>(table & 0xFFF);
  return {tag, static_cast<float>(index), -tag};
}

// Plants a distinct vector in every slot of the layout tables, so that a ship's copied points show
// which table and index they came from.
class BeamMounts : public WeaponTest {
 protected:
  void SetUp() override {
    WeaponTest::SetUp();
    for (const Layout& layout : kLayouts) {
      // A layout has two launch points whatever its number of mounts; a vector takes 12 bytes.
      for (std::uint32_t i = 0; i < 2; ++i)
        Vec3f(layout.launch_table + 12 * i).set(table_vector(layout.launch_table, i));
      for (std::uint32_t j = 0; j < layout.mounts; ++j)
        Vec3f(layout.mount_table + 12 * j).set(table_vector(layout.mount_table, j));
    }
    // Kinds 0 to 8 take the layouts in order, kind 9 the first again.
    for (std::uint32_t kind = 0; kind < 10; ++kind)
      wr32(kLayoutTable + 4 * kind, kLayouts[kind % kLayouts.size()].case_address);
    mode7_screen().gauge_items().set(allocate(8 * GaugeItem::kBytes));

    fake_graphics_loads();
  }

  // The routine's answer is its low byte, so the upper bits are masked off before the comparison.
  static std::uint32_t set_up(const ShipRecord& ship) {
    return game_call<GameFn::ship_setup_beam_mounts>(ship.address(), kBeamSpriteName) & 0xFF;
  }
};

// Runs set-up for kinds 0 to 9 and compares the copied points with the planted ones. Kind 9 wraps
// to the first layout, as 9 % 9 is 0.
TEST_F(BeamMounts, EachKindTakesTheLayoutItsTableEntryNames) {
  for (std::uint8_t kind = 0; kind < 10; ++kind) {
    SCOPED_TRACE(static_cast<int>(kind));
    const Layout& layout = kLayouts[kind % kLayouts.size()];
    // Emptying the list keeps it from growing by one ship with each kind.
    ship_list().count().set(0);
    const ShipRecord ship = add_ship({.kind = kind});

    EXPECT_EQ(set_up(ship), 1u);

    EXPECT_EQ(ship.beam_mount_count().get(), static_cast<std::int32_t>(layout.mounts));
    for (std::uint32_t i = 0; i < 2; ++i)
      EXPECT_EQ(ship.launch_point(i).get(), table_vector(layout.launch_table, i));
    for (std::uint32_t j = 0; j < layout.mounts; ++j) {
      const BeamMount mount = ship.beam_mount(j);
      EXPECT_EQ(mount.offset().get(), table_vector(layout.mount_table, j)) << j;
      // The model hangs two steps away: the mount's object points to its level table, whose first
      // entry holds the model and its distance limit.
      const ModelListEntry levels(Object3D(mount.beam_object().get()).lod_table().get());
      EXPECT_EQ(levels.model().get(), kWeaponModel);
      EXPECT_EQ(levels.distance_limit().get(), 256000);
    }
    // The check keeps the read inside the record's mount array when a layout fills it.
    if (layout.mounts < ShipRecord::kBeamMounts) {
      EXPECT_EQ(ship.beam_mount(layout.mounts).beam_object().get(), 0u) << "no mount beyond";
    }
    EXPECT_NE(ship.beam_sprite_file().get(), 0u);
  }
}

// A kind beyond the table prints one message and returns 0 before any load, which the empty call
// record shows.
TEST_F(BeamMounts, AKindAbove9GetsNothingAndNoSpriteFile) {
  const ShipRecord ship = add_ship({.kind = 10});
  EXPECT_EQ(set_up(ship), 0u);
  EXPECT_EQ(g_service_fakes.prints, (std::vector<std::vector<std::uint32_t>>{{0x4FBD56}}));
  EXPECT_EQ(ship.beam_mount_count().get(), 0);
  // The 24 bytes cover both launch points of three floats each.
  EXPECT_EQ(peek_bytes(ship.launch_point(0).address(), 24), std::vector<std::uint8_t>(24, 0));
  EXPECT_EQ(ship.beam_mount(0).beam_object().get(), 0u);
  EXPECT_EQ(ship.beam_sprite_file().get(), 0u);
  EXPECT_TRUE(neighbour_calls().empty());
}

// The table holds code addresses that are jumped to, so an entry pointing at another routine runs
// that routine in place of a layout. The fake records the one arrival, and no mounts or sprite
// file follow.
TEST_F(BeamMounts, AnEntryThatIsNoLayoutLeavesThroughItsAddress) {
  fake_neighbour(GameFn::ship_fire_beams);
  wr32(kLayoutTable + 4 * 3, guest_address_of(GameFn::ship_fire_beams));
  const ShipRecord ship = add_ship({.kind = 3});
  set_up(ship);
  EXPECT_EQ(calls_of(GameFn::ship_fire_beams).size(), 1u);
  EXPECT_EQ(ship.beam_mount_count().get(), 0);
  EXPECT_TRUE(calls_of(GameFn::space_load_sprite_file).empty());
}

TEST_F(BeamMounts, ThePlayersMountsDrawOnSystems13OnAndItsGaugesOthersOnSystems8On) {
  const ShipRecord player = add_ship({.kind = kPlayerShipKind});
  const ShipRecord other = add_ship({.kind = 8});
  // Both ships are moved to the six-mount layout, so six mounts can be compared; set-up had given
  // kind 8 a layout of two.
  wr32(kLayoutTable + 4 * kPlayerShipKind, kLayouts[2].case_address);
  wr32(kLayoutTable + 4 * 8, kLayouts[2].case_address);
  set_up(player);
  set_up(other);

  const std::uint32_t gauges = mode7_screen().gauge_items().get();
  const ShipSystemSet player_set(player.systems().get());
  const ShipSystemSet other_set(other.systems().get());
  for (std::uint32_t j = 0; j < 6; ++j) {
    SCOPED_TRACE(j);
    // Mount 5 draws on system 18 for the player and on system 13 for the other ship.
    EXPECT_EQ(player.beam_mount(j).system().get(), player_set.system(13 + j).address());
    EXPECT_EQ(player.beam_mount(j).gauge().get(), gauges + GaugeItem::kBytes * j);
    EXPECT_EQ(other.beam_mount(j).system().get(), other_set.system(8 + j).address());
    EXPECT_EQ(other.beam_mount(j).gauge().get(), 0u);
    EXPECT_EQ(other.beam_mount(j).sprite_instance().get(), 0u);
  }
}

// Release is run once with keep set and once without, and the difference shows in the count of
// model users.
TEST_F(BeamMounts, ReleaseFreesEveryRecordAndKeepsTheSharedModelWhenAsked) {
  const ShipRecord ship = add_ship({.kind = 1});
  set_up(ship);
  ASSERT_EQ(ship.beam_mount_count().get(), 2);
  const std::uint32_t file = ship.beam_sprite_file().get();
  const std::uint32_t instance = allocate(SpriteInstance::kBytes);
  // Mount 1 gets an instance and mount 0 has none, so exactly one sprite free is expected.
  ship.beam_mount(1).sprite_instance().set(instance);
  std::vector<FreeCall> frees;
  std::vector<std::uint32_t> objects;
  // The expected frees are gathered beforehand, because a level table is reached through an object
  // that the release frees. For each mount the table goes first, then the object.
  for (std::uint32_t j = 0; j < 2; ++j) {
    const std::uint32_t object = ship.beam_mount(j).beam_object().get();
    objects.push_back(object);
    frees.push_back({Object3D(object).lod_table().get(), 0x4FBEFC, 2043});
    frees.push_back({object, 0x4FBF11, 2044});
  }
  // Any nonzero value will do here; it shows that the release clears the field.
  ship.beam_mount(0).gauge().set(0x1234);
  clear_neighbour_calls();
  g_shell_fakes.frees.clear();

  game_call<GameFn::ship_free_beam_mounts>(ship.address(), 1);

  EXPECT_EQ(model_users_, 2) << "both users stay";
  EXPECT_EQ(calls_taking({{GameFn::space_free_sprite_file, 1},
                          {GameFn::sprite_instance_free, 1},
                          {GameFn::model_release, 1}}),
            (std::vector<NeighbourCall>{{GameFn::space_free_sprite_file, {file}},
                                        {GameFn::sprite_instance_free, {instance}}}))
      << "the mount without an instance makes no sprite call";
  EXPECT_EQ(g_shell_fakes.frees, frees);
  EXPECT_EQ(ship.beam_sprite_file().get(), 0u);
  EXPECT_EQ(ship.beam_mount(0).gauge().get(), 0u);
  EXPECT_EQ(ship.beam_mount(1).sprite_instance().get(), 0u);
  EXPECT_EQ(ship.beam_mount_count().get(), 2) << "the count and the object pointers stay";
  EXPECT_EQ(ship.beam_mount(1).beam_object().get(), objects[1]);

  // The second ship's two mounts raise the users from 2 to 4, and its release without keep brings
  // them back to 2.
  const ShipRecord last = add_ship({.kind = 1});
  set_up(last);
  game_call<GameFn::ship_free_beam_mounts>(last.address(), 0);
  EXPECT_EQ(model_users_, 2) << "without keep each mount gives its user back";
}

// Each case breaks one step of set-up and leaves the others working, so the message can come from
// that step alone.
TEST_F(BeamMounts, EverySetUpFailureEndsTheGameWithItsMessage) {
  struct Case {
    const char* name;
    AssertionFailure failure;
  };
  for (const Case& c : {Case{"the mount object", kNoMountObject},
                        Case{"the beam model", kNoBeamModel},
                        Case{"the beam sprite file", kNoBeamSprites}}) {
    SCOPED_TRACE(c.name);
    g_service_fakes = {};
    clear_neighbour_calls();
    model_loads_ = c.failure.line != kNoBeamModel.line;
    sprite_file_loads_ = c.failure.line != kNoBeamSprites.line;
    // Failing by size hits the 124-byte mount object and lets allocations of other sizes through.
    if (c.failure.line == kNoMountObject.line)
      g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size == 124; };
    arm_assertion(c.failure);
    const ShipRecord ship = add_ship({.kind = 1});
    expect_game_end([&] { set_up(ship); });
    // The hook is removed at once, so that the next case can allocate again.
    g_shell_fakes.alloc_fails_for = nullptr;
    expect_assertion(c.failure);
    EXPECT_TRUE(calls_of(GameFn::space_decode_sprite_frames).empty());
    ship_list().count().set(0);
  }
}

// This failure goes through the fatal-error path with code 0, not through an assertion as the
// three above do.
TEST_F(BeamMounts, ALevelBlockThatCannotBeHadEndsTheGameAsOutOfMemory) {
  const ShipRecord ship = add_ship({.kind = 1});
  g_shell_fakes.alloc_fails_for = [](std::uint32_t size) { return size == 104; };
  expect_game_end([&] { set_up(ship); });
  g_shell_fakes.alloc_fails_for = nullptr;
  ASSERT_EQ(g_service_fakes.fatals.size(), 1u);
  EXPECT_EQ(g_service_fakes.fatals[0].code, 0u);
  EXPECT_NE(g_service_fakes.fatal_messages[0].find("Out of memory"), std::string::npos);
  // Had the failed allocation's null been used as a block, its 104 bytes would show up at guest
  // address 0.
  EXPECT_EQ(peek_bytes(0, 104), std::vector<std::uint8_t>(104, 0)) << "nothing written at 0";
}

}  // namespace
