/*
 * Writes fixed constants and ship state into the game's memory so that power tests can work out
 * their expected numbers by hand. SetUp lets SpaceTest prepare the bench first and then plants the
 * economy's constants; the frame-step data and the player's or a wreck's state are left for a test
 * to ask for. set_up_player_flight builds on set_up_player_power and then overwrites part of its
 * result, so their order matters.
 */
#include "tests/game/space/power/power_test.h"

#include "runtime/machine/guest_memory.h"
#include "tests/game/support/space_sound_layer.h"

void PowerTest::SetUp() {
  SpaceTest::SetUp();
  plant_power_constants();
}

void PowerTest::plant_systems_step_data() {
  // The bound is inclusive: 0x40 bytes in steps of 8 give nine doubles, the last at 0x4F81C3.
  for (std::uint32_t scale = 0x4F8183; scale <= 0x4F81C3; scale += 8) wrf64(scale, 100.0);
  for (const std::uint32_t scale : {0x4F8551u, 0x4F8E94u, 0x4F8E9Cu}) wrf64(scale, 100.0);
  SpaceSoundLayer::streamed_effect(107, 2);
  for (std::int32_t id = 92; id <= 95; ++id) SpaceSoundLayer::streamed_effect(id, 1);
  SpaceSoundLayer::streamed_effect(128, 3);
}

void PowerTest::plant_power_constants() {
  // Generator A.
  wrf32(0x4F8559, 10.0f);
  // The float at 0x4F8559 ends exactly where this double begins, so the widths of neighbouring
  // writes must be kept.
  wrf64(0x4F855D, 100.0);
  wrf64(0x4F8565, 100.0);
  wrf64(0x4F856D, 2.0);
  wrf64(0x4F8575, -0.5);
  wrf64(0x4F857D, 2.0);
  wrf64(0x4F8585, 200.0);
  wrf32(0x4F858D, 0.5f);
  wrf64(0x4F8591, 100.0);
  // Generator B.
  wrf32(0x4F8599, 20.0f);
  wrf64(0x4F859D, 200.0);
  wrf64(0x4F85A5, 50.0);
  wrf64(0x4F85AD, 2.0);
  wrf64(0x4F85B5, -0.5);
  wrf64(0x4F85BD, 4.0);
  wrf64(0x4F85C5, 100.0);
  // At the starting level of 25 the drop delay comes to (120 - 25) x 3 = 285.
  wrf64(0x4F85CD, 120.0);
  wrf64(0x4F85D5, 3.0);
  wrf32(0x4F85DD, 0.25f);
  wrf64(0x4F85E1, 200.0);
  // The store gauge.
  wrf64(0x4F85E9, 100.0);
  // Restoration: one unit per 291 units of lateness; the gauges.
  wrf32(0x4F85F9, 291.0f);
  wrf64(0x4F85FD, 0.0);
  wrf64(0x4F8605, 100.0);
  wrf64(0x4F860D, 100.0);
  // The value steps: the standby drain's period, the lateness offsets and
  // the gauges.
  wrf64(0x4F8615, 100.0);
  wrf64(0x4F861D, 100.0);
  wrf64(0x4F8625, 291.0);
  wrf64(0x4F862D, 0.0);
  wrf64(0x4F8635, 0.0);
  wrf64(0x4F863D, 100.0);
  wrf64(0x4F8645, 100.0);
  wrf64(0x4F865D, 100.0);
  wrf64(0x4F8665, 100.0);
  // The category settings.
  wrf64(0x4F864D, 100.0);
  wrf64(0x4F8655, 100.0);
  // Bar 1: the demand over 10, its height over 24.
  poke_text(0x4F84BC, "n1");
  poke_text(0x4F84C0, "%d");
  wrf64(0x4F84C3, 10.0);
  wrf32(0x4F84CB, 24.0f);
  wrf64(0x4F84CF, 1.0);
  // Bar 2: the reserve itself, its height over 24.
  poke_text(0x4F84D7, "+%d");
  poke_text(0x4F84DB, "n2");
  poke_text(0x4F84DF, "%d");
  wrf64(0x4F84E2, 1.0);
  wrf32(0x4F84EA, 24.0f);
  wrf64(0x4F84EE, 1.0);
  // Bar 3: the load over 100, its height over 10.
  poke_text(0x4F84F6, "n3");
  poke_text(0x4F84FA, "%d");
  wrf64(0x4F84FD, 100.0);
  wrf64(0x4F8505, 10.0);
  wrf64(0x4F850D, 1.0);
}

void PowerTest::set_up_player_flight(std::uint32_t now) {
  // Has to run before the loop, which raises generator B from 50 to 100 and replaces the store
  // system's maximum of 2400 with 100.
  set_up_player_power(now);
  for (std::uint32_t id = 0; id < ShipSystemSet::kPlayerSystems; ++id) {
    const ShipSystem system = player_systems().system(id);
    if (id < 32) system.category().set(13);
    system.maximum().set(100);
    system.value().set(100);
  }
  GuestField<std::int32_t>(0x564BDC).set(100);
}

void PowerTest::wreck_systems(const ShipSystemSet& set) {
  // The set's own count bounds the loop, so it must be filled in beforehand and not be negative; a
  // count of 0 changes nothing.
  for (std::uint32_t id = 0; id < static_cast<std::uint32_t>(set.count().get()); ++id) {
    set.system(id).category().set(13);
    set.system(id).maximum().set(100);
    set.system(id).value().set(0);
  }
}

void PowerTest::set_up_player_power(std::uint32_t now) {
  set_game_clock(now);
  const auto time = static_cast<std::int32_t>(now);
  const SystemRegulatorBlock state = power();
  for (std::uint32_t g = 0; g < SystemRegulatorBlock::kGenerators; ++g) {
    // At `now` generator A has its full 100 units behind it, but B only 100 of its 200.
    state.generator_interval_time(g).set(time - 100);
    state.generator_change_time(g).set(time + 10000);
    state.generator_percentage(g).set(99);
  }
  generator(0).value().set(100);
  generator(0).maximum().set(100);
  generator(0).share().set(50);
  generator(1).value().set(50);
  generator(1).maximum().set(100);
  generator(1).share().set(25);
  state.store().set(1000);
  store_system().maximum().set(2400);
  store_system().level_max().set(4);
}
