// The weapons' scene of WeaponTest for the beam weapons: ships whose mounts
// carry beam objects with a model to aim, the player's ship linked to its
// six beam gauges, the mode-7 panel tables the beams and readouts use, and
// the beams' neighbours faked: sounds, camera, events, sprite instances
// (each a new block; their drawing answers `sprite_frame_`), hits, the
// hit flash, the object drawing and the panel drawing.
#pragma once

#include <cstdint>

#include "tests/game/space/weapons/weapon_test.h"

class BeamTest : public WeaponTest {
 protected:
  void SetUp() override;

  // A ship with beams and `mounts` mounts, each powered by its own system at
  // 100 (system 8 + i of its set).
  ShipRecord beam_ship(const ShipPlan& plan, std::uint32_t mounts = 2);
  // The player's ship (kind 2) with six mounts, mount i linked to gauge item
  // i (charge 100, shot length 50) and powered by player system 13 + i.
  ShipRecord player_beam_ship(const ShipPlan& plan = {});
  // Mount `index` firing as an attack leaves it, with a sprite instance of a
  // file of `frames` frames.
  void start_mount(const ShipRecord& ship, std::uint32_t index, std::int32_t frames = 8);

  static GaugeItem gauge(std::uint32_t index);
  // The end vertex of the mount's beam model.
  static Vec3f beam_end(const BeamMount& mount);
  // The item of element `index` of view 1's panel.
  static GaugeItem view1_item(std::uint32_t index);
  static std::int32_t firing_count(const ShipRecord& ship) { return ship.beams_in_flight().get(); }

  static constexpr std::uint32_t kClock = 5000;
  std::uint32_t side_code_ = 0;
  std::int32_t sprite_frame_ = 0;
  Vec3fValue camera_{};

 private:
  // A beam object whose model's first point is its end vertex.
  static constexpr std::uint32_t kBeamObjectBytes = 124;
  static std::uint32_t make_beam_object();
};
