// The power economy of the player's set run for a minute of game clock as
// the systems frame step runs it, with the real space sound effects and
// queues (over the faked sound layer) and, at the end, the readout bars
// drawn through the real text and fill routines into the frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/binding/game_function.h"
#include "game/records/sound_entry.h"
#include "runtime/machine/guest_memory.h"
#include "tests/game/space/panel_test.h"
#include "tests/game/space/power/power_test.h"
#include "tests/game/space/sound/space_sound_test.h"
#include "tests/game/support/binding_checks.h"

namespace {

constexpr std::uint32_t kMinuteStart = 50000;
constexpr std::uint32_t kMinute = 60 * 291;
constexpr std::uint32_t kFrameTicks = 18;

// Systems of the run and their categories.
constexpr std::uint32_t kSupplied = 0;
constexpr std::uint32_t kCharged = 1;
constexpr std::uint32_t kRegaining = 2;
constexpr std::uint32_t kRestored = 5;

class PowerEndToEnd : public SpaceSoundTest {
 protected:
  void SetUp() override {
    SpaceSoundTest::SetUp();
    PowerTest::plant_power_constants();
    PanelTest::prepare_frame();
    // Generator A at level 95 of 95 neither drops nor rises; generator B
    // drops every 1455 - (120 - level) x 10 clock units, about 465.
    wrf64(0x4F8565, 95.0);
    wrf64(0x4F85D5, 10.0);
    streamed_effect(107, 2);
    for (std::int32_t id = 71; id <= 78; ++id) streamed_effect(id, 1);
    for (std::int32_t id = 99; id <= 106; ++id) streamed_effect(id, 3);
    kCurrentSpaceScreen.set(kMode9SpaceScreen);
    set_up_systems();
  }

  static ShipSystem system(std::uint32_t id) { return PowerTest::system(id); }
  static SystemRegulatorBlock power() { return PowerTest::power(); }
  static ShipSystem generator_b() { return PowerTest::generator(1); }

  // Every system without a value step but these: one supplied, one charged,
  // one regaining and one with an outage the player allots 6 units to.
  // Generator A runs at its top level; generator B, at level 22, is due to
  // drop while its value, regaining toward 0, falls by one unit about every
  // 108 clock units, so that its condition ends the drops at level 19.
  void set_up_systems() {
    for (std::uint32_t id = 0; id < 35; ++id) system(id).category().set(13);
    PowerTest::set_up_player_power(kMinuteStart);
    PowerTest::generator(0).share().set(95);
    power().generator_change_time(1).set(static_cast<std::int32_t>(kMinuteStart) - 1);
    generator_b().share().set(22);
    generator_b().category().set(5);
    generator_b().change_period().set(100);
    generator_b().value2().set(0);
    power().store().set(0);
    PowerTest::store_system().gauge_a().set(PowerTest::make_gauge().address());

    plan(kSupplied, 1, 50, 195, 291);
    system(kSupplied).standby_drain().set(2);
    system(kSupplied).standby_drain_time().set(static_cast<std::int32_t>(kMinuteStart));
    plan(kCharged, 2, 40, 20, 50);
    plan(kRegaining, 5, 30, 80, 60);
    plan(kRestored, 4, 0, 0, 60);
    system(kRestored).level_max().set(10);
    system(kRestored).level().set(10);
    system(kRestored).level2().set(6);
    system(kRestored).gauge_b().set(PowerTest::make_gauge().address());
  }
  static void plan(std::uint32_t id, std::int32_t category, std::int32_t value, std::int32_t target,
                   std::int32_t period) {
    const ShipSystem s = system(id);
    s.category().set(category);
    s.maximum().set(200);
    s.value().set(value);
    s.value2().set(target);
    s.change_period().set(period);
    s.gauge_a().set(PowerTest::make_gauge().address());
  }

  // One frame of the set's systems, as the frame step runs them.
  static void frame_step() {
    const std::uint32_t set = kPlayerShipSystemsPointer.get();
    game_call<GameFn::ship_power_generate>(set);
    power().demand_sum().set(0);
    power().load_sum().set(0);
    for (std::uint32_t id = 0; id < 35; ++id) {
      const std::uint32_t s = system(id).address();
      switch (system(id).category().get()) {
        case 2:
          game_call<GameFn::ship_system_charge_step>(set, s);
          break;
        case 5:
        case 6:
          game_call<GameFn::ship_system_regen_step>(set, s);
          break;
        case 13:
          break;
        default:
          game_call<GameFn::ship_system_supply_step>(set, s);
          break;
      }
      game_call<GameFn::ship_system_restore_step>(set, s);
    }
  }
};

TEST_F(PowerEndToEnd, TheBuiltFunctionsAreBound) {
  const GameFn functions[] = {
      GameFn::ship_power_generate,
      GameFn::ship_system_restore_step,
      GameFn::ship_cap_category_auto_allotment,
      GameFn::ship_system_supply_step,
      GameFn::ship_system_charge_step,
      GameFn::ship_system_regen_step,
      GameFn::gauge_set_current_pct,
      GameFn::gauge_set_target_pct,
      GameFn::ship_set_category_auto_target,
      GameFn::panel_draw_gauge_readouts,
      GameFn::power_warning_sounds,
  };
  EXPECT_EQ(unbound_game_functions(functions), std::vector<std::string>{});
}

TEST_F(PowerEndToEnd, AFailingGeneratorEndsTheSpaceScreensAlsoWithTheSoundSwitchedOff) {
  wr8(kSoundEffectsOn, 0);
  game_call<GameFn::power_warning_sounds>(0, 30, 1);
  EXPECT_EQ(kSpaceNextMode.get(), 510);
  EXPECT_EQ(SpaceFrameState::leave.get(), 1);
  EXPECT_TRUE(sound_calls().empty());
  EXPECT_TRUE(opened_names().empty());
}

TEST_F(PowerEndToEnd, AMinuteOfThePlayersPowerEconomy) {
  std::vector<std::int32_t> levels{generator_b().share().get()};
  for (std::uint32_t now = kMinuteStart; now < kMinuteStart + kMinute; now += kFrameTicks) {
    set_game_clock(now);
    frame_step();
    ASSERT_GE(power().store().get(), 0) << "after the power step at " << now;
    if (generator_b().share().get() != levels.back()) levels.push_back(generator_b().share().get());
    game_call<GameFn::sound_service_queues>();
    // Every sound lasts one frame.
    for (const std::uint32_t entry : opened_entries()) end_sound(entry);
  }
  // Generator B's drops end at level 19, below which its condition no
  // longer reaches; it then rises once per 4365 clock units. Entering the
  // band 19 to 21 sounded the alarm and the two messages once: at levels 20
  // and 19 the three were not allowed again yet.
  EXPECT_EQ(levels, (std::vector<std::int32_t>{22, 21, 20, 19, 20, 21, 22, 23}));
  EXPECT_EQ(opened_names(), (std::vector<std::string>{"E107.S2R", "E71.S2R", "E73.S2R"}));

  // The supplied system rose one unit a period, the charged one gave its 20
  // units into the pool, the regaining one reached its target and 6 units of
  // outage were worked off.
  EXPECT_EQ(system(kSupplied).value().get(), 112);
  EXPECT_EQ(system(kCharged).value().get(), 20);
  EXPECT_EQ(power().store_setting(0).get(), 20);
  EXPECT_EQ(system(kRegaining).value().get(), 80);
  EXPECT_EQ(system(kRestored).level().get(), 4);
  EXPECT_EQ(GaugeItem(system(kRestored).gauge_b().get()).second_value().get(), 40);
  EXPECT_EQ(GaugeItem(system(kSupplied).gauge_a().get()).second_value().get(), 56);
  EXPECT_EQ(power().store().get(), 2399);
  EXPECT_EQ(GaugeItem(PowerTest::store_system().gauge_a().get()).second_value().get(), 100);
  EXPECT_EQ(power().demand_sum().get(), 83);
  EXPECT_EQ(power().load_sum().get(), 112);

  // Demand 83: "8" on a bar of height 3; reserve 2316: "2316" on a bar of
  // height 96; load 112: "1" on a bar of height 11.
  PowerReadoutCache::demand.set(-1);
  game_call<GameFn::panel_draw_gauge_readouts>(power().address());
  EXPECT_EQ(PanelTest::region(180, 248, 20, 3), (PixelRows{
                                                    "kkkkkkkkkkkkkkkkkkkk",
                                                    "kkkk____________kkkk",
                                                    "kkkkkkkkkkkkkkkkkkkk",
                                                }));
  EXPECT_EQ(PanelTest::region(155, 332, 78, 24),
            (PixelRows{
                "kkkkkkkkkkkkkkkkkkkkkkkkk____________________________kkkkkkkkkkkkkkkkkkkkkkkkk",
                "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
                "kkkkkkkkkkkkkkkkkkkkkkkkk____________________________kk###kkkkkkkkkkkkkkkkkkkk",
                "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
                "kkkkkkkkkkkkkkkkkkkkkkkkk____________________________kkkkkkkkkkkkkkkkkkkkkkkkk",
                "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
                "kkkkkkkkkkkkkkkkkkkkkkkkk____________________________kkkkkkkkkkkkkkkkkkkkkkkkk",
                "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
                "kkkkkkkkkkkkkkkkkkkkkkkkk____________________________kkkkkkkkkkkkkkkkkkkkkkkkk",
                "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
                "kkkkk111kkkkkkkkkkkkkkkkk____________________________kkkkkkkkkkkkkkkkkkkkkkkkk",
                "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
                "kkkkkkkkkkkkkkkkkkkkkkkkk____________________________kkkkkkkkkkkkkkkkkkkkkkkkk",
                "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
                "kkkkkkkkkkkkkkkkkkkkkkkkk____________________________kk#####################kk",
                "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
                "kkkkkkkkkkkkkkkkkkkkkkkkk____________________________kk#####################kk",
                "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
                "kkkkkkkkkkkkkkkkkkkkkkkkk____________________________kk#####################kk",
                "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
                "kkkkkkkkkkkkkkkkkkkkkkkkk____________________________kk#####################kk",
                "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
                "kk111111111111111111111kk____________________________kk#####################kk",
                "kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk",
            }));
}

}  // namespace
