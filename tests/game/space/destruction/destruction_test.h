// The space scene of ShipTest for the end of ships: ships with a model list,
// a model whose faces the debris pieces take over and a world object; the
// debris names, velocity constants and texts of the game's data poked; and
// the explosion's neighbours faked, `model_load` answering a fresh model for
// every name it does not refuse and `random_range` answering half its n.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/space/destruction/debris_records.h"
#include "tests/game/space/ships/ship_test.h"

class DestructionTest : public ShipTest {
 public:
  // The debris names, the pieces' velocity factor and offset and the
  // destruction message of the game's data: pieces "gen_pc<n>", else
  // "dflt_z"; flashes "flash"; the message "destroyed".
  static void poke_destruction_data();

 protected:
  void SetUp() override;

  static constexpr std::uint32_t kNow = 500000;
  static constexpr std::int32_t kFaces = 3;
  static constexpr std::uint32_t kDrawFlags = 0x300;
  static constexpr std::uint8_t kOtherKind = 5;
  static constexpr float kVelocityFactor = 0.5f;
  static constexpr double kVelocityOffset = 10.0;

  // A ship of `plan` with its model list, model of kFaces faces (each face's
  // fade value 0x100) and world object (flags `object_flags`).
  ShipRecord add_scene_ship(const ShipPlan& plan, std::uint32_t object_flags = 0x20);
  // The player's ship, of size 2, its world object present.
  ShipRecord add_player();
  static std::uint32_t faces_of(const ShipRecord& ship);

  // Names that `model_load` answers with 0.
  std::function<bool(const std::string&)> refuse_model = [](const std::string&) { return false; };
  // The models `model_load` made, in order.
  std::vector<std::uint32_t> loaded_models;

  static ShipDebrisRecord newest_debris() {
    return ShipDebrisRecord(kDebrisList.get() == 0 ? 0 : rd32(kDebrisList.get()));
  }
  std::vector<std::int32_t> played() const;
  std::vector<std::vector<std::uint32_t>> scheduled() const;
};
