/*
 * Checks how setting up a ship's systems builds the hit lists and ties systems to panel gauges,
 * and how clearing undoes both. A hit list is a linked list whose nodes point at systems within
 * the set, and the helpers turn those pointers back into system numbers to compare them with the
 * expected tables. The player's set gets its own lists and gauges through a panel order kept in
 * guest memory, while other ships get different lists and no gauges. Nodes and heads must be
 * collected before clearing or unlinking, because both leave the heads at 0.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/space_test.h"

namespace {

using Ids = std::vector<std::uint32_t>;

// The systems of each hit list, by list index.
const std::vector<Ids> kPlayerHitLists = {
    {22, 8, 13, 15, 19, 0, 25, 26, 32, 33, 34, 23},
    {1, 21, 9, 14, 15, 19, 25, 26, 32, 33, 34, 23},
    {2, 27, 17, 25, 24, 10},
    {3, 8, 12, 16, 20, 32},
    {4, 28, 18, 26, 24, 10},
    {5, 10, 11, 12, 21, 24, 33, 34, 23},
    {8, 29, 30, 31, 13, 16, 20, 25, 26, 32, 33, 34, 23},
    {7, 9, 20, 16, 25, 26, 32, 33, 34, 23},
};
// Sets of other ships have 20 systems and six lists. A system can be on several lists: system 13
// is on all six.
const std::vector<Ids> kOtherHitLists = {
    {8, 10, 7, 13, 14, 17, 12},
    {8, 9, 13, 14, 17, 12, 6, 18, 19, 15, 16},
    {12, 6, 18, 19, 15, 16, 13, 14, 17},
    {18, 15, 16, 13, 14, 17},
    {10, 13, 14, 17, 12, 6},
    {9, 11, 6, 12, 18, 19, 15, 16, 13, 14, 17},
};

// The systems shown at panel positions 0 to 7: the first eight, reordered.
const Ids kPanelOrder = {7, 0, 6, 1, 5, 2, 4, 3};

// The fixture supplies the guest data that the set-up reads: the panel order and the two scales
// from which gauge values are computed.
class ShipHitLists : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    poke_words(0x564BAC, kPanelOrder);
    wrf64(0x4F8208, 100.0);  // display scale
    wrf64(0x4F8210, 50.0);   // level scale
  }

  // The systems of `set` that the nodes of its hit list `index` carry.
  static Ids hit_list_ids(const ShipSystemSet& set, std::uint32_t index) {
    // A node carries a system's address. Its distance from the first system divided by the record
    // size gives the number, so a node two records in yields 2.
    Ids ids;
    for (const std::uint32_t data : list_data(set.hit_list(index).get()))
      ids.push_back((data - set.systems().get()) / ShipSystem::kBytes);
    return ids;
  }

  static void expect_hit_lists(const ShipSystemSet& set, const std::vector<Ids>& lists) {
    // Every head is checked, also those past the expected lists, which must be 0. Passing no lists
    // at all therefore demands a fully empty set.
    for (std::uint32_t k = 0; k < ShipSystemSet::kHitLists; ++k) {
      if (k < lists.size())
        EXPECT_EQ(hit_list_ids(set, k), lists[k]) << "list " << k;
      else
        EXPECT_EQ(set.hit_list(k).get(), 0u) << "list " << k;
    }
  }

  // The nodes come from the current heads, so this must be called before a clear if the nodes are
  // to be checked afterwards.
  static std::vector<std::uint32_t> all_nodes(const ShipSystemSet& set) {
    std::vector<std::uint32_t> nodes;
    for (std::uint32_t k = 0; k < ShipSystemSet::kHitLists; ++k)
      for (const std::uint32_t node : list_nodes(set.hit_list(k).get())) nodes.push_back(node);
    return nodes;
  }
};

TEST_F(ShipHitLists, ThePlayersSetGetsEightHitListsAndEachSystemTwoGauges) {
  const ShipSystemSet set = player_systems();
  for (std::uint32_t id = 0; id < 35; ++id) {
    const ShipSystem system = set.system(id);
    system.value().set(30);
    system.value2().set(20);
    system.maximum().set(40);
    system.level().set(10);
    // Relative to the scale of 50 this is 0, 100 or 200 per cent depending on the number, which
    // shows both which system a gauge took and that 200 is not cut to 100.
    system.level2().set(50 * static_cast<std::int32_t>(id % 3));
  }
  // A nonzero start lets the 0 expected below prove that the gauges were reset.
  for (std::uint32_t j = 0; j < kShipSystemGauges; ++j) ship_system_gauge(j).work_word().set(5);

  game_call<GameFn::ship_setup_systems>(set.address());

  expect_hit_lists(set, kPlayerHitLists);
  // The sizes of the eight lists added up: 12 + 12 + 6 + 6 + 6 + 9 + 13 + 10.
  EXPECT_EQ(all_nodes(set).size(), 74u);
  for (std::uint32_t position = 0; position < 35; ++position) {
    SCOPED_TRACE(position);
    // Only the first eight positions are reordered. Position 0 shows system 7, with its level in
    // gauge 0 and its value in gauge 1; position 8 shows system 8 in gauges 16 and 17.
    const std::uint32_t id = position < 8 ? kPanelOrder[position] : position;
    const ShipSystem system = set.system(id);
    const GaugeItem value_gauge = ship_system_gauge(2 * position + 1);
    const GaugeItem level_gauge = ship_system_gauge(2 * position);
    EXPECT_EQ(system.gauge_a().get(), value_gauge.address());
    EXPECT_EQ(system.gauge_b().get(), level_gauge.address());
    EXPECT_EQ(value_gauge.second_value().get(), 75);  // 30 of 40
    EXPECT_EQ(value_gauge.first_value().get(), 50);   // 20 of 40
    EXPECT_EQ(level_gauge.first_value().get(), 100 * static_cast<std::int32_t>(id % 3));
    EXPECT_EQ(level_gauge.second_value().get(), 20);  // 10 of 50
    EXPECT_EQ(value_gauge.system().get(), system.address());
    EXPECT_EQ(level_gauge.system().get(), system.address());
    EXPECT_EQ(value_gauge.work_word().get(), 0) << "the state reset ran";
  }
}

TEST_F(ShipHitLists, GaugeValuesAreTruncatedAndAZeroMaximumGivesTheIndefiniteInteger) {
  struct GaugeCase {
    std::int32_t value, maximum, shown;
  };
  // Fractions are cut toward zero: 2 of 3 is 66.7 and shows 66, and -1 of 3 shows -33. Dividing by
  // 0 gives no finite number, and INT32_MAX times 100 does not fit 32 bits; the x86 conversion to
  // an integer turns all of these into INT32_MIN.
  const GaugeCase cases[] = {
      {1, 3, 33},
      {2, 3, 66},
      {-1, 3, -33},
      {0, 0, INT32_MIN},
      {5, 0, INT32_MIN},
      {-5, 0, INT32_MIN},
      {INT32_MAX, 1, INT32_MIN},
  };
  const ShipSystemSet set = player_systems();
  const ShipSystem system = set.system(10);  // at position 10
  for (const GaugeCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " of " << c.maximum);
    system.value().set(c.value);
    system.maximum().set(c.maximum);
    game_call<GameFn::ship_setup_systems>(set.address());
    // The value gauge of position 10 is 2 * 10 + 1.
    EXPECT_EQ(ship_system_gauge(21).second_value().get(), c.shown);
    // Each set-up is paired with a clear, which gives the list nodes back before the next case
    // builds new ones.
    game_call<GameFn::ship_clear_systems>(set.address());
  }
}

TEST_F(ShipHitLists, APanelOrderEntryThatNamesNoSystemLeavesItsPositionEmpty) {
  // The player's systems end at 34, so 35 is the first number out of range, and 0xFFFFFFFF is far
  // outside. The valid third entry shows that the later positions are still filled.
  poke_words(0x564BAC, {35, 0xFFFFFFFF, 2});
  game_call<GameFn::ship_setup_systems>(player_systems().address());
  for (const std::uint32_t gauge : {0u, 1u, 2u, 3u})
    EXPECT_EQ(ship_system_gauge(gauge).system().get(), 0u) << gauge;
  EXPECT_EQ(ship_system_gauge(5).system().get(), player_systems().system(2).address());
}

TEST_F(ShipHitLists, AnotherShipsSetGetsSixHitListsAndLosesItsGauges) {
  const ShipSystemSet set(add_ship({.kind = 5}).systems().get());
  for (std::uint32_t id = 0; id < 20; ++id) {
    // Marker values stand in both links, so the zeros below show that the set-up removes them.
    set.system(id).gauge_a().set(0x1234);
    set.system(id).gauge_b().set(0x5678);
  }
  for (const CallRoute route : kCallRoutes) {
    SCOPED_TRACE(call_route_name(route));
    call_by<GameFn::ship_setup_systems>(route, set.address());
    expect_hit_lists(set, kOtherHitLists);
    EXPECT_EQ(all_nodes(set).size(), 50u);
    for (std::uint32_t id = 0; id < 20; ++id) {
      EXPECT_EQ(set.system(id).gauge_a().get(), 0u);
      EXPECT_EQ(set.system(id).gauge_b().get(), 0u);
    }
    for (std::uint32_t j = 0; j < kShipSystemGauges; ++j)
      EXPECT_EQ(ship_system_gauge(j).system().get(), 0u);
    // Clearing at the end gives the next call route empty lists to fill.
    call_by<GameFn::ship_clear_systems>(route, set.address());
  }
}

TEST_F(ShipHitLists, ClearingThePlayersSetUntiesGaugesAndOwnerAndGivesBackTheNodes) {
  const ShipRecord ship = add_ship({.kind = kPlayerShipKind});
  const ShipSystemSet set = player_systems();
  game_call<GameFn::ship_setup_systems>(set.address());
  // Collected now, since the clear sets the heads to 0 and the nodes could not be found
  // afterwards.
  const std::vector<std::uint32_t> nodes = all_nodes(set);
  set.regulators().store_time().set(8);

  game_call<GameFn::ship_clear_systems>(set.address());

  // The link is cut on one side: the set forgets its ship, but the ship still points at the set.
  EXPECT_EQ(set.owner().get(), 0u);
  EXPECT_NE(ship.systems().get(), 0u) << "the ship keeps its link";
  expect_hit_lists(set, {});
  for (const std::uint32_t node : nodes) EXPECT_FALSE(node_in_use(node));
  for (std::uint32_t j = 0; j < kShipSystemGauges; ++j)
    EXPECT_EQ(ship_system_gauge(j).system().get(), 0u) << j;
  for (std::uint32_t id = 0; id < 35; ++id) {
    EXPECT_EQ(set.system(id).gauge_a().get(), 0u);
    EXPECT_EQ(set.system(id).gauge_b().get(), 0u);
  }
  // The stored time of 8 goes back to 0 for the player's set only; the next test shows another
  // ship's set keeping it.
  EXPECT_EQ(set.regulators().store_time().get(), 0);
}

TEST_F(ShipHitLists, ClearingAnotherShipsSetKeepsItsOwner) {
  const ShipRecord ship = add_ship({.kind = 7});
  const ShipSystemSet set(ship.systems().get());
  game_call<GameFn::ship_setup_systems>(set.address());
  const std::vector<std::uint32_t> nodes = all_nodes(set);
  set.regulators().store_time().set(8);

  game_call_address(guest_address_of(GameFn::ship_clear_systems), set.address());

  // In contrast to the player's set, the owner survives the clear, and so does the stored time
  // below.
  EXPECT_EQ(set.owner().get(), ship.address());
  expect_hit_lists(set, {});
  for (const std::uint32_t node : nodes) EXPECT_FALSE(node_in_use(node));
  EXPECT_EQ(set.regulators().store_time().get(), 8);
}

TEST_F(ShipHitLists, UnlinkingDestroysTheListsInBuildOrderWithoutCallbackAndSkipsEmptyHeads) {
  struct UnlinkCase {
    const char* name;
    std::uint8_t kind;
    std::vector<std::uint32_t> order;
  };
  // The order gives the indices in which the heads are destroyed; for the player's set index 6
  // comes straight after 0.
  const UnlinkCase cases[] = {
      {"player's set", kPlayerShipKind, {0, 6, 1, 7, 2, 4, 5, 3}},
      {"other set", 9, {0, 5, 4, 1, 3, 2}},
  };
  for (const UnlinkCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying the ship list keeps the ship of the first case out of the second.
    ship_list().count().set(0);
    const ShipSystemSet set(add_ship({.kind = c.kind}).systems().get());
    for (std::uint32_t k = 0; k < ShipSystemSet::kHitLists; ++k) set.hit_list(k).set(0);
    game_call<GameFn::link_ship_systems>(set.address());
    std::vector<std::uint32_t> heads;
    // The heads are read before unlinking zeroes them, already in the order in which they should
    // be destroyed.
    for (const std::uint32_t k : c.order) heads.push_back(set.hit_list(k).get());

    // The fake only records the addresses it is given, so they can be compared with the heads
    // noted above.
    fake_neighbour(GameFn::list_destroy);
    clear_neighbour_calls();
    for (const CallRoute route : kCallRoutes)
      call_by<GameFn::unlink_ship_systems>(route, set.address());
    const std::vector<NeighbourCall> destroyed = calls_of(GameFn::list_destroy);
    ASSERT_EQ(destroyed.size(), heads.size()) << "the second unlink finds only empty heads";
    for (std::uint32_t i = 0; i < heads.size(); ++i) {
      EXPECT_EQ(destroyed[i].arguments[0], heads[i]) << i;
      // The second argument is the callback, and 0 means that none is passed.
      EXPECT_EQ(destroyed[i].arguments[1], 0u) << i;
    }
    expect_hit_lists(set, {});
  }
}

}  // namespace
