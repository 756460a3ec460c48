// The space scene of SpaceTest for the flight step, the manoeuvre orders,
// the target search and the fade: the clock set, the step's distances of
// the game's data poked with round values, and the step's neighbours
// faked (the 3D maths, the orders and the search stay real unless a test
// fakes them); the runtime's debug entries log what reaches them.
#pragma once

#include <cstdint>
#include <vector>

#include "game/space/scene/panel_records.h"
#include "tests/game/support/space_test.h"

// The distances of the game's data that the flight step, the orders and the
// search read, poked with the values of FlightStepTest.
void poke_flight_step_data();

class FlightStepTest : public SpaceTest {
 public:
  // The distances of the game's data.
  static constexpr float kBeamRange = 300.0f;
  static constexpr float kUnlockDistance = 900.0f;
  static constexpr float kLockDistance = 600.0f;
  static constexpr float kFleeDistance = 400.0f;
  static constexpr float kFarApproachDistance = 1000.0f;
  static constexpr float kNearApproachDistance = 200.0f;
  static constexpr float kCloseRange = 100.0f;
  static constexpr float kSearchDistance = 2000.0f;

 protected:
  void SetUp() override;
  void TearDown() override;

  static constexpr std::uint32_t kNow = 500000;
  static constexpr std::int32_t kClock = static_cast<std::int32_t>(kNow);
  // Debug formats that print their argument.
  static constexpr std::uint32_t kOutclassedFormat = 0x4F8F41;
  static constexpr std::uint32_t kTargetDestructsFormat = 0x4F8F54;
  static constexpr std::uint32_t kOwnGroupGoneFormat = 0x4F8F67;
  static constexpr std::uint32_t kTargetGroupGoneFormat = 0x4F8F7E;
  static constexpr std::uint32_t kCloseInFormat = 0x4F8FD6;

  // A ship of `kind` at the origin, facing along +y (its nose) with no
  // decision due and its AI off.
  ShipRecord quiet_ship(std::uint8_t kind);
  // A ship of kind 5 `distance` ahead of `ship` along +y, its target.
  ShipRecord target_ahead(const ShipRecord& ship, float distance);
  // Every decision of the ship due now.
  static void make_decisions_due(const ShipRecord& ship);

  // The mode-7 panel of view 1 with the ten aim lights (elements 33 to 42)
  // and the aim readout (element 30, box (10, 20, 30, 40), its text buffer).
  void make_aim_panel();
  static PanelToggleItem aim_light(std::uint32_t index);
  static std::uint32_t aim_readout();
  // The index of each lit aim light.
  static std::vector<std::uint32_t> lit_aim_lights();

  // The recorded calls of `function`, each with its first `arity` words.
  std::vector<NeighbourCall> calls_with(GameFn function, std::size_t arity) const {
    return calls_taking({{function, arity}});
  }
};
