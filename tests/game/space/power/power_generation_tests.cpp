// The power step: the generators' outputs by interval, condition and level,
// the drift of their levels with its warnings, and the store with its cap,
// its gauge and the store system's outage.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/power/power_test.h"

namespace {

// Runs the power generation step on prepared ship sets and checks what a single call leaves behind
// in the generators, the regulator block and the store system. The fixture fixes the clock and
// fills the player's set; a test then shifts interval or change times into the past, calls
// generate() and reads the fields back. Output depends on time elapsed since the interval time,
// level drift on the change time, so the two can be tested apart. Loops run the set-up again per
// case where one step would alter the next. Warnings go to a recording fake, so no sound code
// takes part.
constexpr std::uint32_t kGenerationNow = 100000;

// Expected figures rest on the set-up: generator A at level 50 with condition 1, generator B at
// level 25 of 50 with condition 0.5, and 1000 units in the store. A plain generate() then yields
// outputs of 100 and 12.
class PowerGeneration : public PowerTest {
 protected:
  void SetUp() override {
    PowerTest::SetUp();
    fake_neighbour(GameFn::power_warning_sounds);
    set_up_player_power(kGenerationNow);
  }

  static void generate() { game_call<GameFn::ship_power_generate>(players().address()); }
  static std::int32_t output(std::uint32_t index) { return power().generator_output(index).get(); }
  // A level change of generator `index` due now.
  static void make_level_change_due(std::uint32_t index) {
    // One unit in the past is enough to count as due. The cast keeps the subtraction signed, as
    // the field is.
    power().generator_change_time(index).set(static_cast<std::int32_t>(kGenerationNow) - 1);
  }
  // Clock times are compared as signed values, so negative units give a moment in the past and the
  // result can go straight into a time field.
  static std::int32_t after(std::int32_t units) {
    return static_cast<std::int32_t>(kGenerationNow) + units;
  }
};

TEST_F(PowerGeneration, OutputsGrowWithTheElapsedIntervalUpToOneFullInterval) {
  struct Case {
    std::int32_t elapsed, a, b;
  };
  // The figures fit a full interval of 100 units for A and 200 for B, with fractions cut off: B at
  // 25 units gives 25 x 25 / 200 = 3.125, so 3, and at 100 units 12.5, so 12.
  const Case cases[] = {
      {10, 0, 0},   // not past A's shortest interval
      {20, 20, 0},  // nor past B's
      {25, 25, 3},    {100, 100, 12},
      {200, 100, 25}, {290 * 100, 100, 25},  // a long pause gives one full interval
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.elapsed);
    set_up_player_power(kGenerationNow);
    power().generator_interval_time(0).set(after(-c.elapsed));
    power().generator_interval_time(1).set(after(-c.elapsed));
    generate();
    EXPECT_EQ(output(0), c.a);
    EXPECT_EQ(output(1), c.b);
  }
}

TEST_F(PowerGeneration, ASecondCallWithinTheShortestIntervalGivesNothingAndChangesNothing) {
  make_level_change_due(0);
  make_level_change_due(1);
  generate();
  // The first call has to produce something, or the zero outputs expected below would prove
  // nothing.
  ASSERT_EQ(output(0), 100);
  struct Generator {
    std::int32_t level, interval_time, change_time, grace;
  };
  const auto snapshot = [](std::uint32_t g) {
    return Generator{generator(g).share().get(), power().generator_interval_time(g).get(),
                     power().generator_change_time(g).get(), power().generator_percentage(g).get()};
  };
  const Generator before[] = {snapshot(0), snapshot(1)};

  set_game_clock(kGenerationNow + 10);
  generate();
  for (std::uint32_t g = 0; g < 2; ++g) {
    SCOPED_TRACE(g);
    EXPECT_EQ(output(g), 0);
    const Generator now = snapshot(g);
    EXPECT_EQ(now.level, before[g].level);
    // The skipped call must not stamp its own time. Because the interval still counts from the
    // first call, the 10 units go on adding up; stamping them would let a fast frame rate starve
    // the generators.
    EXPECT_EQ(now.interval_time, static_cast<std::int32_t>(kGenerationNow));
    EXPECT_EQ(now.change_time, before[g].change_time);
    EXPECT_EQ(now.grace, before[g].grace);
  }
}

TEST_F(PowerGeneration, AConditionAtTheThresholdFollowsTheCurve) {
  struct Case {
    double threshold;
    std::int32_t value, a;
  };
  // The last factor, 0.5, is the level fraction. A threshold of 2.0 lies above the condition and
  // keeps the output linear, while reaching the threshold makes it jump: with 0.75, a value of 74
  // gives 74 and a value of 75 gives 150.
  const Case cases[] = {
      {2.0, 100, 100},  // 1 x 200 x 0.5
      {1.0, 100, 200},  // ((1 - 0.5) x 2 + 1) x 200 x 0.5
      {0.75, 75, 150},  // ((0.75 - 0.5) x 2 + 1) x 200 x 0.5
      {0.75, 74, 74},   // 0.74 x 200 x 0.5, below the threshold
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    set_up_player_power(kGenerationNow);
    wrf64(kAConditionThreshold, c.threshold);
    generator(0).value().set(c.value);
    generate();
    EXPECT_EQ(output(0), c.a);
  }
}

TEST_F(PowerGeneration, ADueDropFirstSpendsTheGraceThenLowersTheLevelByOne) {
  make_level_change_due(0);
  power().generator_percentage(0).set(100);
  generate();
  // A grace of 100 absorbs the drop and goes down to 99; the level stays at 50 and the next change
  // waits the plain 1455 units.
  EXPECT_EQ(power().generator_percentage(0).get(), 99);
  EXPECT_EQ(generator(0).share().get(), 50);
  EXPECT_EQ(power().generator_change_time(0).get(), after(1455));
  EXPECT_TRUE(calls_of(GameFn::power_warning_sounds).empty());

  set_up_player_power(kGenerationNow);
  make_level_change_due(0);
  make_level_change_due(1);
  generator(1).value().set(100);  // condition 1 above level 25 / 50
  generate();
  EXPECT_EQ(generator(0).share().get(), 49);
  // The new waiting time is worked out from the level after the drop: 1055 + 4 x 49 = 1251 for A,
  // and 1455 - 96 x 3 = 1167 for B. Using the old level would shift both.
  EXPECT_EQ(power().generator_change_time(0).get(), after(1055 + 4 * 49));
  EXPECT_EQ(generator(1).share().get(), 24);
  EXPECT_EQ(power().generator_change_time(1).get(), after(1455 - (120 - 24) * 3));
  EXPECT_EQ(power().generator_percentage(0).get(), 99);
}

TEST_F(PowerGeneration, ALevelRisesWithALowConditionOnlyWhileTheStoreHoldsMoreThan25) {
  struct Case {
    std::int32_t store, level;
  };
  // Condition 0.2 x rise factor 0.5 lies below level fraction 0.5.
  for (const Case c : {Case{26, 51}, Case{25, 50}}) {
    SCOPED_TRACE(c.store);
    set_up_player_power(kGenerationNow);
    make_level_change_due(0);
    generator(0).value().set(20);
    // The test looks at the store before this step's outputs go in. With 25 units the step itself
    // adds (20 + 12) >> 1 = 16, yet the level does not rise.
    power().store().set(c.store);
    generate();
    EXPECT_EQ(generator(0).share().get(), c.level);
    // A refused rise leaves the change time in the past, so it stays due and is tried again at the
    // next step. A rise that happens waits 4365 units, three times the plain 1455.
    EXPECT_EQ(power().generator_change_time(0).get(), c.level == 51 ? after(4365) : after(-1));
  }
  set_up_player_power(kGenerationNow);
  make_level_change_due(0);
  generator(0).value().set(1);
  // Condition 0.01 and a store of 1000 would both permit a rise, which leaves the top level as the
  // sole reason for standing still.
  generator(0).share().set(95);
  generate();
  EXPECT_EQ(generator(0).share().get(), 95) << "no level above 95";
}

TEST_F(PowerGeneration, LevelZeroGivesNoOutputAndFallsNoFurther) {
  make_level_change_due(0);
  generator(0).share().set(0);
  generate();
  EXPECT_EQ(output(0), 0);
  EXPECT_EQ(generator(0).share().get(), 0);
}

TEST_F(PowerGeneration, ALostLevelOfThePlayersGeneratorIsWarnedOfAtLevel50OrMeasure53AndBelow) {
  // Level over 64 and warning factor 64: at condition 1 the measure is the
  // level before the drop.
  wrf64(0x4F8565, 64.0);
  // Both constants are written once, ahead of the loop, because set_up_player_power renews the
  // ship's state but leaves them alone.
  wrf64(0x4F8591, 64.0);
  struct Drop {
    std::int32_t level;
    bool warned;
  };
  // Level 53 shows that the two limits are separate: the new level 52 is above 50, but the
  // measure, taken before the drop, is 53 and passes. Level 63 still drops, since 63 / 64 lies
  // below condition 1.
  const Drop drops[] = {
      {51, true},   // level 50 after the drop
      {53, true},   // level 52, measure 53
      {54, false},  // level 53, measure 54
      {63, false},
  };
  for (const Drop& d : drops) {
    SCOPED_TRACE(d.level);
    // Recorded calls pile up over the cases; without this a warning from level 51 would be counted
    // again for level 63.
    clear_neighbour_calls();
    set_up_player_power(kGenerationNow);
    make_level_change_due(0);
    generator(0).share().set(d.level);
    // B's interval has not elapsed: its step, warning test included, is
    // skipped.
    power().generator_interval_time(1).set(static_cast<std::int32_t>(kGenerationNow));
    generate();
    std::vector<NeighbourCall> calls = calls_of(GameFn::power_warning_sounds);
    // Equality covers the whole argument list, so it is brought to the three under test: generator
    // index, measure before the drop and level after it.
    for (NeighbourCall& call : calls) call.arguments.resize(3);
    const std::uint32_t measure = static_cast<std::uint32_t>(d.level);
    const std::uint32_t level = measure - 1;
    const std::vector<NeighbourCall> warned = {{GameFn::power_warning_sounds, {0, measure, level}}};
    EXPECT_EQ(calls, d.warned ? warned : std::vector<NeighbourCall>{});
  }
}

TEST_F(PowerGeneration, ADropOfGeneratorALetsGeneratorBsWarningTestPassInTheSameCall) {
  wrf64(0x4F8565, 64.0);
  wrf64(0x4F8591, 64.0);
  // The mark that a level was lost serves both generators within a call. A's drop from 60 to 59
  // sets it and fails its own limits; B, tested next, passes with measure 50 and level 25 although
  // its level did not move.
  make_level_change_due(0);
  generator(0).share().set(60);
  // B: no level change due; condition 0.5 x level fraction 0.5 x 200 = 50.
  generate();
  std::vector<NeighbourCall> calls = calls_of(GameFn::power_warning_sounds);
  for (NeighbourCall& call : calls) call.arguments.resize(3);
  EXPECT_EQ(calls, (std::vector<NeighbourCall>{{GameFn::power_warning_sounds, {1, 50, 25}}}))
      << "generator A at level 59 and measure 60 is not warned of, B is";
}

TEST_F(PowerGeneration, OtherShipsUseSystems19To17AndAreNeverWarned) {
  const ShipSystemSet other(add_ship({.kind = 3}).systems().get());
  const SystemRegulatorBlock state = other.regulators();
  // Generator A is system 19 here and B is 18, with the store at 17. The regulator block is filled
  // by hand because set_up_player_power prepares just the player's set.
  const std::uint32_t ids[] = {19, 18};
  for (std::uint32_t g = 0; g < 2; ++g) {
    const ShipSystem generator = other.system(ids[g]);
    generator.value().set(100);
    generator.maximum().set(100);
    generator.share().set(g == 0 ? 50 : 25);
    state.generator_interval_time(g).set(static_cast<std::int32_t>(kGenerationNow) - 1000);
    state.generator_change_time(g).set(static_cast<std::int32_t>(kGenerationNow) - 1);
    state.generator_percentage(g).set(99);
  }
  // The store is capped by this maximum, so it must be there for (100 + 50) >> 1 = 75 to stay in
  // the store.
  other.system(17).maximum().set(2400);
  game_call<GameFn::ship_power_generate>(other.address());
  EXPECT_EQ(state.generator_output(0).get(), 100);
  EXPECT_EQ(state.generator_output(1).get(), 50);
  EXPECT_EQ(state.store().get(), 75);
  EXPECT_EQ(other.system(17).value().get(), 75);
  EXPECT_EQ(other.system(19).share().get(), 49);
  EXPECT_EQ(other.system(18).share().get(), 24);
  // Levels 49 and 24 are low enough for a warning on the player's ship, so the silence comes from
  // whose set this is.
  EXPECT_TRUE(calls_of(GameFn::power_warning_sounds).empty());
  EXPECT_EQ(power().store().get(), 1000) << "the player's set is not touched";
}

TEST_F(PowerGeneration, TheStoreTakesHalfTheOutputsUpToItsCapAndNeverStaysNegative) {
  struct Case {
    std::int32_t store, outage;  // of the store system's most outage 4
    double output_factor_a;
    std::int32_t stored;
  };
  const Case cases[] = {
      {1000, 0, 200.0, 1056},  // + (100 + 12) >> 1
      {2390, 0, 200.0, 2400},  // capped by the maximum
      {2390, 1, 200.0, 1800},  // 2400 x 3 / 4
      {1000, 4, 200.0, 0},     // an outage of the whole most outage empties it
      {-4, 0, 200.0, 52},      // a debt of the value steps is paid first
      {10, 0, -400.0, 0},      // (-200 + 12) >> 1 leaves no negative store
      {-20, 0, -2.0, 0},       // (-1 + 12) >> 1 = 5 does not cover the debt
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.store << " with outage " << c.outage);
    set_up_player_power(kGenerationNow);
    wrf64(kAOutputFactor, c.output_factor_a);
    power().store().set(c.store);
    // In the store system, level holds the outage: 0 means whole, and a value equal to level_max
    // means that no capacity is left.
    store_system().level().set(c.outage);
    generate();
    EXPECT_EQ(power().store().get(), c.stored);
    // The capped and floored store is copied into the store system's value, so the two must agree
    // after each step.
    EXPECT_EQ(store_system().value().get(), c.stored);
  }
}

TEST_F(PowerGeneration, TheStoreGaugeShowsAPercentageAbove97AsFull) {
  const GaugeItem gauge = make_gauge();
  store_system().gauge_a().set(gauge.address());
  // A maximum of 100 makes the store its own percentage, and interval times equal to the clock
  // keep the generators from adding to it.
  store_system().maximum().set(100);
  power().generator_interval_time(0).set(static_cast<std::int32_t>(kGenerationNow));
  power().generator_interval_time(1).set(static_cast<std::int32_t>(kGenerationNow));
  struct Case {
    std::int32_t store, shown;
  };
  for (const Case c : {Case{50, 50}, Case{97, 97}, Case{98, 100}, Case{99, 100}, Case{100, 100}}) {
    SCOPED_TRACE(c.store);
    power().store().set(c.store);
    generate();
    EXPECT_EQ(gauge.second_value().get(), c.shown);
  }
}

TEST_F(PowerGeneration, TheStoreSystemsOutageDropsOncePerSecondWhileThereIsEnergy) {
  struct Case {
    std::int32_t store;
    bool generating;
    std::int32_t outage;
  };
  const Case cases[] = {
      {0, true, 2},   // the outputs of this step
      {5, false, 2},  // the store
      {0, false, 3},  // neither: the outage stays, its time moves on
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.store << (c.generating ? " generating" : ""));
    set_up_player_power(kGenerationNow);
    if (!c.generating) {
      power().generator_interval_time(0).set(static_cast<std::int32_t>(kGenerationNow));
      power().generator_interval_time(1).set(static_cast<std::int32_t>(kGenerationNow));
    }
    power().store().set(c.store);
    store_system().level().set(3);
    store_system().level2().set(2);
    power().store_time().set(static_cast<std::int32_t>(kGenerationNow) - 1);
    generate();
    EXPECT_EQ(store_system().level().get(), c.outage);
    // Outage and allotment start one apart, at 3 and 2, and step down together, so the difference
    // of 1 holds whether or not a unit was worked off.
    EXPECT_EQ(store_system().level2().get(), c.outage - 1);
    EXPECT_EQ(power().store_time().get(), after(291));
  }
  // Not yet due, or without an allotment: nothing moves.
  for (const std::int32_t allotment : {2, 0}) {
    set_up_player_power(kGenerationNow);
    store_system().level().set(3);
    store_system().level2().set(allotment);
    // The passes fail for different reasons: a time equal to the clock is not yet due, and a due
    // time without an allotment has nothing to spend.
    power().store_time().set(allotment == 0 ? after(-1) : after(0));
    generate();
    EXPECT_EQ(store_system().level().get(), 3);
    EXPECT_EQ(store_system().level2().get(), allotment);
  }
}

TEST_F(PowerGeneration, ASetWithoutItsPowerSystemsOrWithZeroMaximaStaysSafe) {
  // 34 systems: generator A would lie past the array.
  players().count().set(34);
  const std::vector<std::uint8_t> before = peek_bytes(players().address(), ShipSystemSet::kBytes);
  // All 35 systems are still in memory although the count says 34, so a write to generator A's
  // record, index 34, would show up here.
  const std::vector<std::uint8_t> systems_before =
      peek_bytes(players().systems().get(), 35 * ShipSystem::kBytes);
  generate();
  EXPECT_EQ(peek_bytes(players().address(), ShipSystemSet::kBytes), before);
  EXPECT_EQ(peek_bytes(players().systems().get(), 35 * ShipSystem::kBytes), systems_before);

  // Zero maxima give the x87's indefinite results, never a negative store.
  players().count().set(35);
  set_up_player_power(kGenerationNow);
  generator(0).maximum().set(0);
  generator(1).maximum().set(0);
  store_system().maximum().set(0);
  store_system().level_max().set(0);
  store_system().level().set(1);
  const GaugeItem gauge = make_gauge();
  store_system().gauge_a().set(gauge.address());
  generate();
  // 100 / 0 is an infinity, which no 32-bit integer can hold; the x87 then stores 0x80000000,
  // which is INT32_MIN. The output and the gauge keep that value, while the store is raised to 0.
  EXPECT_EQ(output(0), INT32_MIN);
  EXPECT_EQ(power().store().get(), 0);
  EXPECT_EQ(gauge.second_value().get(), INT32_MIN);
}

}  // namespace
