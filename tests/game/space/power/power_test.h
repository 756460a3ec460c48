// The space test bench with the power economy's constants planted in the
// game's data, chosen so that the results are easy to follow: generator A
// of the player's set (system 34) at value 100 of 100 and level 50, and
// generator B (system 33) at 50 of 100 and level 25, each make their output
// in whole units, every percentage scale is 100 and every divisor of the
// category settings 100.
#pragma once

#include <cstdint>

#include "game/space/power/power_records.h"
#include "tests/game/support/space_test.h"

class PowerTest : public SpaceTest {
 public:
  // The constants below in the game's data: also for a bench of another
  // kind that runs the power economy.
  static void plant_power_constants();
  // For a whole frame step of the ships' systems: the scales of the
  // percentage getters, the hull and the damage check (100 each), and the
  // hull and power warnings' effects streamed (group 2, 1 and 3).
  static void plant_systems_step_data();

  // Generator A: shortest interval 10, full output after 100 clock units,
  // level over 100, the condition curve from 2 on (so not reached by a
  // condition of 1) as (c - 0.5) x 2 + 1, output factor 200, level-rise
  // factor 0.5, warning factor 100.
  static constexpr std::uint32_t kAShortestInterval = 0x4F8559;
  static constexpr std::uint32_t kAConditionThreshold = 0x4F856D;
  static constexpr std::uint32_t kAOutputFactor = 0x4F8585;
  // Generator B: shortest interval 20, full output after 200, level over 50,
  // curve from 2 on as (c - 0.5) x 4 + 1, output factor 100, level-rise
  // factor 0.25, warning factor 200, drop delay (120 - level) x 3.
  static constexpr std::uint32_t kBOutputFactor = 0x4F85C5;
  // The readouts: bar 1 shows the demand over 10 ("n1" when negative) with a
  // height of demand / 24; bar 2 the reserve itself ("n2"; "+%d" over the
  // limit) with a height of reserve / 24; bar 3 the load over 100 ("n3") with
  // a height of load / 10.

  static ShipSystemSet players() { return player_systems(); }
  static SystemRegulatorBlock power() { return player_systems().regulators(); }
  static ShipSystem system(std::uint32_t id) { return player_systems().system(id); }
  static ShipSystem generator(std::uint32_t index) {
    return system(kPlayerPowerSystems.generator[index]);
  }
  static ShipSystem store_system() { return system(kPlayerPowerSystems.store); }

  // A zeroed GaugeItem.
  static GaugeItem make_gauge() { return GaugeItem(allocate(GaugeItem::kBytes)); }
  // The player's set's power state and systems 32 to 34 as the text above
  // gives them, at clock `now`: both intervals last ended 100 units before,
  // no level change is due, the store holds 1000 of the store system's 2400
  // and the store system has no outage.
  static void set_up_player_power(std::uint32_t now);
  // For a flight of whole frame steps: the player's power as above, every
  // system of the player's set at 100 of 100 (those below 32 of category
  // 13, which takes no value step), and the lowest hull seen 100.
  static void set_up_player_flight(std::uint32_t now);
  // Every system of another ship's set gone: of category 13, at 0 of 100.
  static void wreck_systems(const ShipSystemSet& set);

 protected:
  void SetUp() override;
};
