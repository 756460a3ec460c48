/*
 * Runs ship_find_target over small ship lists and checks its two results: the target address
 * stored in the searching ship and the scene index handed to ship_select. search() clears the
 * recorded calls before it runs the routine, so selected() reports that search alone. Ships join
 * the list in the order they are added, which makes the order of the ship_at calls part of each
 * scene.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "tests/game/space/flightstep/flight_step_test.h"

namespace {

class TargetSearch : public FlightStepTest {
 protected:
  void search(const ShipRecord& ship) {
    clear_neighbour_calls();
    game_call<GameFn::ship_find_target>(ship.address());
  }
  // The scene indexes selected, in order.
  std::vector<std::uint32_t> selected() const {
    std::vector<std::uint32_t> indexes;
    for (const NeighbourCall& call : calls_with(GameFn::ship_select, 1))
      indexes.push_back(call.arguments[0]);
    return indexes;
  }
  ShipRecord ship_at(std::uint8_t kind, float y, std::int32_t condition = 50,
                     std::uint32_t flags = 0) {
    const ShipRecord ship = add_ship({.kind = kind, .position = {0.0f, y, 0.0f}, .flags = flags});
    ship.overall_condition().set(condition);
    return ship;
  }
  static std::uint32_t index_of(const ShipRecord& ship) {
    return static_cast<std::uint32_t>(ship.scene_index().get());
  }
};

TEST_F(TargetSearch, TheFirstShipInReachBecomesTheTargetAndTheSelectedShip) {
  const ShipRecord player = ship_at(kPlayerShipKind, 0.0f);
  // Each ship ahead of at_limit fails one condition: one unit out of reach, a bystander, fully
  // faded. The ship added after it is nearer, at 10, so the result shows that list order decides
  // and not distance.
  ship_at(5, kSearchDistance + 1.0f);
  ship_at(5, 10.0f, 50, kShipBystander);
  const ShipRecord faded = ship_at(5, 10.0f, 50, kShipCanFade);
  faded.fade_level().set(kShipFullyFaded);
  const ShipRecord at_limit = ship_at(5, kSearchDistance);
  ship_at(5, 10.0f);
  search(player);
  EXPECT_EQ(player.target().get(), at_limit.address()) << "a ship at the limit qualifies";
  EXPECT_EQ(selected(), std::vector<std::uint32_t>{index_of(at_limit)});
}

TEST_F(TargetSearch, ACurrentTargetGivesWayOnlyToAShipMoreThanTheMarginStronger) {
  struct Case {
    std::int32_t candidate_condition;
    bool replaces;
  };
  // The current target has condition 30, so 70 is 40 above it and changes nothing, while 71 is 41
  // above and wins. -100 lies 130 below and must count as weaker, not by the size of the
  // difference.
  for (const Case c : {Case{70, false}, Case{71, true}, Case{-100, false}}) {
    SCOPED_TRACE(c.candidate_condition);
    ship_list().count().set(0);
    const ShipRecord ship = ship_at(5, 0.0f);
    const ShipRecord current = ship_at(6, 50.0f, 30);
    const ShipRecord candidate = ship_at(6, 60.0f, c.candidate_condition);
    ship.target().set(current.address());
    search(ship);
    const ShipRecord chosen = c.replaces ? candidate : current;
    EXPECT_EQ(ship.target().get(), chosen.address());
    EXPECT_EQ(selected(), std::vector<std::uint32_t>{index_of(chosen)})
        << "a search with a target always selects it";
  }
}

TEST_F(TargetSearch, AShipThatFindsNothingTakesItsFallback) {
  struct Case {
    std::uint8_t searcher_kind;
    std::uint32_t searcher_flags;
    bool far_away;
    std::uint32_t ships;
  };
  // The player's ship sits in slot 0, the searcher in slot 1 unless it is
  // the player's ship; the others follow in slots 2 and up.
  const Case cases[] = {
      {5, kShipPassedOverByTargetSearch, false, 4},
      {5, 0, true, 4},
      {kPlayerShipKind, kShipPassedOverByTargetSearch, false, 4},
      {kPlayerShipKind, 0, true, 3},
      {5, kShipPassedOverByTargetSearch, false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int{c.searcher_kind} << " " << c.searcher_flags << " "
                                    << c.far_away << " " << c.ships);
    ship_list().count().set(0);
    ship_list().player().set(0);
    // At twice the search distance the other ships are out of reach. At 10 they are within it, and
    // the flag on the searcher itself is what leaves it without a find.
    const float y = c.far_away ? kSearchDistance * 2 : 10.0f;
    const bool player_searches = c.searcher_kind == kPlayerShipKind;
    const ShipRecord player = ship_at(kPlayerShipKind, y);
    const ShipRecord searcher = player_searches ? player : ship_at(5, 0.0f, 50, c.searcher_flags);
    if (player_searches) {
      player.flags().set(c.searcher_flags);
      player.position().set({0.0f, 0.0f, 0.0f});
    }
    while (ship_list().count().get() < c.ships) ship_at(5, y);
    const ShipRecord last(ship_list().ship(c.ships - 1).get());
    // The player's ship falls back on the last ship of the list, another ship on the player's.
    // With two ships the searcher is itself the last, and still takes the player's ship.
    const ShipRecord expected = player_searches ? last : player;
    search(searcher);
    EXPECT_EQ(searcher.target().get(), expected.address());
    EXPECT_EQ(selected(), std::vector<std::uint32_t>{index_of(expected)});
  }
}

TEST_F(TargetSearch, ALoneShipStaysWithoutTarget) {
  const ShipRecord ship = ship_at(5, 0.0f, 50, kShipPassedOverByTargetSearch);
  search(ship);
  // With no second ship in the list there is nothing to fall back on, so the target stays 0 and no
  // selection is made.
  EXPECT_EQ(ship.target().get(), 0u);
  EXPECT_TRUE(selected().empty());
}

}  // namespace
