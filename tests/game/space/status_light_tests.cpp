// The status lights: a group's condition and level with the x87's handling
// of zero maxima, the groups of the player's and of other ships, the seven
// systems a panel record binds, and the colours sent to the palette.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "game/binding/game_function.h"
#include "game/shell/palette.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/scene/status_lights.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/space_test.h"

namespace {

// The cases fill this by position: value and maximum give the condition ratio, level and level_max
// the level ratio.
struct SystemValues {
  std::int32_t value, maximum, level, level_max;
};

// Fixture with guest memory for one set of systems, the pairs of condition and level that the
// routines fill, and a list of system ids. A test puts values into the systems and reads the
// results back from the pairs.
class StatusLightTest : public SpaceTest {
 protected:
  static constexpr std::uint32_t kLightScale = 0x4FC760;

  void SetUp() override {
    SpaceTest::SetUp();
    systems_ = allocate(ShipSystem::kBytes * ShipSystemSet::kPlayerSystems);
    pairs_ = allocate(kStatusPairsBytes);
    // Eight words hold at most seven ids, as the list needs its last word for the terminator.
    list_ = allocate(4 * 8);
  }

  void set_system(std::uint32_t index, const SystemValues& values) const {
    const ShipSystem system(systems_ + ShipSystem::kBytes * index);
    system.value().set(values.value);
    system.maximum().set(values.maximum);
    system.level().set(values.level);
    system.level_max().set(values.level_max);
  }

  // The pair of systems 0, 1, ... with these values, in this order.
  StatusPair group_of(const std::vector<SystemValues>& group) const {
    std::vector<std::uint32_t> words;
    for (std::uint32_t i = 0; i < group.size(); ++i) {
      set_system(i, group[i]);
      words.push_back(i);
    }
    // The routine takes no length, so the list has to end with this word.
    words.push_back(0xFFFFFFFF);
    poke_words(list_, words);
    game_call<GameFn::system_group_status>(systems_, list_, pairs_);
    return StatusPair(pairs_);
  }

  // The lights own the palette entries from 245 on, three bytes each, so the bytes of light n
  // start at 3 * n in the result.
  std::vector<std::uint8_t> light_entries() const {
    return peek_bytes(kGamePalette + 3 * 245, 3 * kStatusLights);
  }

  std::uint32_t systems_ = 0;
  std::uint32_t pairs_ = 0;
  std::uint32_t list_ = 0;
};

// A ratio of 0/0 is a NaN and takes part in the condition as if it were the lowest. In the first
// case 1/2 is followed by 0/0 and the answer is 1, not 0.5; in the second the later 3/4 replaces
// the NaN. For levels a NaN is passed over, so 1/4 followed by 0/0 stays 0.25. A plain minimum and
// maximum would not keep these results.
TEST_F(StatusLightTest, AGroupTakesItsLowestConditionAndHighestLevelAsTheX87OrdersThem) {
  struct Case {
    const char* what;
    std::vector<SystemValues> group;
    float condition, level;
  };
  const Case cases[] = {
      {"0/0 as the last of its group", {{1, 2, 0, 1}, {0, 0, 0, 1}}, 1.0f, 0.0f},
      {"0/0 replaced by a later system", {{0, 0, 0, 1}, {3, 4, 0, 1}}, 0.75f, 0.0f},
      {"an infinite ratio never lowers", {{5, 0, 0, 1}}, 1.0f, 0.0f},
      {"an infinite ratio after a lower one", {{1, 4, 0, 1}, {5, 0, 0, 1}}, 0.25f, 0.0f},
      {"all at full value, level 0", {{10, 10, 0, 5}, {3, 3, 0, 5}}, 1.0f, 0.0f},
      {"level with maximum level 0", {{1, 1, 3, 0}}, 1.0f, 1.0f},
      {"0/0 level passed over", {{1, 1, 1, 4}, {1, 1, 0, 0}}, 1.0f, 0.25f},
      {"highest level and lowest condition", {{3, 4, 1, 4}, {1, 2, 3, 4}}, 0.5f, 0.75f},
      {"below 0 and above 1 clamp", {{-1, 2, 9, 4}}, 0.0f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const StatusPair pair = group_of(c.group);
    // Exact comparison works here because the expected ratios, such as 0.75 and 0.25, have exact
    // binary values.
    EXPECT_EQ(pair.condition().get(), c.condition);
    EXPECT_EQ(pair.level().get(), c.level);
  }
}

TEST_F(StatusLightTest, ThePlayersAndOtherShipsLightsCheckTheirOwnGroups) {
  using Groups = std::vector<std::vector<std::int32_t>>;
  // The position in the outer list is the number of the light, and the inner list holds the system
  // ids in the order in which the routine must pass them.
  const Groups player = {{7, 1, 2, 4}, {6, 0, 3, 4}, {6, 7, 3},   {0, 1, 5},
                         {32, 33, 34}, {29, 30, 31}, {20},        {14, 16, 18},
                         {19},         {27, 28},     {13, 15, 17}};
  const Groups other = {{1, 2}, {4, 3}, {5},  {0},    {17, 18, 19}, {16, 18},
                        {11},   {9},    {10}, {15, 19}, {8}};
  struct Case {
    GameFn lights;
    Groups groups;
  };
  for (const Case& c : {Case{GameFn::status_lights_player, player},
                        Case{GameFn::status_lights_other, other}}) {
    Groups seen(kStatusLights);
    std::vector<std::uint32_t> order;
    // Stands in for the group calculation and notes what it was asked: which light, and which ids.
    fake_neighbour(GameFn::system_group_status, [&](const RecordedCall& call) {
      EXPECT_EQ(call.arguments[0], systems_);
      // The light is not passed as a number; it follows from how far the address of its pair lies
      // into the array.
      const std::uint32_t light = (call.arguments[2] - pairs_) / StatusPair::kBytes;
      order.push_back(light);
      for (std::uint32_t at = call.arguments[1]; rd32(at) != 0xFFFFFFFF; at += 4)
        seen[light].push_back(static_cast<std::int32_t>(rd32(at)));
      return 0u;
    });
    // The function is a template argument of game_call and must be known at compile time, so the
    // choice made at run time needs a branch.
    if (c.lights == GameFn::status_lights_player)
      game_call<GameFn::status_lights_player>(systems_, pairs_);
    else
      game_call<GameFn::status_lights_other>(systems_, pairs_);
    EXPECT_EQ(seen, c.groups);
    // Both routines work through the lights in this same order, which is neither rising nor
    // falling.
    EXPECT_EQ(order, (std::vector<std::uint32_t>{5, 9, 10, 7, 4, 8, 6, 3, 2, 1, 0}));
  }
}

// The seven system addresses take bytes 16 to 43 of the record. The words at 12 and 44, on either
// side of them, must still read 0 after both kinds have been bound.
TEST_F(StatusLightTest, APanelRecordBindsSevenSystemsByKind) {
  struct Case {
    std::int32_t kind;
    std::vector<std::uint32_t> systems;
  };
  const Case cases[] = {{2, {34, 29, 20, 15, 19, 27, 14}}, {5, {19, 16, 11, 9, 10, 15, 8}}};
  const std::uint32_t record = allocate(48);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    game_call<GameFn::ship_panel_bind_systems>(record, systems_, c.kind);
    for (std::uint32_t i = 0; i < c.systems.size(); ++i)
      EXPECT_EQ(rd32(record + 16 + 4 * i), systems_ + ShipSystem::kBytes * c.systems[i]);
  }
  EXPECT_EQ(rd32(record + 12), 0u);
  EXPECT_EQ(rd32(record + 44), 0u);
}

TEST_F(StatusLightTest, LightsAreSentOnlyWhenAColourChangesOrTheShipDoes) {
  fake_neighbour(GameFn::apply_palette);
  // With this scale a full ratio gives 32.5, which becomes 32, and a half gives 16.25, which
  // becomes 16.
  wrf32(kLightScale, 32.5f);
  const std::uint32_t ship = 0x5A0000;
  // Light 0 full and idle, light 3 half on, the rest black.
  StatusPair(pairs_).condition().set(1.0f);
  StatusPair(pairs_ + 3 * StatusPair::kBytes).condition().set(0.5f);
  StatusPair(pairs_ + 3 * StatusPair::kBytes).level().set(0.5f);
  // No light starts out black, so the ones expected to be black show that they were really
  // written.
  poke_bytes(kGamePalette + 3 * 245, std::vector<std::uint8_t>(3 * kStatusLights, 0x3F));

  status_lights_show(ship, pairs_);
  std::vector<std::uint8_t> expected(3 * kStatusLights, 0);
  // The first byte of a light follows its level and the second its condition. A ratio above 0 gets
  // 31 added, while 0 stays 0: light 0 has condition 1 and level 0, hence 0 and 63, and light 3
  // has both at 0.5, hence 47 twice.
  expected[1] = 32 + 31;
  expected[9] = 16 + 31;
  expected[10] = 16 + 31;
  EXPECT_EQ(light_entries(), expected);
  EXPECT_EQ(calls_of(GameFn::apply_palette).size(), 1u);

  // The same ship with unchanged colours must not send the palette again.
  status_lights_show(ship, pairs_);
  EXPECT_EQ(calls_of(GameFn::apply_palette).size(), 1u);

  // Another ship with the same colours is sent again.
  status_lights_show(ship + ShipRecord::kBytes, pairs_);
  EXPECT_EQ(calls_of(GameFn::apply_palette).size(), 2u);

  // Light 3 loses its level, so its first byte falls from 47 to 0, and that one change is enough
  // to send the palette.
  StatusPair(pairs_ + 3 * StatusPair::kBytes).level().set(0.0f);
  status_lights_show(ship + ShipRecord::kBytes, pairs_);
  EXPECT_EQ(calls_of(GameFn::apply_palette).size(), 3u);
  EXPECT_EQ(light_entries()[9], 0u);

  status_lights_black();
  EXPECT_EQ(light_entries(), std::vector<std::uint8_t>(3 * kStatusLights, 0));
  EXPECT_EQ(calls_of(GameFn::apply_palette).size(), 4u);
  // Blacking out the lights leaves the remembered ship as it was.
  EXPECT_EQ(kStatusLightShip.get(), ship + ShipRecord::kBytes);
}

}  // namespace
