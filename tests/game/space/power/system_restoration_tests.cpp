// Working off outage at the rate of the allotment, paid from the store or
// the generators' outputs; the allotment gauge; the sums; and the cap of the
// automatic allotment requests of a category.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "game/binding/game_function.h"
#include "runtime/machine/guest_memory.h"
#include "runtime/machine/interrupts.h"
#include "runtime/machine/keyboard_interrupts.h"
#include "tests/game/space/power/power_test.h"
#include "tests/game/support/binding_checks.h"

namespace {

constexpr std::int32_t kRestorationNow = 200000;

class SystemRestoration : public PowerTest {
 protected:
  void SetUp() override {
    PowerTest::SetUp();
    set_game_clock(kRestorationNow);
    mode9_screen().computer_control().set(0);
    subject().maximum().set(200);
    subject().value2().set(150);
    subject().level_max().set(20);
    subject().level().set(10);
    subject().next_restoration_time().set(kRestorationNow - 1);
    power().store().set(100);
  }

  static ShipSystem subject() { return system(5); }
  static void restore(const ShipSystemSet& set = players()) {
    game_call<GameFn::ship_system_restore_step>(set.address(), set.system(5).address());
  }
};

TEST_F(SystemRestoration, WithoutComputerControlAnAllotmentOfZeroWorksOffNothing) {
  const GaugeItem gauge = make_gauge();
  subject().gauge_b().set(gauge.address());
  for (std::int32_t step = 0; step < 20; ++step) {
    set_game_clock(static_cast<std::uint32_t>(kRestorationNow + 291 * step));
    restore();
  }
  EXPECT_EQ(subject().level().get(), 10);
  EXPECT_EQ(subject().level2().get(), 0);
  EXPECT_EQ(gauge.second_value().get(), 50) << "the gauge shows the outage";
  EXPECT_EQ(gauge.first_value().get(), 0);
  EXPECT_EQ(power().store().get(), 100);
}

TEST_F(SystemRestoration, TheAllotmentIsKeptToTheOutageAndTheOutageToItsMaximum) {
  subject().next_restoration_time().set(kRestorationNow + 100);  // not due
  struct Case {
    std::int32_t outage, allotment, kept_outage, kept_allotment;
  };
  const Case cases[] = {
      {10, 15, 10, 10},  // the slider above the outage
      {10, 4, 10, 4},
      {25, 25, 20, 20},  // both above the most outage
      {25, 3, 20, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.outage << " / " << c.allotment);
    subject().level().set(c.outage);
    subject().level2().set(c.allotment);
    restore();
    EXPECT_EQ(subject().level().get(), c.kept_outage);
    EXPECT_EQ(subject().level2().get(), c.kept_allotment);
  }
}

TEST_F(SystemRestoration, UnderAutomaticControlTheAllotmentIsTheWholeOutage) {
  subject().next_restoration_time().set(kRestorationNow + 100);
  subject().allotment_request().set(3);
  mode9_screen().computer_control().set(1);
  restore();
  EXPECT_EQ(subject().level2().get(), 10);

  const ShipSystemSet other(add_ship({.kind = 4}).systems().get());
  const ShipSystem system = other.system(5);
  system.level_max().set(20);
  system.level().set(7);
  system.next_restoration_time().set(kRestorationNow + 100);
  restore(other);
  EXPECT_EQ(system.level2().get(), 7);
  EXPECT_EQ(other.regulators().demand_sum().get(), 7);
  EXPECT_EQ(other.regulators().load_sum().get(), 7);
}

TEST_F(SystemRestoration, UnitsGrowWithLatenessUpToFiveAndArePaidFromTheFirstSourceThatHasAny) {
  struct Case {
    std::int32_t late, store, a, b;  // late: clock units past the due time
    std::int32_t units, store_after, a_after, b_after;
  };
  const Case cases[] = {
      {1, 100, 7, 7, 1, 99, 7, 7},       {291, 100, 7, 7, 2, 98, 7, 7},
      {4 * 291, 100, 7, 7, 5, 95, 7, 7}, {50 * 291, 100, 7, 7, 5, 95, 7, 7},
      {1, 0, 7, 7, 1, 0, 6, 7},    // the store empty: output A pays
      {1, 0, 0, 7, 1, 0, 0, 6},    // then output B
      {1, 0, -3, 7, 1, 0, 0, 7},   // a negative output A still pays, then is raised to 0
      {291, 1, 0, 0, 2, 0, 0, 0},  // a store of 1 pays 2 and stays at 0
      {1, -4, 0, 1, 1, 0, 0, 1},   // a debt of the store takes the units and is cleared
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.late << ", " << c.store << ", " << c.a << ", " << c.b);
    subject().level().set(10);
    subject().level2().set(8);
    subject().next_restoration_time().set(kRestorationNow - c.late);
    power().store().set(c.store);
    power().generator_output(0).set(c.a);
    power().generator_output(1).set(c.b);
    restore();
    EXPECT_EQ(subject().level().get(), 10 - c.units);
    EXPECT_EQ(subject().level2().get(), 8 - c.units);
    EXPECT_EQ(power().store().get(), c.store_after);
    EXPECT_EQ(power().generator_output(0).get(), c.a_after);
    EXPECT_EQ(power().generator_output(1).get(), c.b_after);
    EXPECT_EQ(subject().next_restoration_time().get(), kRestorationNow + 291);
  }
}

TEST_F(SystemRestoration, WithoutEnergyTheOutageStaysAndTheDueTimeWaits) {
  subject().level2().set(10);
  power().store().set(0);
  for (std::int32_t step = 0; step < 8; ++step) {
    set_game_clock(static_cast<std::uint32_t>(kRestorationNow + 291 * step));
    restore();
  }
  EXPECT_EQ(subject().level().get(), 10);
  EXPECT_EQ(subject().next_restoration_time().get(), kRestorationNow - 1);
  // Energy returns late: the first step makes up for five units at once.
  power().generator_output(1).set(1);
  restore();
  EXPECT_EQ(subject().level().get(), 5);
}

TEST_F(SystemRestoration, TheWorkedOffOutageGivesTheValueGaugeItsTargetBackAndTheSumsTheAllotment) {
  const GaugeItem value_gauge = make_gauge();
  const GaugeItem allotment_gauge = make_gauge();
  subject().gauge_a().set(value_gauge.address());
  subject().gauge_b().set(allotment_gauge.address());
  value_gauge.first_value().set(-1);
  subject().level().set(6);
  subject().level2().set(6);
  power().demand_sum().set(1000);
  power().load_sum().set(2000);
  restore();  // 1 unit
  EXPECT_EQ(value_gauge.first_value().get(), -1);
  EXPECT_EQ(allotment_gauge.second_value().get(), 25);
  EXPECT_EQ(allotment_gauge.first_value().get(), 25);
  EXPECT_EQ(power().demand_sum().get(), 1005);
  EXPECT_EQ(power().load_sum().get(), 2005);

  set_game_clock(kRestorationNow + 291 * 6);
  restore();  // the last 5
  EXPECT_EQ(subject().level().get(), 0);
  EXPECT_EQ(value_gauge.first_value().get(), 75) << "150 of 200";
  EXPECT_EQ(allotment_gauge.second_value().get(), 0);
}

// The requests of systems 0 to 5 when the poll came.
std::vector<std::int32_t> g_requests_at_poll;

void note_requests_at_poll() {
  const ShipSystemSet set(kPlayerShipSystemsPointer.get());
  g_requests_at_poll.clear();
  for (std::uint32_t id = 0; id <= 5; ++id)
    g_requests_at_poll.push_back(set.system(id).allotment_request().get());
}

class CategoryRuns : public PowerTest {
 protected:
  // Systems 3 to 5 of category 4, 6 of category 1, 7 of category 4 again;
  // each of the run with an outage, most outage 20 and maximum value 200.
  void SetUp() override {
    PowerTest::SetUp();
    for (std::uint32_t id = 0; id < 35; ++id) system(id).category().set(1);
    for (const std::uint32_t id : {3u, 4u, 5u, 7u}) {
      system(id).category().set(4);
      system(id).level().set(1);
      system(id).level_max().set(20);
      system(id).maximum().set(200);
    }
  }
  static std::vector<std::int32_t> requests() {
    std::vector<std::int32_t> values;
    for (std::uint32_t id = 3; id <= 7; ++id)
      values.push_back(system(id).allotment_request().get());
    return values;
  }
  static std::vector<std::int32_t> automatic_targets() {
    std::vector<std::int32_t> values;
    for (std::uint32_t id = 3; id <= 7; ++id) values.push_back(system(id).condition().get());
    return values;
  }
  static void set_requests(const std::vector<std::int32_t>& values) {
    for (std::uint32_t id = 3; id <= 7; ++id) system(id).allotment_request().set(values[id - 3]);
  }
};

TEST_F(CategoryRuns, CappingLowersRequestsAboveTheShareOfTheFirstRunOnly) {
  struct Case {
    std::int32_t percentage;
    std::vector<std::int32_t> capped;
  };
  const Case cases[] = {
      {100, {20, 20, 10, 30, 30}},  // only requests above the most outage
      {50, {10, 10, 10, 30, 30}},
      {0, {0, 0, 0, 30, 30}},
  };
  // The game's data reaches the routine through the map.
  for (const Case& c : cases)
    for (const CallRoute route : kCallRoutes) {
      SCOPED_TRACE(testing::Message() << c.percentage << ", " << call_route_name(route));
      set_requests({25, 20, 10, 30, 30});
      call_by<GameFn::ship_cap_category_auto_allotment>(route, players().address(), 4,
                                                        c.percentage);
      EXPECT_EQ(requests(), c.capped);
    }
  // A system of the run without outage is passed over.
  set_requests({25, 20, 10, 30, 30});
  system(4).level().set(0);
  game_call<GameFn::ship_cap_category_auto_allotment>(players().address(), 4, 50);
  EXPECT_EQ(requests(), (std::vector<std::int32_t>{10, 20, 10, 30, 30}));
}

TEST_F(CategoryRuns, SettingTakesTheShareOfTheMaximumForSystemsWithoutOutageKeptToTheirCeilings) {
  for (const std::uint32_t id : {3u, 4u, 5u, 6u, 7u}) system(id).condition().set(-1);
  system(3).level().set(0);
  system(4).level().set(0);
  system(4).effective().set(30);
  system(5).effective().set(7);  // with outage: only the ceiling
  system(5).condition().set(9);
  system(7).level().set(0);
  for (const CallRoute route : kCallRoutes) {
    SCOPED_TRACE(call_route_name(route));
    system(3).condition().set(-1);
    call_by<GameFn::ship_set_category_auto_target>(route, players().address(), 4, 50);
    EXPECT_EQ(automatic_targets(), (std::vector<std::int32_t>{100, 30, 7, -1, -1}));
  }
}

TEST_F(CategoryRuns, AMissingCategoryOrANegativeCountChangesNothing) {
  set_requests({25, 20, 10, 30, 30});
  game_call<GameFn::ship_cap_category_auto_allotment>(players().address(), 9, 0);
  game_call<GameFn::ship_set_category_auto_target>(players().address(), 9, 0);
  players().count().set(-1);
  game_call<GameFn::ship_cap_category_auto_allotment>(players().address(), 4, 0);
  game_call<GameFn::ship_set_category_auto_target>(players().address(), 4, 0);
  EXPECT_EQ(requests(), (std::vector<std::int32_t>{25, 20, 10, 30, 30}));
  EXPECT_EQ(automatic_targets(), (std::vector<std::int32_t>{0, 0, 0, 0, 0}));
}

// A poll asked for before the call is served at the back edge of the first
// turn: of the search while the run lies further on, of the run once it
// starts at system 0.
TEST_F(CategoryRuns, APendingPollIsServedAfterTheFirstTurn) {
  const ScopedGameFunction handler(GameFn::keyboard_irq_handler,
                                   &game_function<&note_requests_at_poll, ReturnFrame::interrupt>);
  rt_set_pm_vector(kKeyboardVector, guest_address_of(GameFn::keyboard_irq_handler));
  for (const bool run_from_0 : {false, true}) {
    SCOPED_TRACE(run_from_0);
    for (std::uint32_t id = 0; id <= 5; ++id) {
      system(id).allotment_request().set(25);
      if (run_from_0) {
        system(id).category().set(4);
        system(id).level().set(1);
        system(id).level_max().set(20);
      }
    }
    push_keyboard_scan_code(0x1E);
    g_poll_flag.store(1);
    game_call<GameFn::ship_cap_category_auto_allotment>(players().address(), 4, 100);
    EXPECT_EQ(g_requests_at_poll,
              (std::vector<std::int32_t>{run_from_0 ? 20 : 25, 25, 25, 25, 25, 25}));
  }
}

}  // namespace
