// The value steps of the three families (supplied, charged, regaining), the
// target's follow of the automatic target, the standby drain, and the two
// gauge percentages with their one-unit rounding.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/power/power_test.h"

namespace {

constexpr std::int32_t kStepNow = 300000;
// Clock units per unit of change of the subject.
constexpr std::int32_t kPeriod = 100;

// Each test runs one step on system 6 and compares the system, the store and the due time. The
// bench starts with the value at its target of 100 and the change one clock unit overdue, so
// nothing moves until a test shifts the value or the target.
class SystemValueSteps : public PowerTest {
 protected:
  void SetUp() override {
    PowerTest::SetUp();
    set_game_clock(kStepNow);
    // Off by default, so that the target stays where a test puts it instead of following the
    // automatic target.
    mode9_screen().computer_control().set(0);
    kCurrentSpaceScreen.set(kMode7SpaceScreen);
    subject().maximum().set(200);
    subject().value().set(100);
    subject().value2().set(100);
    subject().change_period().set(kPeriod);
    subject().next_change_time().set(kStepNow - 1);
    power().store().set(100);
    // The charge step's pool starts empty, so no charging can happen until a test fills it or a
    // discharge adds a unit.
    power().store_setting(0).set(0);
  }

  static ShipSystem subject() { return system(6); }
  // Takes the function as a run-time value, so that one test can loop over several families. For
  // another ship's set it works on that set's system 6, not on subject().
  static void step(GameFn function, const ShipSystemSet& set = players()) {
    game_call_address(guest_address_of(function), set.address(), set.system(6).address());
  }
  static void supply() { step(GameFn::ship_system_supply_step); }
  static void charge() { step(GameFn::ship_system_charge_step); }
  static void regain() { step(GameFn::ship_system_regen_step); }
  static std::int32_t store() { return power().store().get(); }
  static std::int32_t value() { return subject().value().get(); }
  // Relative to the clock: -1 means the due time from SetUp was left alone, kPeriod that a full
  // period was started.
  static std::int32_t next_change() { return subject().next_change_time().get() - kStepNow; }
};

TEST_F(SystemValueSteps, ASystemWithAnOutageOnlyShowsZeroPercentOnItsGauge) {
  const GameFn steps[] = {GameFn::ship_system_supply_step, GameFn::ship_system_charge_step,
                          GameFn::ship_system_regen_step};
  const GaugeItem gauge = make_gauge();
  subject().gauge_a().set(gauge.address());
  subject().level().set(1);
  // A target above the value, an overdue change and a standby drain give the step something to do,
  // so an unchanged value shows that the outage holds it back.
  subject().value2().set(150);
  subject().standby_drain().set(50);
  for (const GameFn function : steps) {
    SCOPED_TRACE(static_cast<int>(function));
    gauge.first_value().set(40);
    gauge.second_value().set(60);
    const std::vector<std::uint8_t> before = peek_bytes(power().address(), 104);
    step(function);
    EXPECT_EQ(gauge.first_value().get(), 0);
    EXPECT_EQ(gauge.second_value().get(), 0);
    EXPECT_EQ(value(), 100);
    EXPECT_EQ(peek_bytes(power().address(), 104), before) << "neither store nor sums";
  }
}

// The rise is one unit plus one for each whole period of lateness, at most five. A store above 0
// is enough to start, and the whole rise is then charged to it: 4 periods late gives 1 + 4 = 5
// units, and a store of 1 ends at 1 - 5 = -4.
TEST_F(SystemValueSteps, ASuppliedSystemRisesOnlyWithEnergyInTheStoreAndMayLeaveADebt) {
  subject().value2().set(150);
  struct Case {
    std::int32_t store, late, risen, store_after;
  };
  const Case cases[] = {
      {0, 1, 100, 0},             // never rises from an empty store
      {1, 4 * kPeriod, 105, -4},  // up to 5 units, leaving a debt
      {50, 1, 101, 49},
      {50, kPeriod, 102, 48},
      {50, 20 * kPeriod, 105, 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.store << " late by " << c.late);
    subject().value().set(100);
    subject().next_change_time().set(kStepNow - c.late);
    power().store().set(c.store);
    supply();
    EXPECT_EQ(value(), c.risen);
    EXPECT_EQ(store(), c.store_after);
    // A rise starts the next period from the clock, not from the old due time. Without energy the
    // due time stays put, so the lateness goes on growing.
    EXPECT_EQ(next_change(), c.risen == 100 ? -c.late : kPeriod);
  }
}

TEST_F(SystemValueSteps, ASuppliedSystemAboveItsTargetGivesAUnitBackEveryHalfPeriod) {
  const ShipSystem receiver = system(32);
  // The power state points to the system that may take the returned unit; here that is system 32.
  power().store_system().set(receiver.address());
  struct Case {
    std::int32_t outage, allotment;
    std::int32_t store_after, outage_after, allotment_after;
  };
  // A returned unit goes to one place only. With outage 3 and allotment 2 both drop by one and the
  // store stays at 100; otherwise the store gains the unit.
  const Case cases[] = {
      {0, 0, 101, 0, 0},  // into the store
      {3, 0, 101, 3, 0},  // the receiver needs both an outage and an allotment
      {3, 2, 100, 2, 1},  // restoration of the receiver
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.outage << " / " << c.allotment);
    subject().value().set(120);
    subject().next_change_time().set(kStepNow - 1);
    power().store().set(100);
    power().store_time().set(0);
    receiver.level().set(c.outage);
    receiver.level2().set(c.allotment);
    supply();
    EXPECT_EQ(value(), 119);
    EXPECT_EQ(next_change(), kPeriod / 2);
    EXPECT_EQ(store(), c.store_after);
    EXPECT_EQ(receiver.level().get(), c.outage_after);
    EXPECT_EQ(receiver.level2().get(), c.allotment_after);
    // The receiver's restoration time moves on by 291 only when the unit was used to restore it.
    EXPECT_EQ(power().store_time().get(), c.outage == c.outage_after ? 0 : kStepNow + 291);
  }
  // Not due: nothing moves.
  subject().next_change_time().set(kStepNow);
  // A due time equal to the clock is not yet due; the clock must have passed it, which is why
  // SetUp uses kStepNow - 1.
  supply();
  EXPECT_EQ(value(), 119);
}

// The drain is worth 10 units per 291 clock units, cut to whole units: 146 idle units give 10 x
// 146 / 291 = 5.02, so 5, while 20 give 0.69 and take nothing. Longer idling is capped at the full
// 10.
TEST_F(SystemValueSteps, TheStandbyDrainAccumulatesToWholeUnitsInTheSpaceScreens) {
  subject().standby_drain().set(10);
  subject().next_change_time().set(kStepNow + 1);  // no value step due
  struct Case {
    std::int32_t screen, idle, store, drained_store, drained_value;
    bool taken;
  };
  // The cost is not split: with 5 in the store and 10 to pay, the store keeps its 5 and the value
  // pays all 10.
  const Case cases[] = {
      {7, 291, 100, 90, 100, true},    // a full period: the whole drain
      {9, 2910, 100, 90, 100, true},   // more than a period drains no more
      {9, 146, 100, 95, 100, true},    // half a period: 5
      {7, 20, 100, 100, 100, false},   // 0.68 of a unit waits
      {7, 291, 5, 5, 90, true},        // the store lacks it: the value pays
      {4, 291, 100, 100, 100, false},  // not in a space screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "screen " << c.screen << ", idle " << c.idle);
    kCurrentSpaceScreen.set(c.screen);
    subject().standby_drain_time().set(kStepNow - c.idle);
    subject().value().set(100);
    power().store().set(c.store);
    supply();
    EXPECT_EQ(store(), c.drained_store);
    EXPECT_EQ(value(), c.drained_value);
    // Taking a drain restarts the idle time at the clock and drops the fraction. When nothing is
    // taken the old time stays, so that short idle spells add up to a whole unit.
    EXPECT_EQ(subject().standby_drain_time().get(), c.taken ? kStepNow : kStepNow - c.idle);
  }
  // The value does not fall below 0.
  kCurrentSpaceScreen.set(kMode9SpaceScreen);
  subject().value().set(3);
  subject().value2().set(3);
  // With an empty store the value has to pay 10 out of 3, which would give -7 without the floor.
  power().store().set(0);
  subject().standby_drain_time().set(kStepNow - 291);
  supply();
  EXPECT_EQ(value(), 0);
}

TEST_F(SystemValueSteps, UnderAutomaticControlTheTargetFollowsTheAutomaticTargetOneUnitAStep) {
  const GaugeItem gauge = make_gauge();
  subject().gauge_a().set(gauge.address());
  mode9_screen().computer_control().set(1);
  subject().condition().set(180);
  subject().effective().set(120);                   // the ceiling
  subject().next_change_time().set(kStepNow + 10);  // not due: no follow
  supply();
  EXPECT_EQ(subject().value2().get(), 100);
  EXPECT_EQ(subject().condition().get(), 180);

  // Once due, the step first lowers the automatic target from 180 to the ceiling of 120 and then
  // moves the target one unit toward it, from 100 to 101. The empty store keeps the value at 100,
  // so the target moves even when the value cannot.
  subject().next_change_time().set(kStepNow - 1);
  power().store().set(0);
  supply();
  EXPECT_EQ(subject().condition().get(), 120);
  EXPECT_EQ(subject().value2().get(), 101);
  EXPECT_EQ(gauge.first_value().get(), 50) << "101 of 200";
  EXPECT_EQ(gauge.second_value().get(), 50);

  // Without computer control the player's target stays.
  mode9_screen().computer_control().set(0);
  // The change is still overdue, because the value could not rise before, so only the switched-off
  // computer control keeps the target at 101.
  supply();
  EXPECT_EQ(subject().value2().get(), 101);
}

// Computer control is off here, so for another ship the follow does not depend on it. The planted
// target of 50 is replaced by the maximum of 200 before the move toward 0, and the demand is then
// 199 - 100 = 99.
TEST_F(SystemValueSteps, AnotherShipsSystemAimsAtItsMaximumAndFollowsItsAutomaticTarget) {
  const ShipSystemSet other(add_ship({.kind = 5}).systems().get());
  const ShipSystem system = other.system(6);
  system.maximum().set(200);
  system.value().set(100);
  system.value2().set(50);
  system.condition().set(0);
  system.change_period().set(kPeriod);
  step(GameFn::ship_system_supply_step, other);
  EXPECT_EQ(system.value2().get(), 199) << "the maximum, then one unit toward 0";
  EXPECT_EQ(other.regulators().demand_sum().get(), 99);
  EXPECT_EQ(other.regulators().load_sum().get(), 100);
}

// The demand share is target minus value with its sign kept, so a system above its target lowers
// the sum: 100 - 120 = -20. The change is not due, so the value is still 120 when the sums are
// taken.
TEST_F(SystemValueSteps, TheSupplyStepAddsTheShortfallToTheDemandAndTheValueToTheLoad) {
  power().demand_sum().set(7);
  power().load_sum().set(9);
  subject().value().set(120);
  subject().value2().set(100);
  subject().next_change_time().set(kStepNow + 1);
  supply();
  EXPECT_EQ(power().demand_sum().get(), 7 - 20);
  EXPECT_EQ(power().load_sum().get(), 9 + 120);
}

// Unlike the supply step, a charge needs its full price of 25 from a single source, tried in the
// order store, output A, output B, and it also uses up one unit of the pool.
TEST_F(SystemValueSteps, AChargedSystemGives20PerUnitButNeeds25AndAUnitOfThePool) {
  // Discharge: a unit into the pool and 20 into the store.
  subject().value().set(120);
  charge();
  EXPECT_EQ(value(), 119);
  EXPECT_EQ(store(), 120);
  EXPECT_EQ(power().store_setting(0).get(), 1);
  EXPECT_EQ(next_change(), kPeriod / 2);

  struct Case {
    std::int32_t pool, store, a, b;
    bool charged;
    std::int32_t store_after, a_after, b_after;
  };
  // Exactly 25 is enough, as output B shows, and a negative output A is passed over untouched. In
  // the last case the three sources hold 72 together, but none has 25 alone, so nothing is
  // charged.
  const Case cases[] = {
      {0, 100, 0, 0, false, 100, 0, 0},  // an empty pool: never
      {1, 30, 0, 0, true, 5, 0, 0},
      {1, 24, 30, 0, true, 24, 5, 0},
      {1, 24, -30, 25, true, 24, -30, 0},
      {2, 24, 24, 24, false, 24, 24, 24},  // no source holds a portion
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pool << ", " << c.store << ", " << c.a << ", " << c.b);
    subject().value().set(100);
    subject().value2().set(150);
    subject().next_change_time().set(kStepNow - 1);
    power().store_setting(0).set(c.pool);
    power().store().set(c.store);
    power().generator_output(0).set(c.a);
    power().generator_output(1).set(c.b);
    charge();
    EXPECT_EQ(value(), c.charged ? 101 : 100);
    EXPECT_EQ(power().store_setting(0).get(), c.charged ? c.pool - 1 : c.pool);
    EXPECT_EQ(store(), c.store_after);
    EXPECT_EQ(power().generator_output(0).get(), c.a_after);
    EXPECT_EQ(power().generator_output(1).get(), c.b_after);
    // A charge that fails keeps its due time and is tried again at the next step.
    EXPECT_EQ(next_change(), c.charged ? kPeriod : -1);
  }
  // The charge step adds nothing to the demand and load sums.
  EXPECT_EQ(power().demand_sum().get(), 0);
  EXPECT_EQ(power().load_sum().get(), 0);
}

TEST_F(SystemValueSteps, ARegainingSystemRisesWithoutEnergyButNotFromItsMaximum) {
  struct Case {
    std::int32_t value, target, late, after;
  };
  // The maximum is checked before the rise, not after it: 198 is below 200, so nine periods of
  // lateness add the capped five units and reach 203. Three periods give 1 + 3 = 4 units.
  const Case cases[] = {
      {100, 150, 1, 101},           {100, 150, 3 * kPeriod, 104},
      {198, 250, 9 * kPeriod, 203},  // below the maximum it may overshoot it
      {200, 250, 1, 200},            // at its maximum it stays
      {120, 100, 1, 119},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " toward " << c.target);
    subject().value().set(c.value);
    subject().value2().set(c.target);
    subject().next_change_time().set(kStepNow - c.late);
    regain();
    EXPECT_EQ(value(), c.after);
    // A fall also waits a full period here, where supplied and charged systems wait half of one.
    EXPECT_EQ(next_change(), c.after == c.value ? -c.late : kPeriod);
  }
  // Neither the rises nor the fall touched the store: regaining costs nothing, and a lost unit is
  // not paid back.
  EXPECT_EQ(store(), 100);
}

TEST_F(SystemValueSteps, ChargedAndRegainingGaugesShowTheirTargetOnlyUnderComputerControl) {
  const GaugeItem gauge = make_gauge();
  subject().gauge_a().set(gauge.address());
  subject().value2().set(150);
  // Not being due keeps value and target still, so the gauge shows 100 of 200 and 150 of 200.
  subject().next_change_time().set(kStepNow + 1);
  for (const GameFn function : {GameFn::ship_system_charge_step, GameFn::ship_system_regen_step}) {
    SCOPED_TRACE(static_cast<int>(function));
    // No percentage is -1, so a value of -1 afterwards proves that the step did not write the
    // target.
    gauge.first_value().set(-1);
    mode9_screen().computer_control().set(0);
    step(function);
    EXPECT_EQ(gauge.second_value().get(), 50);
    EXPECT_EQ(gauge.first_value().get(), -1);
    mode9_screen().computer_control().set(1);
    step(function);
    EXPECT_EQ(gauge.first_value().get(), 75);
  }
}

// The percentage is cut to a whole number and takes over the other one when they are less than a
// unit's worth apart. 49 of 50 gives 49 x 102 / 50 = 99.96, so 99, which becomes 100 or 98 beside
// those, but stays 99 beside 101.
TEST_F(SystemValueSteps, AGaugeWithinOneUnitOfItsOtherPercentageShowsTheSame) {
  // 102 over a maximum of 50: one unit is worth 2 points.
  wrf64(0x4F865D, 102.0);
  // Each of the two gauge functions reads a scale of its own, so both must be changed for the
  // cases to hold for both.
  wrf64(0x4F8665, 102.0);
  subject().maximum().set(50);
  const GaugeItem gauge = make_gauge();
  struct Case {
    std::int32_t amount, other, shown;
  };
  const Case cases[] = {
      {49, 100, 100},                 // 99 shows 100
      {49, 98, 98},                   // 99 shows 98
      {49, 99, 99},   {49, 101, 99},  // two points off
      {48, 96, 96},                   // 97 shows 96
      {48, 99, 97},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.amount << " against " << c.other);
    subject().value().set(c.amount);
    gauge.first_value().set(c.other);
    game_call<GameFn::gauge_set_current_pct>(subject().address(), gauge.address());
    EXPECT_EQ(gauge.second_value().get(), c.shown);

    // The same case is run with the roles swapped: the target is now computed and the current
    // percentage is the one to match.
    subject().value2().set(c.amount);
    gauge.second_value().set(c.other);
    game_call<GameFn::gauge_set_target_pct>(subject().address(), gauge.address());
    EXPECT_EQ(gauge.first_value().get(), c.shown);
  }
}

}  // namespace
