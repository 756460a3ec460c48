/*
 * Checks the routines that set, lower and reset the automatic targets of a ship's systems. The
 * target is kept in condition() and its lower bound in effective(); maximum() or value() supplies
 * the new target. The list routines take the address of the system array and a list of ids ended
 * by 35, which the tests build in guest memory. The handlers take the array alone and find their
 * lists at fixed addresses, which the last test fills so that each changed system tells which list
 * was used.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/binding_checks.h"
#include "tests/game/support/space_test.h"

namespace {

class AutomaticTargets : public SpaceTest {
 protected:
  static ShipSystemSet players() { return player_systems(); }
  static std::uint32_t array() { return player_systems().systems().get(); }

  // A list of the game's data, ended by 35.
  static std::uint32_t id_list(std::vector<std::uint32_t> ids) {
    // The routines get no length, so the marker has to be there even for an empty list. It is one
    // past the last id, 34.
    ids.push_back(35);
    const std::uint32_t list = allocate(4 * static_cast<std::uint32_t>(ids.size()));
    poke_words(list, ids);
    return list;
  }
};

TEST_F(AutomaticTargets, LoweringTakesOffTheTruncatedShareAndNeverGoesBelowZero) {
  struct LowerCase {
    std::int32_t target;
    float factor;
    std::int32_t lowered;
  };
  // The share is cut to an integer before it is subtracted: 9 x 0.1 = 0.9 takes off 0 and 15 x 0.1
  // = 1.5 takes off 1. For 1e30 the conversion gives INT_MIN, and 1000 - INT_MIN wraps to
  // -2147482648, which the floor turns into 0.
  const LowerCase cases[] = {
      {0, 1.0f, 0},
      {0, 0.5f, 0},
      {9, 0.1f, 9},
      {10, 0.05f, 10},
      {15, 0.1f, 14},
      {100, 1.0f, 0},
      {500, 0.8f, 100},
      {-10, 0.5f, 0},
      // An indefinite product wraps the subtraction into the negative.
      {1000, 1e30f, 0},
  };
  const ShipSystem system = players().system(4);
  const std::uint32_t list = id_list({4});
  for (const LowerCase& c : cases) {
    for (const CallRoute route : kCallRoutes) {
      SCOPED_TRACE(testing::Message()
                   << c.target << " by " << c.factor << ", " << call_route_name(route));
      system.condition().set(c.target);
      call_by<GameFn::system_list_lower_auto_target>(route, array(), list, c.factor);
      EXPECT_EQ(system.condition().get(), c.lowered);
    }
  }
}

// The expected 899 and 699 depend on precision. 0.9F is stored as about 0.89999998, so 1000 times
// it is about 899.99998 and truncates to 899. Rounded to a float before the truncation, the
// product would be 900, and with 0.7F it would be 700.
TEST_F(AutomaticTargets, SettingTakesTheTruncatedShareOfTheMaximumButAtLeastTheBound) {
  struct SetCase {
    std::int32_t maximum;
    float factor;
    std::int32_t bound, target;
  };
  // The indefinite integer of an overflowing product is below any bound.
  const SetCase cases[] = {
      {25, 0.6f, 0, 15},    {25, 0.6f, 20, 20},    {25, 0.6f, 15, 15},
      {1000, 0.9f, 0, 899}, {1000, 0.7f, -5, 699}, {0, 1.0f, -3, 0},
      {INT32_MAX, 2.0f, -1, -1},
  };
  const ShipSystem system = players().system(34);
  const std::uint32_t list = id_list({34});
  for (const SetCase& c : cases) {
    for (const CallRoute route : kCallRoutes) {
      SCOPED_TRACE(testing::Message() << c.factor << " of " << c.maximum << ", bound " << c.bound
                                      << ", " << call_route_name(route));
      system.maximum().set(c.maximum);
      system.effective().set(c.bound);
      // A value that no case expects, so a call that writes nothing is noticed.
      system.condition().set(12345);
      call_by<GameFn::system_list_set_auto_target>(route, array(), list, c.factor);
      EXPECT_EQ(system.condition().get(), c.target);
    }
  }
}

// The value 7 beats the bound 3 in the first system and gives way to the bound 9 in the second;
// one list of two ids covers both.
TEST_F(AutomaticTargets, FromValueTakesTheValueButAtLeastTheBound) {
  const ShipSystem low = players().system(0);
  const ShipSystem bounded = players().system(1);
  low.value().set(7);
  low.effective().set(3);
  bounded.value().set(7);
  bounded.effective().set(9);
  for (const CallRoute route : kCallRoutes) {
    call_by<GameFn::system_list_auto_target_from_value>(route, array(), id_list({0, 1}));
    EXPECT_EQ(low.condition().get(), 7);
    EXPECT_EQ(bounded.condition().get(), 9);
  }
}

TEST_F(AutomaticTargets, AnEmptyListChangesNothingAndIdsThatNameNoSystemArePassedOver) {
  for (std::uint32_t id = 0; id < 35; ++id) {
    players().system(id).condition().set(50);
    players().system(id).maximum().set(80);
  }
  // Factor 1.0 would turn the target 50 into 80 when setting and into 0 when lowering, so an
  // unchanged 50 shows that neither call wrote.
  game_call<GameFn::system_list_set_auto_target>(array(), id_list({}), 1.0f);
  game_call<GameFn::system_list_lower_auto_target>(array(), id_list({}), 1.0f);
  for (std::uint32_t id = 0; id < 35; ++id) EXPECT_EQ(players().system(id).condition().get(), 50);

  // Ids past the end marker, negative ones among them, name no system; the
  // list goes on after them.
  game_call<GameFn::system_list_lower_auto_target>(array(),
                                                   id_list({36, 0xFFFFFFFF, 0x80000000, 3}), 1.0f);
  // Lowering 50 by its full share gives 0, so id 3 was reached behind the three ids that name no
  // system.
  EXPECT_EQ(players().system(3).condition().get(), 0);
  EXPECT_EQ(players().system(2).condition().get(), 50);
}

TEST_F(AutomaticTargets, InitialTargetsAndTheirBoundsTakeTheValueOfEverySystemBelowTheCount) {
  const ShipSystemSet set = players();
  for (std::uint32_t id = 0; id < 35; ++id) {
    // The values start at -3, so the test also shows that a negative value is taken as it is and
    // not raised to zero.
    set.system(id).value().set(static_cast<std::int32_t>(id) - 3);
    set.system(id).condition().set(99);
    set.system(id).effective().set(98);
  }
  // The count limits the loop, and with zero not even the first system may be written.
  set.count().set(0);
  game_call<GameFn::ship_init_auto_targets>(set.address());
  EXPECT_EQ(set.system(0).condition().get(), 99);

  set.count().set(10);
  for (const CallRoute route : kCallRoutes)
    call_by<GameFn::ship_init_auto_targets>(route, set.address());
  for (std::uint32_t id = 0; id < 35; ++id) {
    const std::int32_t expected = id < 10 ? static_cast<std::int32_t>(id) - 3 : 99;
    EXPECT_EQ(set.system(id).condition().get(), expected) << id;
    EXPECT_EQ(set.system(id).effective().get(), id < 10 ? expected : 98) << id;
  }
}

TEST_F(AutomaticTargets, RestoringPutsEverySystemOfTheShipBackToFull) {
  const ShipRecord ship = add_ship({.kind = 4});
  const ShipSystemSet set(ship.systems().get());
  for (std::uint32_t id = 0; id < 20; ++id) {
    const ShipSystem system = set.system(id);
    // Each system gets its own maximum, 25 to 44, so restoring from the wrong system would give a
    // wrong number.
    system.maximum().set(25 + static_cast<std::int32_t>(id));
    system.value().set(1);
    system.value2().set(2);
    system.condition().set(3);
    system.effective().set(4);
    system.level().set(5);
    system.level2().set(6);
  }
  for (const CallRoute route : kCallRoutes)
    call_by<GameFn::ship_restore_all_systems>(route, ship.address());
  for (std::uint32_t id = 0; id < 20; ++id) {
    const ShipSystem system = set.system(id);
    const std::int32_t maximum = 25 + static_cast<std::int32_t>(id);
    EXPECT_EQ(system.value().get(), maximum);
    EXPECT_EQ(system.value2().get(), maximum);
    EXPECT_EQ(system.condition().get(), maximum);
    EXPECT_EQ(system.effective().get(), maximum);
    EXPECT_EQ(system.level().get(), 0);
    // Restoring clears level() but leaves level2() as it was.
    EXPECT_EQ(system.level2().get(), 6);
  }
  // The bound is the maximum now: a lower share gives the maximum.
  game_call<GameFn::system_list_set_auto_target>(set.systems().get(), id_list({0}), 0.6f);
  EXPECT_EQ(set.system(0).condition().get(), 25);
}

// Each list of the game's data names one system of its own: list k system
// 2k + 1.
constexpr std::array<std::uint32_t, 10> kTargetLists = {0x5656D4, 0x5656F4, 0x565718, 0x565730,
                                                        0x565748, 0x56575C, 0x56576C, 0x56579C,
                                                        0x5657AC, 0x5657BC};
// An enumerator's value is the index k into kTargetLists: C is 2 and so stands for system 5.
enum TargetList : std::uint32_t { A, B, C, D, E, F, G, H, I, J };

TEST_F(AutomaticTargets, EachHandlerChangesExactlyTheGroupsOfItsEntry) {
  using Changes = std::map<TargetList, std::int32_t>;
  // Systems start at target 500 and maximum 1000; lowered by 1.0, 0.8 and
  // 0.6 they keep 0, 100 and 200, set to 1.0, 0.9, 0.8, 0.7 and 0.6 of the
  // maximum they take 1000, 899, 800, 699 and 600.
  const std::array<std::pair<GameFn, Changes>, 11> handlers = {{
      {GameFn::auto_target_handler_01, {{A, 0}, {B, 0}, {C, 0}}},
      {GameFn::auto_target_handler_02, {{A, 0}, {B, 100}, {C, 200}}},
      {GameFn::auto_target_handler_03, {{A, 100}, {B, 100}}},
      {GameFn::auto_target_handler_04, {{G, 1000}, {D, 1000}}},
      {GameFn::auto_target_handler_05, {{G, 1000}, {H, 1000}, {D, 1000}, {E, 1000}}},
      {GameFn::auto_target_handler_06, {{G, 1000}, {H, 1000}, {I, 1000}, {D, 1000}, {E, 1000}}},
      {GameFn::auto_target_handler_07, {{G, 800}, {H, 699}, {I, 600}, {D, 1000}, {E, 600}}},
      {GameFn::auto_target_handler_08,
       {{G, 1000}, {H, 800}, {I, 600}, {D, 1000}, {E, 699}, {A, 1000}}},
      {GameFn::auto_target_handler_09,
       {{G, 1000}, {H, 899}, {I, 800}, {D, 1000}, {E, 899}, {F, 800}, {A, 1000}, {B, 899}}},
      {GameFn::auto_target_handler_10, {{J, 1000}}},
      {GameFn::auto_target_handler_11, {{J, 1000}}},
  }};
  // The fixed addresses get lists of one id and the end marker, so no two lists share a system and
  // a change points to exactly one of them.
  for (std::uint32_t k = 0; k < kTargetLists.size(); ++k)
    poke_words(kTargetLists[k], {2 * k + 1, 35});
  const ShipSystemSet set = players();

  for (const auto& [handler, changes] : handlers) {
    SCOPED_TRACE(game_function_info(handler).name);
    for (std::uint32_t id = 0; id < 35; ++id) {
      set.system(id).condition().set(500);
      set.system(id).maximum().set(1000);
    }
    game_call_address(guest_address_of(handler), set.systems().get());
    for (std::uint32_t id = 0; id < 35; ++id) {
      std::int32_t expected = 500;
      // Only odd ids are in a list, and halving one gives its list: 13 / 2 = 6 is G. Even ids, and
      // odd ones above 19, whose index no entry has, must keep 500.
      if (id % 2 == 1) {
        const auto changed = changes.find(static_cast<TargetList>(id / 2));
        if (changed != changes.end()) expected = changed->second;
      }
      EXPECT_EQ(set.system(id).condition().get(), expected) << "system " << id;
    }
  }
}

}  // namespace
