// The damage check: another ship's condition and status bits and its
// self-destruct countdown; the player's condition, the automatic power
// management and the power-failure countdown; the check's own guards.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <map>
#include <vector>

#include "game/binding/game_function.h"
#include "game/space/scene/space_scene_records.h"
#include "game/space/ships/automatic_targets.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/support/space_test.h"

namespace {

// The tests' clock starts here and now() keeps returning it after a test moves the clock, so a
// deadline can still be compared with the first check.
constexpr std::uint32_t kCheckNow = 300000;
constexpr std::uint8_t kOtherKind = 5;

class DamageCheck : public SpaceTest {
 protected:
  void SetUp() override {
    SpaceTest::SetUp();
    set_game_clock(kCheckNow);
    // The group percentages come from the map and not from the systems' values. They are looked up
    // at call time, so a test can change them after SetUp, and a group a test didn't name reads as
    // 0.
    for (const GameFn getter : {GameFn::ship_pct_systems_0_5, GameFn::ship_pct_systems_17_19,
                                GameFn::ship_pct_systems_8_11, GameFn::ship_pct_systems_15_16,
                                GameFn::ship_pct_systems_0_7, GameFn::ship_pct_systems_32_34,
                                GameFn::ship_pct_systems_13_18, GameFn::ship_pct_systems_27_31})
      fake_neighbour(getter, [this, getter](const RecordedCall&) {
        return static_cast<std::uint32_t>(pct[getter]);
      });
    // The whole word is returned, so that a test can set bits above the low byte of the result.
    fake_neighbour(GameFn::ship_is_faded_out, [this](const RecordedCall&) { return faded; });
    // These fakes record and do nothing else. In particular ship_destroy leaves the ship's record
    // in place, so its fields can still be read afterwards.
    for (const GameFn neighbour :
         {GameFn::N_dbg_msg, GameFn::sound_schedule_effect, GameFn::ship_destroy,
          GameFn::system_list_lower_auto_target, GameFn::system_list_set_auto_target,
          GameFn::system_list_auto_target_from_value})
      fake_neighbour(neighbour);
    // The check reaches the handlers through a table of 4-byte addresses in guest memory, so the
    // table has to be filled as well as the functions faked.
    for (std::uint32_t k = 0; k < kAutoTargetHandlerFunctions.size(); ++k) {
      fake_neighbour(kAutoTargetHandlerFunctions[k]);
      wr32(kAutoTargetHandlerTable + 4 * k, guest_address_of(kAutoTargetHandlerFunctions[k]));
    }
    wrf64(0x4F8E94, 100.0);
    wrf64(0x4F8E9C, 100.0);
    wrf64(0x4F8EA4, 0.5);
    wrf64(0x4F8EAC, 0.25);
  }

  static std::int32_t now() { return static_cast<std::int32_t>(kCheckNow); }
  static std::int32_t check(const ShipSystemSet& set) {
    return static_cast<std::int32_t>(game_call<GameFn::ship_damage_check>(set.address()));
  }
  static std::int32_t check_player(std::uint8_t automatic,
                                   const ShipSystemSet& set = player_systems()) {
    return static_cast<std::int32_t>(
        game_call<GameFn::ship_damage_check_player>(set.address(), automatic));
  }
  // Another ship with all four of its group percentages at `all`.
  ShipRecord other_ship(std::int32_t all) {
    // The percentages belong to the fixture and not to the ship: a later call changes what the
    // check sees for ships added earlier.
    for (const GameFn getter : {GameFn::ship_pct_systems_0_5, GameFn::ship_pct_systems_17_19,
                                GameFn::ship_pct_systems_8_11, GameFn::ship_pct_systems_15_16})
      pct[getter] = all;
    return add_ship({.kind = kOtherKind});
  }
  static ShipSystemSet set_of(const ShipRecord& ship) {
    return ShipSystemSet(ship.systems().get());
  }
  // The player's sums: outage and value, each as a part of its maximum.
  static void sums(std::int32_t outage, std::int32_t most_outage, std::int32_t value,
                   std::int32_t most_value) {
    const ShipSystemSet set = player_systems();
    set.outage_sum().set(outage);
    set.outage_max_sum().set(most_outage);
    set.value_sum().set(value);
    set.value_max_sum().set(most_value);
  }
  void player_pcts(std::int32_t p07, std::int32_t p3234, std::int32_t p1316, std::int32_t p2731) {
    pct[GameFn::ship_pct_systems_0_7] = p07;
    pct[GameFn::ship_pct_systems_32_34] = p3234;
    pct[GameFn::ship_pct_systems_13_18] = p1316;
    pct[GameFn::ship_pct_systems_27_31] = p2731;
  }
  // Above 20 these systems give the power group a bonus of 35, and at 20 or below they give none.
  static void power_systems(std::int32_t value) {
    for (const std::uint32_t id : {32u, 33u, 34u}) player_systems().system(id).value().set(value);
  }
  // The index of the one handler called; -1 for none.
  int handler_called() const {
    // The result is 99 if more than one handler ran, which no expected index equals. Two calls of
    // the same handler still count as that one.
    int called = -1;
    for (std::size_t k = 0; k < kAutoTargetHandlerFunctions.size(); ++k)
      if (!calls_of(kAutoTargetHandlerFunctions[k]).empty())
        called = called == -1 ? static_cast<int>(k) : 99;
    return called;
  }
  // The list operations called, each as {operation, list, factor bits}.
  std::vector<std::vector<std::uint32_t>> list_operations() const {
    std::vector<std::vector<std::uint32_t>> out;
    for (const NeighbourCall& call :
         calls_among({GameFn::system_list_lower_auto_target, GameFn::system_list_set_auto_target,
                      GameFn::system_list_auto_target_from_value})) {
      // Setting a target from the value takes no factor, so a 0 stands in its place and rows of
      // the three operations can be compared whole.
      const std::uint32_t operation = call.function == GameFn::system_list_lower_auto_target ? 0
                                      : call.function == GameFn::system_list_set_auto_target ? 1
                                                                                             : 2;
      out.push_back({operation, call.arguments[1], operation == 2 ? 0 : call.arguments[2]});
    }
    return out;
  }

  std::map<GameFn, std::int32_t> pct;
  std::uint32_t faded = 0;
};

using Operations = std::vector<std::vector<std::uint32_t>>;
// These must match the numbers that list_operations() gives the three functions.
constexpr std::uint32_t kLower = 0, kSet = 1, kFromValue = 2;
// The factors are compared as the bits of single-precision floats: 1.0, 0.1 and 0.05.
constexpr std::uint32_t kOne = 0x3F800000, kTenth = 0x3DCCCCCD, kTwentieth = 0x3D4CCCCD;

TEST_F(DamageCheck, AnotherShipsConditionAndStatusBitsComeFromItsFourGroups) {
  struct Case {
    std::int32_t a, b, c, d;
    std::uint32_t faded;
    std::int32_t condition;
    std::uint8_t bits;  // of +42
    std::uint8_t fade_bit;
  };
  // The conditions fit (2a + 3b + c + 2d) / 8, cut to a whole number. The fourth row is (100 + 0 +
  // 50 + 200) / 8 = 43.75, so 43. A group at or below 0 also sets a status bit: c at 0 gives 0x40
  // and b at 0 gives 0x10.
  const Case cases[] = {
      {100, 100, 0, 100, 0, 87, 0x40, 0},     {0, 0, 0, 0, 1, 0, 0x70, 0x02},
      {100, 100, 100, 100, 0x100, 100, 0, 0},  // only the result's low byte counts
      {50, 0, 50, 100, 0, 43, 0x10, 0},       {-4, 100, 100, 0, 0, 49, 0x30, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.condition);
    const ShipRecord ship = other_ship(0);
    pct[GameFn::ship_pct_systems_0_5] = c.a;
    pct[GameFn::ship_pct_systems_17_19] = c.b;
    pct[GameFn::ship_pct_systems_8_11] = c.c;
    pct[GameFn::ship_pct_systems_15_16] = c.d;
    faded = c.faded;
    // 0x8F has the three status bits clear and the others set, so the comparison below also shows
    // that the check leaves the other bits alone.
    ship.flag_byte(2).set(0x8F);
    // The fade bit starts as the opposite of what is expected, 0xFF when it must end clear and
    // 0xFD when it must end set, so a check that didn't write it would fail in either direction.
    ship.flag_byte(3).set(0xFD ^ (c.fade_bit == 0 ? 0x02 : 0));
    ship.timed_conditions().set(1);  // no self-destruct start
    EXPECT_EQ(check(set_of(ship)), c.condition);
    EXPECT_EQ(ship.flag_byte(2).get(), 0x8F | c.bits);
    EXPECT_EQ(ship.flag_byte(3).get(), 0xFD | c.fade_bit);
    // The condition is kept twice, in the ship's record and in its system set, and both must agree
    // with the returned value.
    EXPECT_EQ(ship.overall_condition().get(), c.condition);
    EXPECT_EQ(set_of(ship).overall_condition().get(), c.condition);
  }
}

TEST_F(DamageCheck, AnExhaustedShipStartsItsSelfDestructOnce) {
  const ShipRecord ship = other_ship(0);
  ship.scene_index().set(3);
  EXPECT_EQ(check(set_of(ship)), 0);
  EXPECT_EQ(ship.timed_conditions().get(), now() + 5820);
  auto messages = calls_of(GameFn::N_dbg_msg);
  ASSERT_EQ(messages.size(), 1u);
  // The record may hold more arguments than the two of interest, the ship's scene index and the
  // address of the text, so the rest is cut off before comparing.
  messages[0].arguments.resize(2);
  EXPECT_EQ(messages[0].arguments, (std::vector<std::uint32_t>{3, 0x4F8E63}));
  const auto schedules = calls_of(GameFn::sound_schedule_effect);
  // Two effects are scheduled along with the countdown. 582 and 1455 are a tenth and a quarter of
  // the countdown's 5820.
  ASSERT_EQ(schedules.size(), 2u);
  EXPECT_EQ(schedules[0].arguments[0], 128u);
  EXPECT_EQ(schedules[0].arguments[1], 582u);
  // The third argument is a byte flag, so its upper bits are masked off before the comparison.
  EXPECT_EQ(schedules[0].arguments[2] & 0xFF, 1u);
  EXPECT_EQ(schedules[1].arguments[0], 128u);
  EXPECT_EQ(schedules[1].arguments[1], 1455u);

  clear_neighbour_calls();
  // The ship is just as weak a quarter of the countdown later, but the running deadline blocks a
  // second start. The deadline is still counted from the first check, as now() doesn't follow the
  // clock.
  set_game_clock(kCheckNow + 1455);
  check(set_of(ship));
  EXPECT_TRUE(calls_among({GameFn::N_dbg_msg, GameFn::sound_schedule_effect}).empty());
  EXPECT_EQ(ship.timed_conditions().get(), now() + 5820);
}

TEST_F(DamageCheck, OnlyAWeakShipWithoutDeferredDestructionAndWithZeroPerformanceSelfDestructs) {
  struct Case {
    const char* name;
    std::int32_t all;
    std::int32_t deferred;
    float performance;
    bool starts;
  };
  // With all four groups equal the condition is that same number, so 19 and 20 stand on the two
  // sides of the limit. Performance is compared as a float: -0.0 equals zero, while the smallest
  // positive float, whose bits are 1, does not.
  const Case cases[] = {
      {"weak", 19, 0, 0.0f, true},
      {"negative zero", 0, 0, -0.0f, true},
      {"condition 20", 20, 0, 0.0f, false},
      {"destruction deferred", 0, 500, 0.0f, false},
      {"performance left", 0, 0, 1.0f, false},
      {"tiny performance", 0, 0, std::bit_cast<float>(1u), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_neighbour_calls();
    const ShipRecord ship = other_ship(c.all);
    ship.event_time().set(c.deferred);
    ship.performance().set(c.performance);
    check(set_of(ship));
    EXPECT_EQ(calls_of(GameFn::N_dbg_msg).size(), c.starts ? 1u : 0u);
    EXPECT_EQ(ship.timed_conditions().get(), c.starts ? now() + 5820 : 0);
  }
}

TEST_F(DamageCheck, TheCheckOfThePlayersShipIsTheAutomaticOneAndNeverSelfDestructs) {
  const ShipRecord ship = add_ship({.kind = kPlayerShipKind});
  sums(0, 100, 0, 100);
  player_pcts(0, 0, 0, 0);
  // Balance 50 and every group at 0: condition 6, weak, yet no countdown.
  EXPECT_EQ(check(player_systems()), 6);
  // A condition of 6 would start the countdown of another ship, which does so below 20.
  EXPECT_TRUE(calls_of(GameFn::N_dbg_msg).empty());
  EXPECT_EQ(ship.timed_conditions().get(), 0);
  // The balance of 50 selects handler 50 / 10 = 5. That a handler ran at all shows that the
  // general check passes the player on with automatic management switched on.
  EXPECT_EQ(handler_called(), 5);
  EXPECT_EQ(ship.overall_condition().get(), 6);
  EXPECT_EQ(player_systems().overall_condition().get(), 6);
}

TEST_F(DamageCheck, ANullSetIsLeftAloneAndASetWithoutShipEndsTheGame) {
  EXPECT_EQ(check(ShipSystemSet(0)), 0);
  // This set has systems but no ship that owns it. The null set above is passed over, while this
  // one fails an assertion that ends the game.
  const ShipSystemSet set = make_system_set(kOtherKind, 20);
  const AssertionFailure without_ship{0x4F8E02, 0x4F8DDC, 0x4F8E19, 0x4F8E06, 418, 0x4F8E3D};
  arm_assertion(without_ship);
  g_service_fakes = {};
  // The failing check doesn't return in the ordinary way, so it runs inside the helper that
  // expects the game to end; the assertion has to be armed before that.
  expect_game_end([&set] { check(set); });
  expect_assertion(without_ship);
}

TEST_F(DamageCheck, ThePlayersConditionWeighsTheBalanceAndFourGroups) {
  struct Case {
    const char* name;
    std::int32_t outage, most_outage, value, most_value, power;
    std::int32_t p07, p3234;
    int handler;
    std::int32_t condition, outage_pct, value_pct;
  };
  // The balance is the mean of the value percentage and 100 minus the outage percentage, and the
  // handler is a tenth of it. The condition is (balance + 2 x p3234 + p07 and the other two groups
  // at a total weight of 5) / 8. The first row gives (100 + 2 x 85 + 5 x 50) / 8 = 65. Without the
  // bonus it is 450 / 8, cut to 56. In the fifth row 80 + 35 is held at 100, which gives 68.
  const Case cases[] = {
      // balance 100 kept by the bonus; p3234 50 + 35.
      {"no outage, full values", 0, 100, 100, 100, 21, 50, 50, 10, 65, 0, 100},
      {"a power system at 20", 0, 100, 100, 100, 20, 50, 50, 10, 56, 0, 100},
      {"all out", 100, 100, 0, 100, 0, 50, 50, 0, 43, 100, 0},
      {"balance 63", 37, 100, 62, 100, 0, 50, 50, 6, 51, 37, 62},
      {"bonus over 100", 0, 100, 100, 100, 21, 50, 80, 10, 68, 0, 100},
      // A zero denominator gives the integer indefinite; no handler, clamped.
      {"no most outage", 0, 0, 100, 100, 0, 50, 50, -1, 100, INT_MIN, 100},
      {"no most outage, capped by the bonus", 0, 0, 100, 100, 21, 50, 50, 10, 65, INT_MIN, 100},
      {"no maximum value", 0, 100, 0, 0, 0, 50, 50, -1, 0, 0, INT_MIN},
  };
  mode9_screen().computer_control().set(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_neighbour_calls();
    sums(c.outage, c.most_outage, c.value, c.most_value);
    power_systems(c.power);
    player_pcts(c.p07, c.p3234, 50, 50);
    EXPECT_EQ(check_player(1), c.condition);
    EXPECT_EQ(handler_called(), c.handler);
    EXPECT_EQ(player_systems().outage_pct().get(), c.outage_pct);
    EXPECT_EQ(player_systems().value_pct().get(), c.value_pct);
  }
}

TEST_F(DamageCheck, TheConditionStaysWithin0To100WhateverTheGroupsSay) {
  sums(0, 100, 100, 100);
  // The outermost values could overflow a 32-bit sum of weighted groups, and even then the result
  // has to stay in range.
  const std::int32_t extremes[] = {INT_MIN, -1000, 0, 1000, INT_MAX};
  for (const std::int32_t p : extremes) {
    SCOPED_TRACE(p);
    player_pcts(p, p, p, p);
    const std::int32_t condition = check_player(0);
    EXPECT_GE(condition, 0);
    EXPECT_LE(condition, 100);
  }
}

TEST_F(DamageCheck, FailingGroupsRaiseOrLowerTheirListsUnderComputerControlOnly) {
  struct Case {
    const char* name;
    std::int32_t p07, p3234, p1316;
    std::uint8_t automatic;
    Operations operations;
  };
  // The operations are compared in sequence: the target from the value comes first, then the
  // reductions by list. At 5 percent two lists are lowered, and at 0 a third one follows.
  const Operations lowered_two = {
      {kFromValue, 0x5657BC, 0}, {kLower, 0x5656D4, kTenth}, {kLower, 0x5656F4, kTwentieth}};
  Operations lowered_three = lowered_two;
  lowered_three.push_back({kLower, 0x565718, kTwentieth});
  // A group at 9 counts as failing and one at 10 does not. A failing power group lowers lists,
  // while a failing first or third group sets its own list to the full factor 1.0.
  const Case cases[] = {
      {"power at 0", 50, 0, 50, 1, lowered_three},
      {"power at 5", 50, 5, 50, 1, lowered_two},
      {"power at 10", 50, 10, 50, 1, {}},
      {"first group failing", 9, 50, 50, 1, {{kSet, 0x56576C, kOne}}},
      {"third group failing", 50, 50, 9, 1, {{kSet, 0x565730, kOne}}},
      {"all failing", 0, 50, 0, 1, {{kSet, 0x56576C, kOne}, {kSet, 0x565730, kOne}}},
      {"without computer control", 0, 0, 0, 0, {}},
  };
  sums(50, 100, 50, 100);  // balance 50: handler 5
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_neighbour_calls();
    player_pcts(c.p07, c.p3234, c.p1316, 50);
    check_player(c.automatic);
    EXPECT_EQ(list_operations(), c.operations);
    // The handler runs whether or not a group fails. Switching the automatic argument off stops it
    // together with the list operations.
    EXPECT_EQ(handler_called(), c.automatic ? 5 : -1);
  }
}

TEST_F(DamageCheck, ThePlayersStatusBitsFollowItsGroups) {
  const ShipRecord ship = add_ship({.kind = kPlayerShipKind});
  struct Case {
    std::int32_t p07, p3234, p1316, p2731;
    std::uint8_t bits;
  };
  // The first group has bit 0x20 and the third 0x40, while the second and the fourth share 0x10. A
  // value of -1 counts like 0, and all four at 0 give 0x70.
  const Case cases[] = {{50, 50, 50, 50, 0},   {0, 50, 50, 50, 0x20}, {50, 50, -1, 50, 0x40},
                        {50, 0, 50, 50, 0x10}, {50, 50, 50, 0, 0x10}, {0, 0, 0, 0, 0x70}};
  sums(0, 100, 100, 100);
  power_systems(21);  // the bonus does not change the bit of the power group
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.bits));
    ship.flag_byte(2).set(0x8F);
    player_pcts(c.p07, c.p3234, c.p1316, c.p2731);
    check_player(0);
    EXPECT_EQ(ship.flag_byte(2).get(), 0x8F | c.bits);
  }
}

TEST_F(DamageCheck, TheGeneratorsTargetsFollowThePowerStateAndRunFullWhenTheShipIsWeak) {
  struct Case {
    const char* name;
    std::uint8_t automatic;
    std::int32_t word_a, word_b;  // power state +48 and +20
    std::int32_t p;               // every group
    std::int32_t target_a, target_b;
    bool from_value;
  };
  // A target is the maximum of 200 times the power state's percentage: 40 gives 80 and 60 gives
  // 120. Under control a low word is replaced by a fixed share, half for the first generator and a
  // quarter for the second. A weak ship runs at 200, but in the sixth row the low word still holds
  // the first generator at 100.
  const Case cases[] = {
      {"by the words", 0, 40, 60, 50, 80, 120, false},
      {"low words without control", 0, 10, 5, 50, 20, 10, false},
      {"low words under control", 1, 10, 5, 50, 100, 50, false},
      {"weak under control", 1, 40, 60, 12, 200, 200, false},
      {"very weak under control", 1, 40, 60, 0, 200, 200, true},
      {"very weak with low words", 1, 10, 60, 0, 100, 200, true},
      {"very weak without control", 0, 40, 60, 0, 80, 120, false},
  };
  const ShipSystem generator_a = player_systems().system(34);
  const ShipSystem generator_b = player_systems().system(33);
  generator_a.maximum().set(200);
  generator_b.maximum().set(200);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_neighbour_calls();
    // The indices run against the system numbers: percentage 1 drives system 34 and percentage 0
    // drives system 33.
    player_systems().regulators().generator_percentage(1).set(c.word_a);
    player_systems().regulators().generator_percentage(0).set(c.word_b);
    // balance 50 and every group at p give a condition of (50 + 7p) / 8.
    sums(0, 100, 0, 100);
    player_pcts(c.p, c.p, c.p, c.p);
    player_systems().value_pct().set(0);
    check_player(c.automatic);
    EXPECT_EQ(generator_a.condition().get(), c.target_a);
    EXPECT_EQ(generator_b.condition().get(), c.target_b);
    const Operations operations = list_operations();
    // With p at 0 the groups are failing as well and issue operations of their own, so only the
    // last entry tells whether the very weak state added its own.
    const bool ends_from_value =
        !operations.empty() &&
        operations.back() == (std::vector<std::uint32_t>{kFromValue, 0x5657BC, 0});
    EXPECT_EQ(ends_from_value, c.from_value);
  }
}

TEST_F(DamageCheck, ThePowerFailureCountdownRunsOutOnlyWhenChecksAreFarApart) {
  const ShipRecord ship = add_ship({.kind = kPlayerShipKind});
  sums(0, 100, 4, 100);  // a value percentage of 4
  player_pcts(9, 4, 50, 50);
  std::uint32_t clock = kCheckNow;
  // The condition for the countdown holds at each of the 20 checks, and each one pushes the
  // deadline to 5820 after itself. Checks 1455 apart therefore never reach it, however long the
  // failure lasts.
  for (int i = 0; i < 20; ++i, clock += 1455) {
    set_game_clock(clock);
    check_player(0);
  }
  EXPECT_TRUE(calls_of(GameFn::ship_destroy).empty());
  // The loop has moved clock one step past the last check, hence the 1455 taken off.
  EXPECT_EQ(ship.power_failure_deadline().get(), static_cast<std::int32_t>(clock - 1455 + 5820));

  // A clock equal to the deadline is not past it, so this check destroys nothing and moves the
  // deadline on once more.
  set_game_clock(clock - 1455 + 5820);
  check_player(0);
  EXPECT_TRUE(calls_of(GameFn::ship_destroy).empty());
  // The deadline is read again because the check before has just moved it; one more than that is
  // the first moment that counts as too late.
  set_game_clock(static_cast<std::uint32_t>(ship.power_failure_deadline().get()) + 1);
  const std::int32_t deadline = ship.power_failure_deadline().get();
  check_player(0);
  const auto destroyed = calls_of(GameFn::ship_destroy);
  ASSERT_EQ(destroyed.size(), 1u);
  EXPECT_EQ(destroyed[0].arguments[0], ship.address());
  // The check that destroys the ship no longer moves the deadline.
  EXPECT_EQ(ship.power_failure_deadline().get(), deadline);
}

TEST_F(DamageCheck, ThePowerFailureCountdownNeedsAllThreeConditions) {
  const ShipRecord ship = add_ship({.kind = kPlayerShipKind});
  struct Case {
    std::int32_t p07, p3234, value;
    bool armed;
  };
  // The limits are below 10 for the first group, below 5 for the power group and below 5 for the
  // value percentage. The three later rows each lift one number to its limit and must not arm the
  // countdown.
  const Case cases[] = {{9, 4, 4, true}, {10, 4, 4, false}, {9, 5, 4, false}, {9, 4, 5, false}};
  for (const Case& c : cases) {
    // The ship is shared by the cases, so the deadline armed by one has to be cleared before the
    // next.
    ship.power_failure_deadline().set(0);
    sums(0, 100, c.value, 100);
    player_pcts(c.p07, c.p3234, 50, 50);
    check_player(0);
    EXPECT_EQ(ship.power_failure_deadline().get(), c.armed ? now() + 5820 : 0);
  }
}

TEST_F(DamageCheck, WithoutAShipTheCountdownEndsTheSpaceFlight) {
  // The player's set between scenes: no ship, its own deadline.
  player_systems().owner().set(0);
  sums(0, 100, 0, 100);
  player_pcts(0, 0, 50, 50);
  // The first check sets the deadline to 6820. The second comes exactly at 6820, which is not past
  // it, and moves it to 12640. The third at 12641 is one too late.
  set_game_clock(1000);
  check_player(0);
  set_game_clock(1000 + 5820);
  check_player(0);
  EXPECT_EQ(SpaceFrameState::leave.get(), 0);
  set_game_clock(1000 + 5820 + 5821);
  check_player(0);
  // With no ship to destroy, the expired countdown asks for mode 510 and for leaving the space
  // flight.
  EXPECT_EQ(kSpaceNextMode.get(), 510);
  EXPECT_EQ(SpaceFrameState::leave.get(), 1);
  EXPECT_TRUE(calls_of(GameFn::ship_destroy).empty());
}

TEST_F(DamageCheck, ASetOfAShipThatLeftGivesNothingAndChangesNothing) {
  const ShipSystemSet set = make_system_set(kOtherKind, ShipSystemSet::kOtherSystems);
  set.outage_max_sum().set(100);
  set.value_max_sum().set(100);
  // The whole record is copied, so a write to any field of the set shows, and not just one to the
  // condition or the percentages.
  const std::vector<std::uint8_t> before = peek_bytes(set.address(), ShipSystemSet::kBytes);
  // Unlike the general check, which ends the game for a set without a ship, the player's check
  // returns 0 for it with either setting of the automatic argument.
  EXPECT_EQ(check_player(0, set), 0);
  EXPECT_EQ(check_player(1, set), 0);
  EXPECT_EQ(peek_bytes(set.address(), ShipSystemSet::kBytes), before);
  EXPECT_TRUE(neighbour_calls().empty());
}

using DamageCheckDeathTest = DamageCheck;

// A suite name ending in DeathTest makes googletest run it ahead of the ordinary suites.
TEST_F(DamageCheckDeathTest, AHandlerEntryThatNamesNoGameFunctionEndsTheProgram) {
  mode9_screen().computer_control().set(1);
  sums(50, 100, 50, 100);
  player_pcts(50, 50, 50, 50);
  // The balance of 50 selects entry 5, so the table is spoilt at exactly the entry this check will
  // use.
  wr32(kAutoTargetHandlerTable + 4 * 5, 0x00123456);
  // The check runs in a child process, so its exit doesn't stop the test program. Both the exit
  // code 1 and the message on the error output must match.
  EXPECT_EXIT(check_player(1), ::testing::ExitedWithCode(1), "unknown code 00123456");
}

}  // namespace
